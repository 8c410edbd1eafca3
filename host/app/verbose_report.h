// What --verbose prints after a run: the parameters the module ran with
// (as it handed them back, named by its terminology) and how the picture
// was divided into bands.
#pragma once

#include <string>

#include "host/loading/plugin_info.h"
#include "host/run/filter_run.h"

// "primtype=sphere (moD1), subdivide=1, ..." for the recorded descriptor;
// `terminology` may be null (keys and codes only).
std::string DescribeRunParameters(const Descriptor& recorded, const Terminology* terminology);

// The shape the parameters bake, as the user names it: "cylinder", "cone,
// taper 40" (the module's cylinder with a taper), "cone, top wider, taper
// 38" (turned upside down for the bake), "sphere", "globe".
std::string DescribeRunShape(const Descriptor& recorded, bool upsideDown);

// "1 band: rows 0-511 (memory budget 268435456 bytes)" or "3 bands of up to
// 100 rows: 0-99, 100-199, 200-249 (memory budget ...)".
std::string DescribeBandPlan(const RunResult& result, int32_t memoryBudget);
