// Pictures of real windows on Windows: what a window shows on the screen,
// read back and written as PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"

// The window as it is on the screen now, frame and caption included, as
// 8-bit RGB rows; false when it cannot be read. Call it on the window's own
// thread, after its pending paint has been done.
bool CaptureWindow(HWND window, int* width, int* height, std::vector<uint8_t>* rgb);

// Writes 8-bit RGB rows as a PNG file; false with a message on failure.
bool WriteRgbPng(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height,
                 std::string* error);
