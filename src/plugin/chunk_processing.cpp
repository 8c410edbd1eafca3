// Placeholder until the band protocol lands.
#include "plugin/chunk_processing.h"

void StartWithAdvanceState(PluginGlobals*) {}
void StartNoAdvanceState(PluginGlobals*) {}
void DoInitialRect(PluginGlobals*) {}
void DoContinue(PluginGlobals*) {}
bool NextChunkRect(PluginGlobals*) { return false; }
void DoFinish(PluginGlobals*) {}
