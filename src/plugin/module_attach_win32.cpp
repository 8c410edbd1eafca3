// Attaching the module to the process on Windows: the system hands the
// library its instance handle; the resources are the DLL's own.
#include "platform/win32.h"
#include "plugin/module_instance.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) SetModuleInstance(instance);
  return TRUE;
}
