// Requesting bands from the host and handing each to the engine, on the
// advanceState path and on the continue path.
#pragma once

#include "plugin/plugin_globals.h"

void StartWithAdvanceState(PluginGlobals* globals);
void StartNoAdvanceState(PluginGlobals* globals);
void DoInitialRect(PluginGlobals* globals);
void DoContinue(PluginGlobals* globals);
bool NextChunkRect(PluginGlobals* globals);
void DoFinish(PluginGlobals* globals);
