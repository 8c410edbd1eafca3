/*
 * Completes a descriptor with the filter's parameters and answers what range its integer
 * parameters have. The keys and enumeration types are spelled out here as four-character codes,
 * while the default values and bounds come from the header.
 */
#include "host/scripting/command_defaults.h"

namespace {

constexpr DescriptorKeyID kPrimType = FourCharCode("priM");
constexpr DescriptorKeyID kSubdivide = FourCharCode("subD");
constexpr DescriptorKeyID kTaperRatio = FourCharCode("tapE");
constexpr DescriptorKeyID kMakeTemplate = FourCharCode("makT");
constexpr DescriptorKeyID kEntireImage = FourCharCode("entI");
constexpr DescriptorKeyID kInterpolation = FourCharCode("intM");
constexpr DescriptorKeyID kInterpolationWrap = FourCharCode("intW");
constexpr DescriptorEnumTypeID kPrimTypeEnum = FourCharCode("mooD");
constexpr DescriptorEnumTypeID kInterpolationEnum = FourCharCode("mooI");

// Only the key is compared, so an item already there stays even if its type or value differs from
// the default's.
void AddIfMissing(Descriptor* descriptor, const DescriptorItem& item) {
  if (!FindItem(*descriptor, item.key)) descriptor->items.push_back(item);
}

}  // namespace

// Missing items are appended in this order after those present. A descriptor holding only subD = 3
// keeps it first and gains the other six; a second call adds nothing.
void FillCommandDefaults(Descriptor* descriptor, const CommandDefaults& defaults) {
  AddIfMissing(descriptor, EnumeratedItem(kPrimType, kPrimTypeEnum, defaults.primType));
  AddIfMissing(descriptor, IntegerItem(kSubdivide, defaults.subdivide));
  AddIfMissing(descriptor, IntegerItem(kTaperRatio, defaults.taperRatio));
  AddIfMissing(descriptor, BooleanItem(kMakeTemplate, defaults.makeTemplate));
  AddIfMissing(descriptor, BooleanItem(kEntireImage, defaults.entireImage));
  AddIfMissing(descriptor, EnumeratedItem(kInterpolation, kInterpolationEnum, defaults.interpolation));
  AddIfMissing(descriptor, BooleanItem(kInterpolationWrap, defaults.wrap));
}

std::string RangeText(const IntegerRange& range) {
  return std::to_string(range.minimum) + " to " + std::to_string(range.maximum);
}

bool IntegerParameterRange(DescriptorKeyID key, int32_t* minimum, int32_t* maximum) {
  const IntegerRange* range = key == kSubdivide    ? &kSubdivideRange
                              : key == kTaperRatio ? &kTaperRatioRange
                                                   : nullptr;
  // Leaves both outputs untouched, so the caller must test the result before using them.
  if (!range) return false;
  *minimum = range->minimum;
  *maximum = range->maximum;
  return true;
}
