#include "ui/dialog_settings.h"

// The settings file is not read or written yet.
void LoadSavedSettings(BakeParameters*, int32_t*, int32_t*) {}
void StoreSavedSettings(const BakeParameters*) {}
