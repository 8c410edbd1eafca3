// The scripting terminology: the one event of the module and the names,
// keys and types of its seven parameters, under which the host shows,
// records and plays back the descriptor parameters.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>

#include "plugin/host_api.h"

// One parameter of the event. The encoder puts a single length byte before each text, so name and
// description must stay within 255 characters.
struct TerminologyParameter {
  const char* name;
  OSType key;
  // Either a plain type such as long or bool or, with kParameterEnumerated, the id of an entry in
  // kTerminologyEnumerations: primtype names mooD, whose values are moD0 to moD2. Changing the
  // code on one side alone breaks that link.
  OSType type;
  const char* description;
  uint16_t flags;
};

struct TerminologyEnumerator {
  const char* name;
  OSType code;
  const char* description;
};

struct TerminologyEnumeration {
  OSType id;
  const TerminologyEnumerator* enumerators;
  // Must equal the length of the array behind enumerators: the encoder writes it and then reads
  // that many entries through the bare pointer.
  int16_t enumeratorCount;
};

// Parameter flags.
constexpr uint16_t kParameterRequiredSingle = 0x0000;
constexpr uint16_t kParameterEnumerated = 0x2000;
constexpr uint16_t kParameterChangesState = 0x1000;
// The flags are separate bits joined with or: the direct parameter has 0x8000 + 0x2000 + 0x1000 =
// 0xB000, stored as the bytes 00 B0.
constexpr uint16_t kParameterOptional = 0x8000;

// A new entry is counted by std::size but also makes the resource grow by 12 bytes plus its two
// texts: primtype, with 8 and 9 characters, takes 29.
inline constexpr TerminologyParameter kTerminologyParameters[] = {
    {"primtype", FourCharCode("priM"), FourCharCode("mooD"), "prim type", kParameterEnumerated},
    {"subdivide", FourCharCode("subD"), FourCharCode("long"), "divide count",
     kParameterRequiredSingle},
    {"taperratio", FourCharCode("tapE"), FourCharCode("long"), "taper ratio for cylinder",
     kParameterRequiredSingle},
    {"make template", FourCharCode("makT"), FourCharCode("bool"), "output tamplate image",
     kParameterRequiredSingle},
    {"entire image", FourCharCode("entI"), FourCharCode("bool"), "filter entire image",
     kParameterRequiredSingle},
    {"interpolation image", FourCharCode("intM"), FourCharCode("mooI"), "interpolation mode",
     kParameterEnumerated},
    {"interpolation border", FourCharCode("intW"), FourCharCode("bool"), "interpolation border",
     kParameterRequiredSingle},
};

inline constexpr TerminologyEnumerator kPrimTypeEnumerators[] = {
    {"cylinder", FourCharCode("moD0"), "bake cylinder or cone"},
    {"sphere", FourCharCode("moD1"), "bake sphere"},
    {"globe", FourCharCode("moD2"), "bake globe map"},
};

inline constexpr TerminologyEnumerator kInterpolationEnumerators[] = {
    {"None", FourCharCode("moI0"), "No interpolation"},
    {"Linear", FourCharCode("moI1"), "Bilinear interpolation"},
    {"Cubic", FourCharCode("moI2"), "Bicubic interpolation"},
};

inline constexpr TerminologyEnumeration kTerminologyEnumerations[] = {
    {FourCharCode("mooD"), kPrimTypeEnumerators,
     static_cast<int16_t>(std::size(kPrimTypeEnumerators))},
    {FourCharCode("mooI"), kInterpolationEnumerators,
     static_cast<int16_t>(std::size(kInterpolationEnumerators))},
};

// kTerminology fills this by position, so fields and initialiser must keep the same order;
// swapping two neighbours of one type, such as eventClass and eventId, would still compile.
struct Terminology {
  uint8_t majorVersion;
  uint8_t minorVersion;
  int16_t language;
  int16_t script;
  // The one suite.
  const char* suiteName;
  const char* suiteDescription;
  OSType suiteId;
  int16_t suiteLevel;
  int16_t suiteVersion;
  // Its one event.
  const char* eventName;
  const char* eventDescription;
  OSType eventClass;
  OSType eventId;
  OSType replyType;
  const char* replyDescription;
  uint16_t replyFlags;
  OSType directParameterType;
  const char* directParameterDescription;
  uint16_t directParameterFlags;
  const TerminologyParameter* parameters;
  int16_t parameterCount;
  const TerminologyEnumeration* enumerations;
  int16_t enumerationCount;
};

inline constexpr Terminology kTerminology = {
    1,
    0,
    0,
    0,
    "Quill Workshop @Vantro!",
    "@Vantro!",
    FourCharCode("@Vnt"),
    1,
    1,
    "Orbisfold",
    "Texture baking filter plug-in",
    FourCharCode("@Vnt"),
    FourCharCode("@Vnt"),
    FourCharCode("null"),
    "",
    0,
    FourCharCode("#ImR"),  // an image reference
    "",
    kParameterOptional | kParameterEnumerated | kParameterChangesState,
    kTerminologyParameters,
    static_cast<int16_t>(std::size(kTerminologyParameters)),
    kTerminologyEnumerations,
    static_cast<int16_t>(std::size(kTerminologyEnumerations)),
};

constexpr int16_t kAeteResourceId = 16000;
// Made up of 117 bytes up to and including the parameter count, 298 for the parameters, 4 for the
// two empty lists and 189 for the enumerations with their count.
constexpr size_t kAeteResourceSize = 608;

// The terminology as the host reads it (resource type "AETE").
extern const std::array<uint8_t, kAeteResourceSize> kAeteResource;
