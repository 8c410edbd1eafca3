// A document's pixel buffer is sized before a decoder fills it; sizing it
// must not write it, so a huge picture costs no pass of zeros and no
// memory the decoder has not reached yet.
//
// Linux only: the resident size is read from /proc.
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>

#include "host/run/document.h"

namespace {

#if !defined(__SANITIZE_ADDRESS__)
// Resident memory of this process, in bytes.
long long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}
#endif

TEST(PixelBytes, SizingLeavesTheBytesToTheDecoder) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator touches what it hands out";
#else
  constexpr size_t kSize = size_t(512) << 20;
  const long long before = ResidentBytes();
  PixelBytes pixels;
  pixels.resize(kSize);
  const long long grown = ResidentBytes() - before;
  // A zeroing resize would make all 512 MB resident.
  EXPECT_LT(grown, 64LL << 20) << "sizing the buffer wrote " << grown << " bytes";
  // Written bytes stay; the vector is a vector of bytes as any other.
  pixels[0] = 7;
  pixels[kSize - 1] = 9;
  PixelBytes copy(pixels.begin(), pixels.begin() + 1);
  EXPECT_EQ(copy.size(), 1u);
  EXPECT_EQ(copy[0], 7);
  EXPECT_EQ(pixels[kSize - 1], 9);
#endif
}

}  // namespace
