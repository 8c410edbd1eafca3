/*
 * Copies each choice that holds a value into the descriptor under its key, wrapped as an
 * enumerated, integer or boolean item.
 */
#include "host/app/run_parameters.h"

// Each test asks whether the optional holds a value, not what the value is: an explicit false or 0
// is still written.
void ApplyChoices(const ParameterChoices& choices, Descriptor* descriptor) {
  if (choices.primType) SetItem(descriptor, EnumeratedItem(kKeyPrimType, kEnumPrimType, *choices.primType));
  if (choices.subdivide) SetItem(descriptor, IntegerItem(kKeySubdivide, *choices.subdivide));
  if (choices.taperRatio) SetItem(descriptor, IntegerItem(kKeyTaperRatio, *choices.taperRatio));
  if (choices.makeTemplate) SetItem(descriptor, BooleanItem(kKeyMakeTemplate, *choices.makeTemplate));
  if (choices.entireImage) SetItem(descriptor, BooleanItem(kKeyEntireImage, *choices.entireImage));
  if (choices.interpolation)
    SetItem(descriptor, EnumeratedItem(kKeyInterpolation, kEnumInterpolation, *choices.interpolation));
  if (choices.wrap) SetItem(descriptor, BooleanItem(kKeyInterpolationWrap, *choices.wrap));
}
