// Reading a small text file the user names (an action file, a dialog
// script): only a regular file, and only up to a size cap, so that a
// device that never ends, a pipe that never delivers or a huge file is
// refused with a message instead of filling the memory or hanging.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The cap of every such file: recorded runs and scripts are a few hundred
// bytes.
constexpr uint64_t kMaxSmallTextFileBytes = uint64_t(1) << 20;

// Reads the whole of `path` into `text`. Messages show the file as `named`
// (the path, or "the dialog script PATH") and its kind as `what` ("an
// action file"). False with such a message.
bool ReadSmallTextFile(const std::string& path, const std::string& named, const std::string& what,
                       std::string* text, std::string* error);

// A piece of such a file as a message quotes it: at most `limit` bytes,
// cut with "..." (never inside a UTF-8 character), so a message stays one
// short line whatever the file holds.
std::string MessageExcerpt(const std::string& text, size_t limit = 40);
