// The plug-in property list: what the host learns about the module without
// running it (kind, menu name and category, interface version, entry point,
// terminology, accepted image modes, how data is prepared for each case).
#pragma once

#include <array>
#include <cstdint>

#include "plugin/host_api.h"

// How the host prepares data in one filter case.
struct FilterCase {
  uint8_t inputHandling;
  uint8_t outputHandling;
  uint8_t flags;
};

// Data handling 4: white matting.
constexpr uint8_t kHandlingWhiteMatte = 4;
// Filter-case flag bits.
constexpr uint8_t kCaseDontCopyToDestination = 0x01;
constexpr uint8_t kCaseWorksWithBlankData = 0x02;
constexpr uint8_t kCaseFiltersLayerMasks = 0x04;
constexpr uint8_t kCaseWritesOutsideSelection = 0x08;

constexpr int kFilterCaseCount = 7;

// Where the host finds the scripting terminology.
struct TerminologyReference {
  int32_t version;
  OSType eventClass;
  OSType eventId;
  int16_t terminologyResourceId;
  const char* scope;
};

struct PluginProperties {
  OSType vendor;  // of every property
  OSType kind;
  const char* menuName;
  const char* category;
  uint32_t interfaceVersion;  // major in the high 16 bits, minor in the low
  const char* entryPoint;
  TerminologyReference terminology;
  uint8_t supportedModes[4];  // one bit per image mode, most significant first
  const char* enableExpression;
  // In the order the interface defines the cases: flat image without and
  // with selection, floating selection, editable transparency without and
  // with selection, protected transparency without and with selection.
  FilterCase filterCases[kFilterCaseCount];
};

namespace plugin_properties_detail {
constexpr uint8_t kNoSelection =
    kCaseDontCopyToDestination | kCaseWorksWithBlankData | kCaseFiltersLayerMasks;
constexpr uint8_t kWithSelection = kNoSelection | kCaseWritesOutsideSelection;
constexpr FilterCase kPlain{kHandlingWhiteMatte, kHandlingWhiteMatte, kNoSelection};
constexpr FilterCase kSelected{kHandlingWhiteMatte, kHandlingWhiteMatte, kWithSelection};
}  // namespace plugin_properties_detail

inline constexpr PluginProperties kPluginProperties = {
    FourCharCode("8BIM"),
    FourCharCode("8BFM"),
    "Orbisfold...",
    "Map",
    0x00040000,
    "ENTRYPOINT",
    {0, FourCharCode("@Vnt"), FourCharCode("@Vnt"), 16000, "Quill Workshop @Vantro! Orbisfold"},
    // Grayscale, RGB, CMYK, HSL, HSB, multichannel; duotone, Lab.
    {0x5F, 0xC0, 0x00, 0x00},
    // Stored exactly so, spacing included.
    "in (PSHOP_ImageMode, GrayScaleMode, RGBMode,CMYKMode, HSLMode, HSBMode, "
    "MultichannelMode,DuotoneMode, LabMode)",
    {
        plugin_properties_detail::kPlain,     // flat image, no selection
        plugin_properties_detail::kSelected,  // flat image, with selection
        plugin_properties_detail::kSelected,  // floating selection
        plugin_properties_detail::kPlain,     // editable transparency, no selection
        plugin_properties_detail::kSelected,  // editable transparency, with selection
        plugin_properties_detail::kPlain,     // protected transparency, no selection
        plugin_properties_detail::kSelected,  // protected transparency, with selection
    },
};

constexpr int16_t kPiplResourceId = 16000;
constexpr size_t kPiplResourceSize = 394;

// The property list as the host reads it (resource type "PIPL").
extern const std::array<uint8_t, kPiplResourceSize> kPiplResource;
// The same list for the 64-bit Windows module: the entry point under the
// 64-bit code property.
extern const std::array<uint8_t, kPiplResourceSize> kPiplResourceX64;
