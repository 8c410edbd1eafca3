// The ELF reader of the module loader and of `info`: whatever the file
// holds, the loadability check and the section reader answer without
// reading outside the file, and a section they hand out lies within it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_scratch_file.h"
#include "fuzz_target.h"
#include "host/loading/elf_file.h"

namespace {

constexpr size_t kMaxInputSize = 64 * 1024;

const std::string& TemporaryPath() { return FuzzScratchPath("elf"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputSize) return 0;
  WriteFuzzScratch(data, size);

  std::string error;
  CheckElfLoadable(TemporaryPath(), &error);
  for (const char* name : {".orbisfold.rsrc.PIPL.16000", ".orbisfold.rsrc.AETE.16000", ".shstrtab", ""}) {
    std::vector<uint8_t> bytes;
    bool missing = false;
    if (ReadElfSection(TemporaryPath(), name, &bytes, &missing, &error)) FUZZ_CHECK(bytes.size() <= size);
  }
  return 0;
}
