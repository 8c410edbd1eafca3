// The checks made before a picture is decoded: the PNG, JPEG and TIFF
// header walks that weigh a file's data against the size it claims. The
// first byte picks the format; the rest is the file. Whatever it holds,
// the walk ends without reading outside the file.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_scratch_file.h"
#include "fuzz_target.h"
#include "host/files/input_checks.h"

namespace {

constexpr size_t kMaxInputSize = 64 * 1024;

const std::string& TemporaryPath() { return FuzzScratchPath("checks"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxInputSize) return 0;
  WriteFuzzScratch(data + 1, size - 1);

  static const char* const kFormats[] = {"png", "jpeg", "tiff"};
  const char* format = kFormats[data[0] % 3];
  std::string error;
  // A size the checks must weigh, from the first byte as well.
  const int64_t side = 1 + int64_t(data[0]) * 128;
  CheckDecodedSize(TemporaryPath(), format, side, side, 1 + data[0] % 4, &error);
  CheckPngClaim(TemporaryPath(), &error);
  return 0;
}
