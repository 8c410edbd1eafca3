// Checks of a picture file before and after it is decoded: it must be a
// regular file, its compressed data must be able to fill the size its
// header claims (a few bytes claiming 32767 x 32767 pixels are refused
// before gigabytes are allocated), the decoded picture must fit in the
// machine's memory and under the user's --max-pixels. No picture library
// here: the command and the picture library both use these.
#pragma once

#include <cstdint>
#include <string>

// Pictures, masks and action files must be regular files: a device never
// ends, a FIFO may never deliver. `what` names it in the message ("the
// picture", "the selection"). A missing file is reported as such.
bool CheckRegularFile(const std::string& path, const std::string& what, std::string* error);

// The largest picture the user accepts, in pixels; 0: any size the filter
// takes. Set once from --max-pixels (and handed on to the picture library,
// which has its own copy of these checks).
void SetMaxPixels(int64_t pixels);
int64_t MaxPixels();

// With `jobs` bakes at once (one process each), each may count on this
// share of the memory; 1: all of it.
void SetMemoryShare(int jobs);
int MemoryShare();

// Before decoding: `width` x `height` pixels of `channels` 8-bit planes as
// the header of `path` (a file of `formatName`) claims. Refuses sizes over
// the --max-pixels limit, sizes the machine's memory cannot hold, and
// sizes the file's compressed data cannot fill (PNG, JPEG, TIFF).
bool CheckDecodedSize(const std::string& path, const std::string& formatName, int64_t width,
                      int64_t height, int channels, std::string* error);

// For a file that starts like a PNG: its header's claim, checked as above
// before the file is read. True for any other file.
bool CheckPngClaim(const std::string& path, std::string* error);

// For a file that starts like a PNG: false, with the filter's limit in the
// message, when its header claims a side wider than the filter's 16-bit
// rectangles (32767). Said here, before any reader, so that a build
// without the picture library names the limit as the library does.
bool CheckPngSides(const std::string& path, std::string* error);

// What the memory check compares against: the smallest of the physical
// memory, the address-space and data limits and the control group's limit.
uint64_t UsableMemoryBytes();
