/*
 * Splits the input's file name, copies the pattern while filling in its placeholders and checks
 * the finished name; `*name` is written only on success.
 */
#include "host/app/name_pattern.h"

#include "host/files/file_facts.h"

bool ExpandNamePattern(const std::string& pattern, const std::string& input, size_t index, std::string* name,
                       std::string* error) {
  const size_t slash = input.find_last_of(kPathSeparators);
  const std::string file = slash == std::string::npos ? input : input.substr(slash + 1);
  const size_t dot = file.find_last_of('.');
  // A dot in front is no extension: '.can' is all stem. 'can.tar.png' splits at its last dot into
  // 'can.tar' and 'png'.
  const bool hasExtension = dot != std::string::npos && dot > 0;
  const std::string stem = hasExtension ? file.substr(0, dot) : file;
  const std::string extension = hasExtension ? file.substr(dot + 1) : "";

  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '{') {
      out += pattern[i];
      continue;
    }
    const size_t close = pattern.find('}', i);
    if (close == std::string::npos) {
      *error = "--name '" + pattern + "': a '{' is not closed";
      return false;
    }
    const std::string field = pattern.substr(i + 1, close - i - 1);
    if (field == "name") {
      out += file;
    } else if (field == "stem") {
      out += stem;
    } else if (field == "ext") {
      out += extension;
    } else if (field == "index") {
      out += std::to_string(index);
    } else {
      *error = "--name '" + pattern + "': {" + field + "} is not one of {name}, {stem}, {ext}, {index}";
      return false;
    }
    // Inserted text is not scanned again, so a '{' in an input's own name stays as it is.
    i = close;
  }
  // The result is checked, not the pattern, as the input matters too: '{ext}' for 'can' gives an
  // empty name.
  if (out.empty() || out.find_first_of(kPathSeparators) != std::string::npos || out == "." || out == "..") {
    *error = "--name '" + pattern + "' gives '" + out + "' for '" + input +
             "'; a name in the output folder is needed, without a '/'";
    return false;
  }
  *name = out;
  return true;
}
