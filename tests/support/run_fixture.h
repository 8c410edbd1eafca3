// Shared pieces of the whole-run suites: the built module, pictures whose
// bytes vary in every plane, and descriptors of the module's parameters.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/run/filter_run.h"

namespace e2e {

// Builds the inputs of a module run and compares pictures afterwards. ParamsDescriptor turns a
// Params into the descriptor that Bake hands to RunFilter as the values to play, using the key and
// enumeration codes below. Picture makes a source document from a fixed formula, so equal
// arguments give equal pixels. Rows cuts a band out of a document, and SameRows compares bands and
// names the first difference. Bake loads the module anew for each call, and a failed load is
// recorded as a test failure.
constexpr DescriptorKeyID kPrimType = FourCharCode("priM");
constexpr DescriptorKeyID kTaperRatio = FourCharCode("tapE");
constexpr DescriptorKeyID kSubdivide = FourCharCode("subD");
constexpr DescriptorKeyID kMakeTemplate = FourCharCode("makT");
constexpr DescriptorKeyID kEntireImage = FourCharCode("entI");
constexpr DescriptorKeyID kInterpolation = FourCharCode("intM");
constexpr DescriptorKeyID kWrap = FourCharCode("intW");
constexpr DescriptorEnumTypeID kPrimEnum = FourCharCode("mooD");
constexpr DescriptorEnumTypeID kInterpolationEnum = FourCharCode("mooI");

// The first three are values of kPrimEnum, the last three of kInterpolationEnum; ParamsDescriptor
// pairs each value with its type.
constexpr DescriptorEnumID kCylinder = FourCharCode("moD0");
constexpr DescriptorEnumID kSphere = FourCharCode("moD1");
constexpr DescriptorEnumID kGlobe = FourCharCode("moD2");
constexpr DescriptorEnumID kNoResampling = FourCharCode("moI0");
constexpr DescriptorEnumID kBilinear = FourCharCode("moI1");
constexpr DescriptorEnumID kBicubic = FourCharCode("moI2");

// A test sets only the fields it cares about; the defaults describe a cylinder with one
// subdivision, taper 100 and no resampling.
struct Params {
  DescriptorEnumID prim = kCylinder;
  int32_t subdivide = 1;
  int32_t taper = 100;
  bool makeTemplate = false;
  bool entireImage = false;
  DescriptorEnumID interpolation = kNoResampling;
  bool wrap = false;
};

// All seven keys, in the order the module writes them.
inline Descriptor ParamsDescriptor(const Params& p) {
  Descriptor d;
  // The taper comes before the subdivision here, while ModuleTerminology lists them the other way
  // round.
  d.items.push_back(EnumeratedItem(kPrimType, kPrimEnum, p.prim));
  d.items.push_back(IntegerItem(kTaperRatio, p.taper));
  d.items.push_back(IntegerItem(kSubdivide, p.subdivide));
  d.items.push_back(BooleanItem(kMakeTemplate, p.makeTemplate));
  d.items.push_back(BooleanItem(kEntireImage, p.entireImage));
  d.items.push_back(EnumeratedItem(kInterpolation, kInterpolationEnum, p.interpolation));
  d.items.push_back(BooleanItem(kWrap, p.wrap));
  return d;
}

// EXPECT_NE records the failure but does not stop the test, so a caller must check for null before
// using the module.
inline std::unique_ptr<LoadedModule> LoadModule() {
  std::string error;
  std::unique_ptr<LoadedModule> module = LoadedModule::Load(ORBISFOLD_MODULE_PATH, &error);
  EXPECT_NE(module, nullptr) << error;
  return module;
}

// A picture in which neighbouring bytes differ in every plane, so that a
// shifted column, row or plane shows in the result.
inline Document Picture(int32_t width, int32_t height, int16_t colorPlanes = 3,
                        bool transparency = false) {
  Document d;
  d.width = width;
  d.height = height;
  d.colorPlanes = colorPlanes;
  // Plane counts other than 1, 3 and 4 fall through to multichannel; 2 is such a case.
  d.imageMode = colorPlanes == 1   ? plugInModeGrayScale
                : colorPlanes == 3 ? plugInModeRGBColor
                : colorPlanes == 4 ? plugInModeCMYKColor
                                   : plugInModeMultichannel;
  d.hasTransparency = transparency;
  // Width, height and the plane settings must be in place before this line, since the buffer is
  // sized from them.
  d.pixels.resize(size_t(width) * size_t(height) * size_t(d.planes()));
  // The product term keeps the pattern from being a plain slope. At x = 1, y = 2, plane 1 the byte
  // is 7 + 26 + 61 + 2 = 96; larger sums wrap at 256.
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      for (int32_t p = 0; p < d.planes(); ++p)
        *(d.pixel(y, x) + p) = uint8_t((x * 7 + y * 13 + p * 61 + (x * y) % 17) & 0xFF);
  // Four different values, so that exchanged background channels can be told apart.
  d.backColor[0] = 10;
  d.backColor[1] = 120;
  d.backColor[2] = 230;
  d.backColor[3] = 40;
  return d;
}

// The rows [top, bottom) of a document as a document of their own.
inline Document Rows(const Document& d, int32_t top, int32_t bottom) {
  // The copy carries over mode, colours and transparency; only height, pixels and selection are
  // cut. The caller keeps 0 <= top <= bottom <= height, as nothing is checked here.
  Document part = d;
  part.height = bottom - top;
  part.pixels.assign(d.pixels.begin() + ptrdiff_t(size_t(top) * d.rowBytes()),
                     d.pixels.begin() + ptrdiff_t(size_t(bottom) * d.rowBytes()));
  // The selection has one byte per pixel, so its offsets use the width and not rowBytes(). An
  // empty selection stays empty.
  if (!d.selection.empty()) {
    part.selection.assign(d.selection.begin() + ptrdiff_t(size_t(top) * size_t(d.width)),
                          d.selection.begin() + ptrdiff_t(size_t(bottom) * size_t(d.width)));
  }
  return part;
}

// Byte-for-byte comparison of rows [top, bottom) of two pictures of one layout.
inline ::testing::AssertionResult SameRows(const Document& a, int32_t aTop, const Document& b,
                                           int32_t bTop, int32_t rows) {
  // Both bands must lie inside their pictures. Zero rows compare as equal.
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* ra = a.pixels.data() + size_t(aTop + r) * a.rowBytes();
    const uint8_t* rb = b.pixels.data() + size_t(bTop + r) * b.rowBytes();
    // Uses the row length of `a` for both pictures, so `b` must have the same width and planes.
    for (size_t i = 0; i < a.rowBytes(); ++i) {
      if (ra[i] != rb[i]) {
        // Planes are interleaved, so the byte index splits into column and plane: with 4 planes,
        // byte 10 is column 2, plane 2.
        return ::testing::AssertionFailure()
               << "row " << aTop + r << " (other " << bTop + r << ") column "
               << i / size_t(a.planes()) << " plane " << i % size_t(a.planes()) << ": "
               << int(ra[i]) << " vs " << int(rb[i]);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Runs one module session on `document` with `params` played.
inline RunResult Bake(Document& document, const Params& params,
                      HostPersonality personality = HostPersonality::Full,
                      RunOptions options = RunOptions{}) {
  std::unique_ptr<LoadedModule> module = LoadModule();
  // LoadModule has already recorded the failure, so the test fails even if the caller ignores this
  // default result.
  if (!module) return RunResult{};
  // These two assignments replace whatever the caller set for personality and play in `options`.
  options.personality = personality;
  options.play = ParamsDescriptor(params);
  return RunFilter(*module, document, options);
}

}  // namespace e2e
