// The checks made before a picture is decoded: the PNG, JPEG and TIFF
// header walks that weigh a file's data against the size it claims. The
// first byte picks the format; the rest is the file. Whatever it holds,
// the walk ends without reading outside the file.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_target.h"
#include "host/app/input_checks.h"

namespace {

constexpr size_t kMaxInputSize = 64 * 1024;

const std::string& TemporaryPath() {
  static const std::string path = [] {
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/orbisfold-fuzz-checks-XXXXXX";
    const int fd = mkstemp(&pattern[0]);
    FUZZ_CHECK(fd >= 0);
    close(fd);
    std::atexit([] { unlink(TemporaryPath().c_str()); });
    return pattern;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxInputSize) return 0;
  std::FILE* file = std::fopen(TemporaryPath().c_str(), "wb");
  FUZZ_CHECK(file != nullptr);
  if (size > 1) FUZZ_CHECK(std::fwrite(data + 1, 1, size - 1, file) == size - 1);
  std::fclose(file);

  static const char* const kFormats[] = {"png", "jpeg", "tiff"};
  const char* format = kFormats[data[0] % 3];
  std::string error;
  // A size the checks must weigh, from the first byte as well.
  const int64_t side = 1 + int64_t(data[0]) * 128;
  CheckDecodedSize(TemporaryPath(), format, side, side, 1 + data[0] % 4, &error);
  CheckPngClaim(TemporaryPath(), &error);
  return 0;
}
