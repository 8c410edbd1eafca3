// A GIMP drawable and its image's selection as the host's Document, and
// the baked pixels back into the drawable as one undo step.
#pragma once

#include <string>

#include <libgimp/gimp.h>

#include "host/run/document.h"

// Reads the whole drawable (8-bit RGB, RGBA, gray or gray with alpha), the
// selection over it (empty when nothing is selected) and the background
// colour. False and a message for anything else.
bool ReadDrawable(gint32 image, gint32 drawable, Document* document, std::string* error);

// Writes every pixel of `document` into the drawable exactly as the module
// wrote it. The module has already applied the selection (unselected
// pixels are as it left them, partly selected ones count as selected), so
// GIMP must not blend with the selection again: the shadow is merged with
// the selection set aside, and all of it is one undo step.
void WriteDrawable(gint32 image, gint32 drawable, const Document& document);
