#include "platform/win32.h"
#include "plugin/module_instance.h"
#include "plugin/plugin_globals.h"
#include "resources/string_table.h"

void DoAbout(AboutRecord* about) {
  // Buffer sizes count the terminating zero. The caption string is not in
  // the table, so the box comes up without a title.
  char text[255] = {};
  char caption[60] = {};
  LoadStringA(ModuleInstance(), kStringAboutText, text, int(sizeof(text)));
  LoadStringA(ModuleInstance(), kStringAboutCaption, caption, int(sizeof(caption)));

  HWND owner = nullptr;
  if (about && about->platformData) owner = reinterpret_cast<HWND>(about->platformData->hwnd);
  MessageBoxA(owner, text, caption, MB_ICONINFORMATION | MB_OK);
}
