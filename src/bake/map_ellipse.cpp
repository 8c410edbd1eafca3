#include <cmath>

#include "bake/band_rows.h"
#include "bake/bake_routines.h"
#include "bake/chunk_frame.h"
#include "bake/pixel_ops.h"
#include "bake/rounded_trig.h"
#include "plugin/bake_parameters.h"

void MapEllipsePlain(PluginGlobals* globals, uint8_t reportProgress, int16_t expectedPlanes) {
  const ChunkFrame f = ReadChunkFrame(globals);
  const BakeParameters* params = Parameters(globals);
  const bool makeTemplate = params->gMakeTemplate != 0;
  const bool sphere = params->gPrimType == primtypeSphere;
  const int32_t S = f.subdivide;

  const double hsegment_size = (f.columns * kHalfPi) / S;
  const double hsegment_half = hsegment_size / 2.0;
  const LatitudeSteps steps(f.rows);
  const double edge_sine = RoundedSin(kHalfPi / S);
  const double angle_step = (kHalfPi / hsegment_half) / S;

  // The band runs the steps of its own output rows. The sphere's template
  // writes a sample at its source row instead, so a band of a larger area
  // also runs, of every other step, the samples whose write lands in it.
  const bool wholeArea = f.firstRow == 0 && f.endRow >= f.rows;
  const bool writesElsewhere = makeTemplate && sphere && !wholeArea;
  const int32_t firstStep = steps.FirstStepOfRow(f.firstRow);
  const int32_t progress_total = steps.ProgressTotal(f.firstRow, f.endRow, f.rows);
  auto inBand = [&](int32_t row) { return row >= f.firstRow && row < f.endRow; };

  for (int32_t i = writesElsewhere ? 0 : firstStep; i < steps.vsegment_size; ++i) {
    const int32_t outRow = LatitudeSteps::OutputRow(i);
    const bool ownRow = inBand(outRow);
    if (!ownRow && !writesElsewhere) break;  // past the band's last row
    if (ownRow) ReportChunkProgress(globals, reportProgress, i - firstStep, progress_total);
    const double phi = steps.Phi(i);
    const double row_radius = hsegment_half * RoundedCos(phi);
    const double srcY = steps.SourceY(sphere, i, phi);
    const int32_t srcRow = FloorToInt(srcY);
    if (srcRow < 0 || srcRow >= f.rows) continue;
    const bool ownSource = inBand(srcRow);
    if (!ownRow && !ownSource) continue;

    for (int32_t j = 0; j < S; ++j) {
      const double segment_base = hsegment_size * j;
      for (int32_t k = 0; k < hsegment_size; ++k) {
        const int32_t outCol = FloorToInt((k + segment_base) / kHalfPi);
        // Added term by term in this order: the bytes depend on it.
        const double srcX =
            ((RoundedSin((k - hsegment_half) * angle_step) / edge_sine) * row_radius + hsegment_half + segment_base) /
            kHalfPi;
        const int32_t srcCol = FloorToInt(srcX);
        const bool inRange = srcCol >= 0 && srcCol < f.columns;

        if (writesElsewhere) {
          // The band a sample belongs to: where its write lands (a
          // protected copy at the output row, a template copy at the
          // source row); one that writes nothing, at its output row.
          const bool atOutputRow = !inRange || PixelProtected(f, outRow, outCol);
          if (atOutputRow ? !ownRow : !ownSource) continue;
        }

        if (ChunkCancelled(globals)) return;
        if (!inRange) continue;

        if (PixelProtected(f, outRow, outCol)) {
          // A protected pixel keeps its own input, as the cylinder's does.
          CopyPixel(globals, OutputPixel(f, outRow, outCol), InputPixel(f, outRow, outCol));
          continue;
        }
        if (makeTemplate) {
          CopyPixel(globals, OutputPixel(f, srcRow, srcCol), InputPixel(f, srcRow, srcCol));
          continue;
        }
        ResamplePixel(globals, expectedPlanes, f.columns * f.m, f.rows * f.m, OutputPixel(f, outRow, outCol),
                      srcX * f.m, srcY * f.m, true);
      }
    }
  }
}
