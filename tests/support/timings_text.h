// Reads the line `orbisfold bake --timings` prints, e.g. "timings for
// out.png: decode=0.1 setup=0.0 bake=1.2 module=1.1 host=0.1 encode=0.2
// total=1.5", into name -> seconds. Empty when there is no such line.
#pragma once

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

inline std::map<std::string, double> ParseTimings(const std::string& text) {
  std::map<std::string, double> values;
  const size_t start = text.find("timings for");
  if (start == std::string::npos) return values;
  std::stringstream words(text.substr(start));
  std::string word;
  while (words >> word) {
    const size_t equals = word.find('=');
    if (equals != std::string::npos) values[word.substr(0, equals)] = std::atof(word.c_str() + equals + 1);
  }
  return values;
}
