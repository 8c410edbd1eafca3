#include "ui/parameters_dialog.h"

// No dialog can be created yet: report that, and leave the result word alone
// so the run continues with the stored parameters.
bool RunParametersDialog(PluginGlobals*) { return false; }
