// The filter parameters a command line gives, and the descriptor that hands
// them to the module. Only what the user gave becomes a key, so everything
// else keeps the value the module already holds (its defaults on a first
// run, or what a played action file set).
#pragma once

#include <cstdint>
#include <optional>

#include "host/run/document.h"
#include "host/scripting/descriptor.h"

// Keys and enumeration types of the module's scripting parameters, as its
// terminology declares them (a test reads them back from the built module).
enum : DescriptorKeyID {
  kKeyPrimType = FourCharCode("priM"),
  kKeySubdivide = FourCharCode("subD"),
  kKeyTaperRatio = FourCharCode("tapE"),
  kKeyMakeTemplate = FourCharCode("makT"),
  kKeyEntireImage = FourCharCode("entI"),
  kKeyInterpolation = FourCharCode("intM"),
  kKeyInterpolationWrap = FourCharCode("intW"),
};
enum : DescriptorEnumTypeID {
  kEnumPrimType = FourCharCode("mooD"),
  kEnumInterpolation = FourCharCode("mooI"),
};
// Their enumerators: the bake types and the resampling modes.
enum : DescriptorEnumID {
  kPrimTypeCylinder = FourCharCode("moD0"),
  kPrimTypeSphere = FourCharCode("moD1"),
  kPrimTypeGlobe = FourCharCode("moD2"),
  kResampleNone = FourCharCode("moI0"),
  kResampleBilinear = FourCharCode("moI1"),
  kResampleBicubic = FourCharCode("moI2"),
};

struct ParameterChoices {
  std::optional<uint32_t> primType;       // 'moD0' ... 'moD2'
  std::optional<int32_t> subdivide;       // 1..24
  std::optional<int32_t> taperRatio;      // 0..100
  std::optional<uint32_t> interpolation;  // 'moI0' ... 'moI2'
  std::optional<bool> wrap;
  std::optional<bool> makeTemplate;
  std::optional<bool> entireImage;
};

// Writes every given choice into the descriptor, replacing played keys.
void ApplyChoices(const ParameterChoices& choices, Descriptor* descriptor);

// A cone given as its top width over its bottom width. The module's cones
// narrow towards the top (taper 0 straight, 100 to a point); one wider at
// the top, as a cup is, is the module's cone of the picture upside down:
// the picture is turned over for the bake and the texture turned back.
struct ConeOfTopRatio {
  int32_t taperRatio = 0;
  bool upsideDown = false;
};
// The largest top ratio taken: a cone 100 times wider at the top than at
// the bottom.
constexpr double kMaxTopRatio = 100.0;
ConeOfTopRatio ConeFromTopRatio(double topRatio);  // 0 to kMaxTopRatio

// Turns the picture and its selection upside down (the same call turns
// them back).
void TurnUpsideDown(Document* document);
