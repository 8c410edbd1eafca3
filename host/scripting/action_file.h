// Action files: a recorded descriptor kept as JSON, so a run can be played
// back later with the same parameters.
//
//   {
//     "format": "orbisfold action",
//     "version": 1,
//     "descriptor": [
//       {"key": "priM", "type": "enum", "enumType": "mooD", "value": "moD1"},
//       {"key": "subD", "type": "long", "value": 3},
//       {"key": "makT", "type": "bool", "value": false}
//     ]
//   }
//
// Every item of the descriptor is kept, in order, with its key and type,
// also keys the host does not know. Codes are written as their four
// characters; a code that is not printable text (such as 0) is written as
// its number. Values are kept as the descriptor holds them: a value out of
// the module's range is not corrected here but when the module reads it.
#pragma once

#include <string>

#include "host/scripting/descriptor.h"
#include "host/scripting/descriptor_json.h"

struct Terminology;

// Reads the descriptor of an action file. False with a message that names
// the file, and the line and column of a JSON syntax error or the item
// whose content is wrong. With a terminology, items may name their key and
// enumerated value by the terminology's names (action_names.h).
bool ReadActionFile(const std::string& path, Descriptor* out, std::string* error,
                    const Terminology* names = nullptr);

// Writes `d` to `path` through a temporary file in the same folder that is
// renamed over the target, so a reader never sees half a file. With a
// terminology, each item it declares carries its names as well.
bool WriteActionFile(const std::string& path, const Descriptor& d, std::string* error,
                     const Terminology* names = nullptr);
