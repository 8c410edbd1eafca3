// Handlers of the prepare and start selectors.
#pragma once

#include "plugin/plugin_globals.h"

bool HasAdvanceState(AdvanceStateProc advanceState);
bool HasDisplayPixels(DisplayPixelsProc displayPixels);
void DoPrepare(PluginGlobals* globals);
void DoStart(PluginGlobals* globals);
