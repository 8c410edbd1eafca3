// The command's allocation policy: large blocks (pictures, and the band
// buffers the host fills from them) are aligned to 2 MiB and marked for
// huge pages before they are first touched. A 4096 x 4096 RGBA picture
// and its copies then fault in a few hundred pages instead of a hundred
// thousand, which is a noticeable share of a whole run. Small blocks are
// plain malloc. Every block is released with free. Sanitizer builds keep
// their own allocator, which checks every new against its delete.
// Windows builds keep the system's heap: its large pages need a privilege
// that users do not have.
#if !defined(__SANITIZE_ADDRESS__)

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kLargeBlock = std::size_t(8) << 20;
constexpr std::size_t kHugePage = std::size_t(2) << 20;

void* Allocate(std::size_t size) {
  if (size < kLargeBlock) return std::malloc(size ? size : 1);
  const std::size_t rounded = (size + kHugePage - 1) & ~(kHugePage - 1);
  void* block = std::aligned_alloc(kHugePage, rounded);
  if (block) madvise(block, rounded, MADV_HUGEPAGE);  // a hint; failure is harmless
  return block;
}

}  // namespace

void* operator new(std::size_t size) {
  void* block = Allocate(size);
  if (!block) throw std::bad_alloc();
  return block;
}

void* operator new[](std::size_t size) {
  void* block = Allocate(size);
  if (!block) throw std::bad_alloc();
  return block;
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

#endif  // !__SANITIZE_ADDRESS__
