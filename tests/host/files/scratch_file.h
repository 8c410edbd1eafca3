// A scratch PNG file holding the given bytes, for the reader suites. Its
// name ends in .png: a name without an extension has the picture library
// try every format's reader on it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

inline std::string ScratchPngFile(const std::string& bytes) {
  char name[] = "/tmp/orbisfold-png-test-XXXXXX.png";
  const int fd = mkstemps(name, 4);
  EXPECT_GE(fd, 0);
  FILE* file = fdopen(fd, "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return name;
}
