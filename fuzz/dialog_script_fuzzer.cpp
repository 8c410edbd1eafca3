// Dialog scripts are text a user writes by hand. Any text must end in
// steps or in one short message that names the script and a line; the
// steps of a script that was read come in the order of their lines.
#include <string>

#include "fuzz_target.h"
#include "host/dialog/dialog_script.h"

namespace {

// The command reads at most 1 MiB of a script; a smaller cap keeps each
// run fast and reaches the same paths.
constexpr size_t kMaxInputSize = 64 * 1024;
// A message quotes at most a short excerpt of a line.
constexpr size_t kMaxMessageSize = 400;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputSize) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  DialogScript script;
  std::string error;
  if (!ParseDialogScript(text, "fuzz.txt", &script, &error)) {
    FUZZ_CHECK(error.compare(0, 9, "fuzz.txt:") == 0);
    FUZZ_CHECK(error.size() <= kMaxMessageSize);
    FUZZ_CHECK(error.find('\n') == std::string::npos);
    return 0;
  }
  FUZZ_CHECK(script.name == "fuzz.txt");
  int line = 0;
  for (const DialogStep& step : script.steps) {
    FUZZ_CHECK(step.line > line);
    line = step.line;
    if (step.kind == DialogStep::Kind::Snapshot) FUZZ_CHECK(!step.text.empty());
  }
  return 0;
}
