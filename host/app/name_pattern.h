// Output names for several pictures baked into one folder: --name
// '{stem}_texture.{ext}'. The pattern's extension chooses the format, so
// '{stem}.tif' writes TIFF files whatever the inputs are.
#pragma once

#include <string>

// The default: the input's own file name.
constexpr const char* kDefaultNamePattern = "{name}";

// The output file name for `input` (a path), the `index`th picture (from
// 1). Placeholders: {name} the file name, {stem} the name without its
// extension, {ext} the extension without its dot, {index} the position
// among the inputs. False with a message for an unknown placeholder, an
// unclosed brace, or a name that is empty or holds a slash.
bool ExpandNamePattern(const std::string& pattern, const std::string& input, size_t index, std::string* name,
                       std::string* error);
