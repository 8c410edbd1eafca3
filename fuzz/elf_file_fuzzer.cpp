// The ELF reader of the module loader and of `info`: whatever the file
// holds, the loadability check and the section reader answer without
// reading outside the file, and a section they hand out lies within it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "host/loading/elf_file.h"

namespace {

constexpr size_t kMaxInputSize = 64 * 1024;

const std::string& TemporaryPath() {
  static const std::string path = [] {
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/orbisfold-fuzz-elf-XXXXXX";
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
  if (size > kMaxInputSize) return 0;
  std::FILE* file = std::fopen(TemporaryPath().c_str(), "wb");
  FUZZ_CHECK(file != nullptr);
  if (size > 0) FUZZ_CHECK(std::fwrite(data, 1, size, file) == size);
  std::fclose(file);

  std::string error;
  CheckElfLoadable(TemporaryPath(), &error);
  for (const char* name : {".orbisfold.rsrc.PIPL.16000", ".orbisfold.rsrc.AETE.16000", ".shstrtab", ""}) {
    std::vector<uint8_t> bytes;
    bool missing = false;
    if (ReadElfSection(TemporaryPath(), name, &bytes, &missing, &error)) FUZZ_CHECK(bytes.size() <= size);
  }
  return 0;
}
