// After a decode that the picture library reported as done: its JPEG and
// TIFF readers note a premature end of the data or a short strip and fill
// the rest with grey or black. Such a picture is damaged, and refused.
#pragma once

#include <string>

#include <OpenImageIO/imageio.h>

bool CheckDecodeComplete(const std::string& path, const std::string& formatName, OIIO::ImageInput* input,
                         std::string* error);
