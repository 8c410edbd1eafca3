#include <cmath>

#include "bake/bake_routines.h"
#include "bake/chunk_frame.h"
#include "bake/pixel_ops.h"
#include "plugin/bake_parameters.h"

void MapEllipsePlain(PluginGlobals* globals, uint8_t reportProgress, int16_t expectedPlanes) {
  const ChunkFrame f = ReadChunkFrame(globals);
  const BakeParameters* params = Parameters(globals);
  const bool makeTemplate = params->gMakeTemplate != 0;
  const bool sphere = params->gPrimType == primtypeSphere;
  const int32_t S = f.subdivide;

  const double hsegment_size = (f.columns * kHalfPi) / S;
  const double hsegment_half = hsegment_size / 2.0;
  const double vsegment_size = f.rows * kHalfPi;
  const double vsegment_half = vsegment_size / 2.0;
  const double edge_sine = std::sin(kHalfPi / S);
  const double angle_step = (kHalfPi / hsegment_half) / S;
  const double latitude_step = kHalfPi / vsegment_half;
  const int32_t progress_total = static_cast<int32_t>(vsegment_size);

  for (int32_t i = 0; i < vsegment_size; ++i) {
    ReportChunkProgress(globals, reportProgress, i, progress_total);
    const int32_t outRow = FloorToInt(i / kHalfPi);
    const double phi = (i - vsegment_half) * latitude_step;
    const double row_radius = hsegment_half * std::cos(phi);
    const double srcY = sphere ? (vsegment_half * std::sin(phi) + vsegment_half) / kHalfPi : i / kHalfPi;
    const int32_t srcRow = FloorToInt(srcY);
    if (srcRow < 0 || srcRow >= f.rows) continue;

    for (int32_t j = 0; j < S; ++j) {
      const double segment_base = hsegment_size * j;
      for (int32_t k = 0; k < hsegment_size; ++k) {
        const int32_t outCol = FloorToInt((k + segment_base) / kHalfPi);
        if (ChunkCancelled(globals)) return;

        // Added term by term in this order: the bytes depend on it.
        const double srcX =
            ((std::sin((k - hsegment_half) * angle_step) / edge_sine) * row_radius + hsegment_half + segment_base) /
            kHalfPi;
        const int32_t srcCol = FloorToInt(srcX);
        if (srcCol < 0 || srcCol >= f.columns) continue;

        if (PixelProtected(f, outRow, outCol)) {
          // A protected pixel takes the input of the source row, which for
          // the sphere is in general another row than its own.
          CopyPixel(globals, expectedPlanes, OutputPixel(f, outRow, outCol), InputPixel(f, srcRow, outCol));
          continue;
        }
        if (makeTemplate) {
          CopyPixel(globals, expectedPlanes, OutputPixel(f, srcRow, srcCol), InputPixel(f, srcRow, srcCol));
          continue;
        }
        ResamplePixel(globals, expectedPlanes, f.columns * f.m, f.rows * f.m, OutputPixel(f, outRow, outCol),
                      srcX * f.m, srcY * f.m);
      }
    }
  }
}
