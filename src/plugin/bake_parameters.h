// The parameters record kept in the host's `parameters` handle.
#pragma once

#include "plugin/plugin_globals.h"

enum : uint32_t {
  primtypeCylinder = FourCharCode("moD0"),
  primtypeSphere = FourCharCode("moD1"),
  primtypeGlobe = FourCharCode("moD2"),
  interpolationNone = FourCharCode("moI0"),
  interpolationBilinear = FourCharCode("moI1"),
  interpolationBicubic = FourCharCode("moI2"),
};

// The bounds of the two numbers the user sets: the dialog accepts only
// values within them, a played descriptor is pinned into them, and the
// engine clamps a record that holds anything else.
constexpr int16_t kSubdivideMin = 1;
constexpr int16_t kSubdivideMax = 24;
constexpr int16_t kTaperRatioMin = 0;
constexpr int16_t kTaperRatioMax = 100;

struct BakeParameters {
  int16_t gSubdivide;           // segments across the width, kSubdivideMin..kSubdivideMax
  int16_t gTaperRatio;          // cone taper in percent, kTaperRatioMin..kTaperRatioMax
  uint8_t gShowDialog;          // open the dialog at the next start
  int16_t gChunkRows;           // rows per chunk, chosen at prepare
  int16_t ScaleFactor;          // preview subsampling under the GIMP bridge
  uint32_t gPrimType;           // primtype* code; others bake a cylinder
  uint32_t gInterpolationMode;  // interpolation* code; 0 and others: none
  uint8_t gInterpolationWrap;   // resampling wraps left/right
  uint8_t gMakeTemplate;        // produce the template image
  uint8_t gIgnoreSelection;     // work on the entire image
  uint8_t gUseAdvanceState;     // the start selector drives advanceState itself
  uint8_t gHostIsPremiere;      // fixed when the record is created
};

// The record in the current call's `parameters` handle, or null.
inline BakeParameters* Parameters(PluginGlobals* globals) {
  Handle h = globals->filterRecord->parameters;
  return h ? reinterpret_cast<BakeParameters*>(*h) : nullptr;
}

void EnsureParameters(PluginGlobals* globals);
void ValidateParameters(PluginGlobals* globals);
