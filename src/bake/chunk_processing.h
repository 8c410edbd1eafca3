// Requesting bands from the host and handing each to the engine, on the
// advanceState path and on the continue path.
#pragma once

#include "plugin/plugin_globals.h"

// The plane ranges and rates both paths request: every plane of the image
// (with the layer's transparency and masks when the host counts them) at
// full resolution.
void SetupPlanes(PluginGlobals* globals);

void StartWithAdvanceState(PluginGlobals* globals);
void StartNoAdvanceState(PluginGlobals* globals);
void DoInitialRect(PluginGlobals* globals);
void DoContinue(PluginGlobals* globals);
bool NextChunkRect(PluginGlobals* globals);
void DoFinish(PluginGlobals* globals);
