// Tables that the module and the host both read, written once: the colour
// planes of each image mode, and the program names and OS kinds by which a
// module of this kind recognises the host it runs in. The host compiles this header
// beside the interface header, so its answers cannot drift from the
// module's.
#pragma once

#include <cstdint>

#include "plugin/host_api.h"

// Colour planes of an image mode: 1 for the gray modes, 3 for the modes of
// three colour components, 4 for CMYK; `fallback` for multichannel, whose
// planes are not colour components, and for codes outside the table. The
// module passes 0 (no colour planes: nothing of the background colour is
// taken, nothing is reversed); the host's picture display passes 1 (it
// shows such a pixel as gray from its first byte).
constexpr int16_t PlanesForImageMode(int32_t imageMode, int16_t fallback) {
  switch (imageMode) {
    case plugInModeBitmap:
    case plugInModeGrayScale:
    case plugInModeDuotone:
    case plugInModeGray16:
      return 1;
    case plugInModeIndexedColor:
    case plugInModeRGBColor:
    case plugInModeHSLColor:
    case plugInModeHSBColor:
    case plugInModeLabColor:
    case plugInModeRGB48:
      return 3;
    case plugInModeCMYKColor:
      return 4;
    default:  // multichannel and codes outside the table
      return fallback;
  }
}

// The InternalName texts of the version information that name a host,
// searched in table order; a text matches a row it equals or begins
// (ASCII case ignored).
struct HostName {
  const char* internalName;
  uint32_t signature;
};
constexpr int kHostNameCount = 11;
inline constexpr HostName kHostNames[kHostNameCount] = {
    {"CorelDrw", FourCharCode("Cdrw")},
    {"PhotoPnt", FourCharCode("Mprn")},
    {"DeBabelizer Pro", FourCharCode("BABL")},
    {"Adobe After Effects", FourCharCode("FXTC")},
    {"Adobe Illustrator", FourCharCode("ART5")},
    {"PM5", FourCharCode("ALD5")},
    {"PM6", FourCharCode("ALD6")},
    {"PM65", FourCharCode("AD65")},
    {"PhotoDeluxe", FourCharCode("PHUT")},
    {"Photoshp", FourCharCode("8BIM")},
    {"Adobe Premiere", FourCharCode("PrMr")},
};

// Families of hosts: runs of signatures, each ended by a 0 slot. A query
// that names a slot accepts the signatures from that slot to the end of
// its run.
constexpr int kHostFamilySlots = 23;
inline constexpr uint32_t kHostFamilies[kHostFamilySlots] = {
    FourCharCode("Cdrw"), 0,
    FourCharCode("Mprn"), 0,
    FourCharCode("BABL"), 0,
    FourCharCode("FXTC"), 0,
    FourCharCode("ART3"), FourCharCode("ARTZ"), FourCharCode("ARTY"), FourCharCode("ART5"), 0,
    FourCharCode("ALD5"), FourCharCode("ALD6"), FourCharCode("AD65"), 0,
    FourCharCode("PHUT"), 0,
    FourCharCode("8BIM"), 0,
    FourCharCode("PrMr"), 0,
};

// The OS kind of a program's fixed version information: 10 for VOS_NT
// (0x00040000), 11 for VOS__WINDOWS16 (0x00000001), 12 for any other value.
constexpr uint8_t OsKindFromFileOS(uint32_t fileOS) {
  return fileOS == 0x00040000 ? 10 : fileOS == 0x00000001 ? 11 : 12;
}
