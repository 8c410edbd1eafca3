// The modal parameters dialog of the start selector.
#pragma once

#include "plugin/plugin_globals.h"

// Runs the dialog on the host's parameters record. True when it ended with
// OK. False when it was cancelled (gResult is then userCanceledErr) or could
// not be created at all (gResult is left as it was, and the run goes on with
// the parameters as they stand).
bool RunParametersDialog(PluginGlobals* globals);
