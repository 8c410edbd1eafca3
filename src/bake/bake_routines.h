// The bake routines of one chunk, called by DoFilterRect.
#pragma once

#include <cstdint>

#include "plugin/plugin_globals.h"

// Cylinder and cone: output columns evenly spaced in angle around the axis,
// source columns following the sine of that angle; rows stay in place.
void BakeCylinder(PluginGlobals* globals, uint8_t reportProgress, int16_t expectedPlanes);

// Sphere and globe: the cylinder's horizontal mapping with each row's
// radius following the cosine of its latitude; the sphere also reads its
// source row from the sine of the latitude.
void MapEllipse(PluginGlobals* globals, uint8_t reportProgress, int16_t expectedPlanes);

// Paints the whole chunk with fillColor (selected pixels) or the input
// (protected pixels) before the template step of the bake routine.
void FillTemplateBackground(PluginGlobals* globals, int16_t expectedPlanes, const uint8_t* fillColor);

// The same loops sample by sample, exactly as their formulas read. The
// routines above use them for the template and whenever a fast kernel does
// not apply; they give identical bytes.
void BakeCylinderPlain(PluginGlobals* globals, uint8_t reportProgress, int16_t expectedPlanes);
void MapEllipsePlain(PluginGlobals* globals, uint8_t reportProgress, int16_t expectedPlanes);
