#include "host/processes/command_line_win32.h"

namespace {

// One argument as the C runtime's splitting reads it back: quoted when it
// holds spaces or quotes (or is empty). Backslashes are literal unless they
// precede a quote: before a quote (or the closing one) they are doubled.
void AppendQuoted(std::string* line, const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
    *line += argument;
    return;
  }
  *line += '"';
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    line->append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    *line += c;
  }
  line->append(backslashes * 2, '\\');
  *line += '"';
}

}  // namespace

std::string WindowsCommandLine(const std::string& program, const std::vector<std::string>& arguments) {
  std::string line;
  AppendQuoted(&line, program);
  for (const std::string& argument : arguments) {
    line += ' ';
    AppendQuoted(&line, argument);
  }
  return line;
}
