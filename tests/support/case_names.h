// Names parameterised test cases after their `why` text, so that ctest and
// failure reports say which row of a table failed instead of printing its
// bytes.
#pragma once

#include <cctype>
#include <string>

#include <gtest/gtest.h>

struct NameFromWhy {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    std::string name;
    bool gap = false;
    for (const char* c = info.param.why; *c != '\0'; ++c) {
      if (std::isalnum(static_cast<unsigned char>(*c))) {
        if (gap && !name.empty()) name += '_';
        name += *c;
        gap = false;
      } else {
        gap = true;
      }
    }
    // The index keeps two rows with the same wording apart.
    return std::to_string(info.index) + "_" + name;
  }
};
