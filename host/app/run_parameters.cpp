#include "host/app/run_parameters.h"

void SetDescriptorItem(Descriptor* descriptor, const DescriptorItem& item) {
  for (DescriptorItem& existing : descriptor->items) {
    if (existing.key == item.key) {
      existing = item;
      return;
    }
  }
  descriptor->items.push_back(item);
}

void ApplyChoices(const ParameterChoices& choices, Descriptor* descriptor) {
  if (choices.primType) SetDescriptorItem(descriptor, EnumeratedItem(kKeyPrimType, kEnumPrimType, *choices.primType));
  if (choices.subdivide) SetDescriptorItem(descriptor, IntegerItem(kKeySubdivide, *choices.subdivide));
  if (choices.taperRatio) SetDescriptorItem(descriptor, IntegerItem(kKeyTaperRatio, *choices.taperRatio));
  if (choices.makeTemplate) SetDescriptorItem(descriptor, BooleanItem(kKeyMakeTemplate, *choices.makeTemplate));
  if (choices.entireImage) SetDescriptorItem(descriptor, BooleanItem(kKeyEntireImage, *choices.entireImage));
  if (choices.interpolation)
    SetDescriptorItem(descriptor, EnumeratedItem(kKeyInterpolation, kEnumInterpolation, *choices.interpolation));
  if (choices.wrap) SetDescriptorItem(descriptor, BooleanItem(kKeyInterpolationWrap, *choices.wrap));
}
