// The modal parameters dialog of the start selector.
#pragma once

#include <cstdint>

#include "platform/export.h"
#include "platform/win32.h"
#include "plugin/plugin_globals.h"

// Runs the dialog on the host's parameters record. True when it ended with
// OK. False when it was cancelled (gResult is then userCanceledErr) or could
// not be created at all (gResult is left as it was, and the run goes on with
// the parameters as they stand).
bool RunParametersDialog(PluginGlobals* globals);

// The dialog procedure, exported under this name.
ORBISFOLD_EXPORT INT_PTR CALLBACK OrbisfoldProc(HWND dialog, UINT message, WPARAM wParam,
                                                LPARAM lParam) noexcept;

// Radio index of a bake type code: 1 sphere, 2 globe, 0 anything else.
int16_t GetPrimType(uint32_t code);
// Stores the bake type of a radio index (anything but 1 and 2: cylinder).
void SetPrimType(PluginGlobals* globals, int index);
// Radio index of a resampling code: 1 bilinear, 2 bicubic, 0 anything else.
int16_t GetInterpolationMode(uint32_t code);
void SetInterpolationMode(PluginGlobals* globals, int index);
// Checks the pending edit field (3 or 12; 0 for none): true when it holds
// a number within its bounds. A bad field is reset to a bound with an
// alert and gets the focus back. The pending item is 0 afterwards.
bool Validate(PluginGlobals* globals, HWND dialog, int16_t pendingItem);
