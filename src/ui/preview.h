// The live preview of the parameters dialog: the host delivers the input
// once, at preview scale, when the dialog opens; every accepted change
// bakes it again with the filter-rect driver and repaints it, framed, in
// the dialog's preview area through the host's displayPixels.
#pragma once

#include "platform/win32.h"
#include "plugin/plugin_globals.h"

// Item 5's rectangle in the dialog's client coordinates.
void GetProxyItemRect(HWND dialog, Rect* rect);
// Shrinks `preview` by 2 on every side (room for the frame), chooses the
// reduction `factor` that fits `image` into it, and replaces `preview` by
// `image` divided by the factor. A dimension that does not fit gets the
// integer part of the ratio plus 1. An empty image gets factor 1.
void ComputeScaleFactor(const Rect* image, Rect* preview, int16_t* factor);
// Sets the record up for the preview's one request and asks the host for
// it; the host's answer is left in gResult. An empty filter rectangle has
// no preview: gResult becomes filterBadParameters and nothing is asked.
void SetupFilterRecordForProxy(PluginGlobals* globals);
// Bakes the preview again when there is one (gUseAdvanceState).
void UpdateProxy(PluginGlobals* globals, uint8_t reportProgress);
// Draws the preview, centred in the preview area with a black frame 2
// pixels outside it; called for WM_PAINT.
void PaintProxy(PluginGlobals* globals, HWND dialog);
