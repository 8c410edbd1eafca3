// Narrowing the process's affinity mask on Windows. A 32-bit process sees
// at most 32 processors of its processor group.
#include "host/processes/processor_count.h"

#include <windows.h>


#include "host/processes/win32_text.h"

bool RestrictProcessors(int count, std::string* error) {
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
    *error = "cannot read the processors this process may use: " + SystemErrorText(GetLastError());
    return false;
  }
  DWORD_PTR narrowed = 0;
  int kept = 0;
  for (unsigned bit = 0; bit < sizeof(DWORD_PTR) * 8 && kept < count; ++bit) {
    const DWORD_PTR one = DWORD_PTR(1) << bit;
    if (process & one) {
      narrowed |= one;
      ++kept;
    }
  }
  // The process's mask, which the threads and children it starts inherit.
  if (!SetProcessAffinityMask(GetCurrentProcess(), narrowed)) {
    *error = "cannot restrict the process to " + std::to_string(count) +
             " processors: " + SystemErrorText(GetLastError());
    return false;
  }
  return true;
}
