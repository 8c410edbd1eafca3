#include "host/model/viewer_script.h"

#ifdef ORBISFOLD_VIEWER_BUNDLE
// The bundle file is placed into the program as it is, with a closing zero.
__asm__(".section .rodata\n"
        ".balign 16\n"
        "orbisfold_viewer_script:\n"
        ".incbin \"" ORBISFOLD_VIEWER_BUNDLE "\"\n"
        ".byte 0\n"
        ".previous\n");
extern "C" const char orbisfold_viewer_script[];

const char* ViewerScript() { return orbisfold_viewer_script; }
#else
const char* ViewerScript() { return nullptr; }
#endif
