// Four-character codes as text: 'moD0' <-> 0x6D6F4430. The first character
// is the code's most significant byte.
#pragma once

#include <string>

#include "plugin/host_api.h"

// The code's four bytes as a string, first character first. The bytes are
// returned as they are, printable or not.
std::string FourCharCodeText(OSType code);

// True when all four bytes are printable ASCII (space to tilde), so the
// code reads as text.
bool IsPrintableFourCharCode(OSType code);

// For messages and listings: the four characters when printable, else the
// value in hexadecimal ("0x00000000").
std::string DisplayFourCharCode(OSType code);

// Reads a code from exactly four bytes of text. False (and `code` left
// alone) for any other length.
bool ParseFourCharCode(const std::string& text, OSType* code);
