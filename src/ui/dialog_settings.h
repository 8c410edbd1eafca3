// The parameters dialog's use of the saved settings file, under the GIMP
// host only.
#pragma once

#include <cstdint>

#include "plugin/bake_parameters.h"

// Reads the saved settings; when there are some, copies the seven user
// parameters into the record, the subdivision count and taper ratio put
// within their bounds, and sets `shownSubdivide` and `shownTaperRatio` to
// the values as saved, for the fields to show until they are validated.
// Without a readable file nothing changes.
void LoadSavedSettings(BakeParameters* params, int32_t* shownSubdivide, int32_t* shownTaperRatio);
// Saves the seven user parameters; a failure is not reported.
void StoreSavedSettings(const BakeParameters* params);
