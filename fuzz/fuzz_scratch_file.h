// A scratch file for fuzz targets whose code under test reads from a path:
// one per process, made on first use and removed at exit.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_target.h"

// The scratch file's path; `name` goes into it the first time.
inline const std::string& FuzzScratchPath(const char* name = "input") {
  static const std::string path = [name] {
    const char* folder = std::getenv("TMPDIR");
    std::string pattern =
        std::string(folder && *folder ? folder : "/tmp") + "/orbisfold-fuzz-" + name + "-XXXXXX";
    const int fd = mkstemp(&pattern[0]);
    FUZZ_CHECK(fd >= 0);
    close(fd);
    std::atexit([] { unlink(FuzzScratchPath().c_str()); });
    return pattern;
  }();
  return path;
}

// Replaces the scratch file's contents with `size` bytes.
inline void WriteFuzzScratch(const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(FuzzScratchPath().c_str(), "wb");
  FUZZ_CHECK(file != nullptr);
  if (size > 0) FUZZ_CHECK(std::fwrite(data, 1, size, file) == size);
  FUZZ_CHECK(std::fclose(file) == 0);
}
