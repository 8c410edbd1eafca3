// The --background value: bytes in the picture's own planes, written as
// "R,G,B", "R,G,B,A", "C,M,Y,K", a single gray value, "#RRGGBB", or a CSS
// colour name ("purple", "light gray").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/run/document.h"

// Parses the text into 1 to 5 bytes. False and a message on bad syntax.
bool ParseColorText(const std::string& text, std::vector<uint8_t>* bytes, std::string* error);

// The background a picture gets when none is given: white, as an image
// editor's background colour is. In CMYK white is no ink (all zero).
void SetDefaultBackground(Document* document);

// Stores parsed bytes as the picture's background colour. The count must
// match the picture's colour planes (one more is allowed when it has a
// transparency plane). False and a message otherwise.
bool ApplyBackground(const std::vector<uint8_t>& bytes, Document* document, std::string* error);
