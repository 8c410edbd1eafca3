// A descriptor as the JSON text of an action file, and back (the layout is
// described in host/action_file.h).
#pragma once

#include <string>

#include "host/scripting/descriptor.h"

constexpr const char* kActionFormatName = "orbisfold action";
constexpr int kActionFormatVersion = 1;

// The whole action file text for `d`, ending in a newline. False with a
// message only when a value has no JSON form (a number that is not finite).
bool DescriptorToActionText(const Descriptor& d, std::string* text, std::string* error);

// Parses action file text. On a JSON syntax error the message begins with
// "line L, column C: "; on wrong content it names the item.
bool DescriptorFromActionText(const std::string& text, Descriptor* out, std::string* error);
