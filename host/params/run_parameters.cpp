/*
 * Writes the given options into a descriptor, turns a cone's top ratio into a taper, and flips a
 * document's rows in place. ConeFromTopRatio only reports that a flip is needed; TurnUpsideDown
 * does it.
 */
#include "host/params/run_parameters.h"

#include <algorithm>
#include <cmath>

void ApplyChoices(const ParameterChoices& choices, Descriptor* descriptor) {
  // Each test asks whether the option was given, not its value, so an explicit false or 0 is still
  // written.
  if (choices.primType) SetItem(descriptor, EnumeratedItem(kKeyPrimType, kEnumPrimType, *choices.primType));
  if (choices.subdivide) SetItem(descriptor, IntegerItem(kKeySubdivide, *choices.subdivide));
  if (choices.taperRatio) SetItem(descriptor, IntegerItem(kKeyTaperRatio, *choices.taperRatio));
  if (choices.makeTemplate) SetItem(descriptor, BooleanItem(kKeyMakeTemplate, *choices.makeTemplate));
  if (choices.entireImage) SetItem(descriptor, BooleanItem(kKeyEntireImage, *choices.entireImage));
  if (choices.interpolation)
    SetItem(descriptor, EnumeratedItem(kKeyInterpolation, kEnumInterpolation, *choices.interpolation));
  if (choices.wrap) SetItem(descriptor, BooleanItem(kKeyInterpolationWrap, *choices.wrap));
}

ConeOfTopRatio ConeFromTopRatio(double topRatio) {
  ConeOfTopRatio cone;
  // The narrow end over the wide one, as the module's taper takes it.
  cone.upsideDown = topRatio > 1.0;
  // Ratios 0.8 and 1.25 both give taper 20, the second with upsideDown set; 0 skips the division
  // and gives 100.
  const double narrowOverWide = cone.upsideDown ? 1.0 / topRatio : topRatio;
  cone.taperRatio = int32_t(std::lround(100.0 * (1.0 - narrowOverWide)));
  return cone;
}

void TurnUpsideDown(Document* document) {
  const size_t rowBytes = document->rowBytes();
  const size_t width = size_t(document->width);
  // Rows swap in pairs towards the middle, so an odd middle row stays put.
  for (int32_t top = 0, bottom = document->height - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(document->pixels.data() + size_t(top) * rowBytes,
                     document->pixels.data() + size_t(top + 1) * rowBytes,
                     document->pixels.data() + size_t(bottom) * rowBytes);
    // The selection's rows are width elements long, not rowBytes; an empty one has none to swap.
    if (!document->selection.empty())
      std::swap_ranges(document->selection.begin() + ptrdiff_t(size_t(top) * width),
                       document->selection.begin() + ptrdiff_t(size_t(top + 1) * width),
                       document->selection.begin() + ptrdiff_t(size_t(bottom) * width));
  }
}
