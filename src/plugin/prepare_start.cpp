// Placeholder until the prepare and start handlers land.
#include "plugin/prepare_start.h"

bool HasAdvanceState(AdvanceStateProc advanceState) { return advanceState != nullptr; }
bool HasDisplayPixels(DisplayPixelsProc displayPixels) { return displayPixels != nullptr; }
void DoPrepare(PluginGlobals*) {}
void DoStart(PluginGlobals*) {}
