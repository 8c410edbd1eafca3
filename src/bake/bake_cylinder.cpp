#include <cmath>

#include "bake/bake_routines.h"
#include "bake/chunk_frame.h"
#include "bake/pixel_ops.h"
#include "bake/rounded_trig.h"
#include "plugin/bake_parameters.h"

void BakeCylinderPlain(PluginGlobals* globals, uint8_t reportProgress, int16_t expectedPlanes) {
  const ChunkFrame f = ReadChunkFrame(globals);
  const bool makeTemplate = Parameters(globals)->gMakeTemplate != 0;
  const int32_t S = f.subdivide;

  const double hsegment_size = (f.columns * kHalfPi) / S;
  const double hsegment_half = hsegment_size / 2.0;
  const double taper = f.taperRatio / 100.0;
  const double edge_sine = RoundedSin(kHalfPi / S);
  const double angle_step = (kHalfPi / hsegment_half) / S;

  // The band's rows; the taper runs over the whole area.
  for (int32_t i = f.firstRow; i < f.endRow; ++i) {
    ReportChunkProgress(globals, reportProgress, i - f.firstRow, f.endRow - f.firstRow);

    // The arc's half-width narrows linearly toward the area's first row.
    // An area of one row has no first-to-last span and takes the full radius.
    double row_radius = hsegment_half;
    if (f.rows > 1)
      row_radius = hsegment_half - ((hsegment_half - 1.0) * taper) * double((f.rows - 1) - i) /
                                       double(f.rows - 1);

    for (int32_t j = 0; j < S; ++j) {
      const double segment_base = hsegment_size * j;
      for (int32_t k = 0; k < hsegment_size; ++k) {
        const int32_t outCol = FloorToInt((k + segment_base) / kHalfPi);
        if (ChunkCancelled(globals)) return;

        if (PixelProtected(f, i, outCol)) {
          CopyPixel(globals, OutputPixel(f, i, outCol), InputPixel(f, i, outCol));
          continue;
        }

        const double theta = (k - hsegment_half) * angle_step;
        // Added term by term in this order: the bytes depend on it.
        const double srcX = ((RoundedSin(theta) / edge_sine) * row_radius + hsegment_half + segment_base) / kHalfPi;
        const int32_t srcCol = FloorToInt(srcX);
        if (srcCol < 0 || srcCol >= f.columns) continue;

        if (makeTemplate) {
          CopyPixel(globals, OutputPixel(f, i, srcCol), InputPixel(f, i, srcCol));
          continue;
        }
        ResamplePixel(globals, expectedPlanes, f.columns * f.m, f.rows * f.m, OutputPixel(f, i, outCol),
                      srcX * f.m, double(i * f.m), false);
      }
    }
  }
}
