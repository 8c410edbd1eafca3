// The manual (docs/man) against the program: every option a command's
// help lists has its place in that command's page and every option the
// page names is one the command takes; every command has a page; each
// page renders within 80 columns and its synopsis names the program.
//
// Linux only: the manual pages are rendered with man, through a POSIX shell.
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

const std::string kSource = ORBISFOLD_SOURCE_DIR;

std::string Output(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  size_t read;
  while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, read);
  pclose(pipe);
  return output;
}

std::string ReadText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string PagePath(const std::string& command) {
  return kSource + "/docs/man/orbisfold" + (command.empty() ? "" : "-" + command) + ".1";
}

// The options of a help text: the names on its option lines (those that
// start with a dash after the indent), as -o, --output, --no-wrap.
std::set<std::string> OptionsOfHelp(const std::string& help) {
  std::set<std::string> options;
  std::istringstream lines(help);
  std::string line;
  const std::regex name("(^|[ ,!])(--?[a-zA-Z][a-zA-Z-]*)");
  while (std::getline(lines, line)) {
    if (line.rfind("  -", 0) != 0) continue;
    const std::string names = line.substr(0, line.find("  ", 2));
    for (std::sregex_iterator it(names.begin(), names.end(), name), end; it != end; ++it)
      options.insert((*it)[2]);
  }
  return options;
}

// The options a page describes: the names in the tags of its OPTIONS
// section (the line after each .TP).
std::set<std::string> OptionsOfPage(const std::string& page) {
  std::set<std::string> options;
  std::istringstream lines(page);
  std::string line;
  bool inOptions = false, tag = false;
  const std::regex name("(^|[^a-zA-Z-])(--?[a-zA-Z][a-zA-Z-]*)");
  while (std::getline(lines, line)) {
    if (line.rfind(".SH", 0) == 0) inOptions = line == ".SH OPTIONS";
    if (!inOptions) continue;
    if (line == ".TP") {
      tag = true;
      continue;
    }
    if (!tag) continue;
    tag = false;
    line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
    line = std::regex_replace(line, std::regex(R"(\\f[BIRP])"), " ");
    for (std::sregex_iterator it(line.begin(), line.end(), name), end; it != end; ++it)
      options.insert((*it)[2]);
  }
  return options;
}

std::string Joined(const std::set<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += " " + n;
  return text;
}

TEST(Manual, EveryCommandHasAPageThatNamesEachOfItsOptions) {
  const std::string program = ORBISFOLD_CLI_PATH;
  const std::string top = Output("COLUMNS=200 '" + program + "' --help");
  // The commands, from the help's list of them.
  std::set<std::string> commands = {""};
  std::istringstream lines(top.substr(top.find("Subcommands:")));
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line) && line.rfind("  ", 0) == 0) commands.insert(line.substr(2, line.find(' ', 2) - 2));
  EXPECT_EQ(commands, (std::set<std::string>{"", "bake", "info", "view", "hostinfo"}));
  for (const std::string& command : commands) {
    SCOPED_TRACE("orbisfold " + command);
    const std::string page = ReadText(PagePath(command));
    ASSERT_FALSE(page.empty()) << "no page " << PagePath(command);
    const std::set<std::string> inHelp = OptionsOfHelp(Output("COLUMNS=200 '" + program + "' " + command + " --help"));
    const std::set<std::string> inPage = OptionsOfPage(page);
    ASSERT_FALSE(inHelp.empty());
    std::set<std::string> missing, unknown;
    for (const std::string& o : inHelp)
      if (!inPage.count(o)) missing.insert(o);
    for (const std::string& o : inPage)
      if (!inHelp.count(o)) unknown.insert(o);
    EXPECT_TRUE(missing.empty()) << "options of the help missing in the page:" << Joined(missing);
    EXPECT_TRUE(unknown.empty()) << "options of the page the command does not take:" << Joined(unknown);
  }
}

TEST(Manual, PagesRenderWithin80ColumnsWithEverySectionAndTheProgramInTheSynopsis) {
  for (const std::string command : {"", "bake", "info", "view", "hostinfo"}) {
    const std::string path = PagePath(command);
    SCOPED_TRACE(path);
    const std::string text = Output("MANWIDTH=80 MAN_KEEP_FORMATTING=0 man -l '" + path + "' 2>&1 | col -b");
    ASSERT_NE(text.find("NAME"), std::string::npos) << text;
    std::istringstream lines(text);
    std::string line, synopsis;
    bool inSynopsis = false;
    int number = 0;
    while (std::getline(lines, line)) {
      ++number;
      // Characters, not bytes: man writes a hyphen as three bytes.
      size_t columns = 0;
      for (unsigned char c : line) columns += (c & 0xC0) != 0x80;
      EXPECT_LE(columns, 80u) << "line " << number << ": " << line;
      if (line == "SYNOPSIS" || line == "DESCRIPTION") inSynopsis = line == "SYNOPSIS";
      else if (inSynopsis) synopsis += line + "\n";
    }
    const std::string program = "orbisfold" + (command.empty() ? "" : " " + command);
    EXPECT_NE(synopsis.find("       " + program), std::string::npos) << synopsis;
    const std::string page = ReadText(path);
    for (const char* section : {".SH NAME", ".SH SYNOPSIS", ".SH DESCRIPTION", ".SH OPTIONS", ".SH EXAMPLES",
                                ".SH EXIT STATUS", ".SH SEE ALSO"})
      EXPECT_NE(page.find(section), std::string::npos) << section;
  }
}

}  // namespace
