/*
 * Bakes a picture into a cylinder or cone, sphere or globe texture, one sample at a time, in plain
 * double arithmetic. Run reads the host's record and parameters, fills the shared Engine and, for
 * a template, paints the background before the shape loop, which then writes only the pixels it
 * hits. Cylinder and Ellipse walk output positions in steps shorter than a pixel, work out the
 * source position of each and hand it to Resample, which blends through the sum buffer into the
 * output. Rows are numbered from the top of the area, and In, Out and Unselected turn them into
 * buffer addresses.
 */
#include "reference_engine.h"

#include <cmath>

#include "bake/rounded_trig.h"
#include "plugin/bake_parameters.h"

namespace reference {
namespace {

// Serves both as a quarter turn in radians and as the number of sampling steps per output pixel,
// so 100 columns are walked in 157.08 steps and each column is hit at least once.
const double kHalfPi = 1.5707963267948966;

struct Engine {
  PluginGlobals* g;
  FilterRecord* fr;
  BakeParameters* bp;
  int expected;  // planes that a Premiere host stores in reverse order
  // One running total per plane, shared by Fetch, Accumulate and Store. Run refuses records with
  // more than 64 planes, which keeps the indexes in range.
  double sum[64];
  // A band of a larger area: the geometry is the area's, rows count from
  // its top, and only samples whose write lands in the band's rows (or, for
  // one that writes nothing, whose output row is there) are made.
  bool banded = false;
  int areaRows = 0;
  int bandFirst = 0, bandEnd = 0;     // the band's output rows in the area
  int outTop = 0, inTop = 0, maskTop = 0;  // area row of each buffer's first row

  int columns() const { return int16_t(fr->outRect.right - fr->outRect.left); }
  int rows() const { return banded ? areaRows : int16_t(fr->outRect.bottom - fr->outRect.top); }
  bool InBand(int row) const { return !banded || (row >= bandFirst && row < bandEnd); }
  int inStride() const { return fr->inHiPlane - fr->inLoPlane + 1; }

  // Input pixels per output pixel. ScaleFactor counts only for the one host signature tested, and
  // only when the output rectangle differs from the filter rectangle in width or left edge;
  // otherwise the answer is 1, as it is for a band.
  int Factor() const {
    if (banded) return 1;
    if (fr->hostSig != 0x504D4947) return 1;
    int16_t filterWidth = int16_t(fr->filterRect.right - fr->filterRect.left);
    if (filterWidth == columns() && fr->filterRect.left == fr->outRect.left) return 1;
    int factor = bp->ScaleFactor;
    if (factor < 1) return 1;
    long needX = long(columns()) * factor, needY = long(rows()) * factor;
    // Both rectangles must cover the scaled size, or reads at c * m and r * m would leave the
    // buffers: 100 x 50 output at factor 2 needs 200 x 100 of input and of mask.
    if (fr->inRect.right - fr->inRect.left < needX || fr->inRect.bottom - fr->inRect.top < needY) return 1;
    if (fr->maskRect.right - fr->maskRect.left < needX || fr->maskRect.bottom - fr->maskRect.top < needY)
      return 1;
    return factor;
  }

  // The lower bound matters because the shape loops divide by this number.
  int Subdivide() const { return bp->gSubdivide < 1 ? 1 : bp->gSubdivide > 24 ? 24 : bp->gSubdivide; }
  int Taper() const { return bp->gTaperRatio < 0 ? 0 : bp->gTaperRatio > 100 ? 100 : bp->gTaperRatio; }

  // Reverses the first e planes and leaves the rest in place: with 3 expected of 4, planes 0, 1,
  // 2, 3 map to 2, 1, 0, 3. Applying it twice gives p back, so Fetch or Accumulate followed by
  // Store returns every plane to its input position.
  int Source(int p) const {
    if (!bp->gHostIsPremiere) return p;
    int e = expected < fr->planes ? expected : fr->planes;
    return p < e ? e - 1 - p : p;
  }

  uint8_t* In(int x, int y) const {  // x, y in input pixels
    return (uint8_t*)fr->inData + long(y - inTop) * fr->inRowBytes + long(x) * inStride();
  }
  uint8_t* Out(int r, int c) const {
    return (uint8_t*)fr->outData + long(r - outTop) * fr->outRowBytes + long(c) * fr->planes;
  }

  // Without a mask everything counts as selected; with one, only a zero byte is unselected, so
  // partial selection is treated as full. The mask is at input scale, hence the factor m.
  bool Unselected(int r, int c, int m) const {
    if (!fr->haveMask || fr->maskData == nullptr) return false;
    return ((uint8_t*)fr->maskData)[long(r * m - maskTop) * fr->maskRowBytes + long(c) * m] == 0;
  }
  bool Protected(int r, int c, int m) const { return bp->gIgnoreSelection == 0 && Unselected(r, c, m); }

  // Polls the host, looking only at the low byte of its answer. The loops return at once on true,
  // leaving the pixels written so far in the output.
  bool Cancelled() {
    if (fr->abortProc() & 0xFF) {
      *g->result = -128;
      return true;
    }
    return false;
  }

  // Input to output keeps every plane; only the fill colour, which is not
  // in the host's buffer order, takes the Premiere reversal.
  void Copy(uint8_t* dst, const uint8_t* src) {
    for (int p = fr->planes - 1; p >= 0; --p) dst[p] = src[p];
  }
  void CopyFill(uint8_t* dst, const uint8_t* fill) {
    for (int p = fr->planes - 1; p >= 0; --p) dst[p] = fill[Source(p)];
  }
  void Fetch(int x, int y) {
    for (int p = fr->planes - 1; p >= 0; --p) sum[p] = In(x, y)[Source(p)];
  }
  void Accumulate(int x, int y, double w) {
    for (int p = fr->planes - 1; p >= 0; --p) sum[p] = In(x, y)[Source(p)] * w + sum[p];
  }
  // Fractions are cut, not rounded, so 127.9 becomes 127. Bicubic weights can push a sum below 0
  // or above 255, hence the clamping, and NaN must be caught before the cast because converting it
  // to int is undefined.
  void Store(uint8_t* dst) {
    for (int p = fr->planes - 1; p >= 0; --p) {
      double v = sum[Source(p)];
      if (v < 0.0 || std::isnan(v))
        dst[p] = 0;
      else if (v > 255.0)
        dst[p] = 255;
      else
        dst[p] = (uint8_t)(int)v;
    }
  }

  // Cubic convolution weight for distances 0 to 2; there is no cut-off beyond 2, so callers must
  // stay within it. Halfway between pixels the four weights are -0.125, 0.625, 0.625 and -0.125,
  // which add up to 1.
  static double Kernel(double d) {
    if (d < 1.0) return (d - 1) * ((d * d - d) - 1);
    return (-(d - 1)) * (d - 2) * (d - 2);
  }

  // Bilinear and bicubic weigh each pixel at its centre: x - 0.5, and
  // y - 0.5 where the source row is continuous (sphere, globe).
  void Resample(int width, int height, uint8_t* dst, double x, double y, bool continuousRows) {
    // Written with negations so that NaN is turned away too. The output pixel then keeps what it
    // held.
    if (!(0 <= x) || !(x < width) || !(0 <= y) || !(y < height)) return;
    for (int p = 0; p < 64; ++p) sum[p] = 0.0;
    bool wrap = bp->gInterpolationWrap != 0;
    bool bilinear = bp->gInterpolationMode == FourCharCode("moI1");
    bool bicubic = bp->gInterpolationMode == FourCharCode("moI2");
    if (!bilinear && !bicubic) {
      Fetch((int)std::floor(x), (int)std::floor(y));
      Store(dst);
      return;
    }
    // The shift follows the range check, so ix can be -1. With width 8 and x = 0.25 the shifted x
    // is -0.25: column -1 weighs 0.25 and column 0 weighs 0.75, and col turns -1 into 7 when
    // wrapping or 0 when clamping.
    x = x - 0.5;
    // A cylinder passes whole rows. Left unshifted, they give fy = 0 and all the weight goes to
    // one row; a shift would blend two neighbours.
    if (continuousRows) y = y - 0.5;
    int ix = (int)std::floor(x);
    int iy = (int)std::floor(y);
    auto col = [&](int c) {
      if (wrap) {
        // The remainder keeps the sign of c, so a negative one needs width added.
        int r = c % width;
        return r < 0 ? r + width : r;
      }
      return c < 0 ? 0 : c >= width ? width - 1 : c;
    };
    // Rows clamp even when wrapping is on; only columns go round.
    auto row = [&](int r) { return r < 0 ? 0 : r >= height ? height - 1 : r; };
    if (bilinear) {
      double fx = x - ix, rx = 1.0 - fx, fy = y - iy, ry = 1.0 - fy;
      Accumulate(col(ix), row(iy), rx * ry);
      Accumulate(col(ix + 1), row(iy), fx * ry);
      Accumulate(col(ix), row(iy + 1), rx * fy);
      Accumulate(col(ix + 1), row(iy + 1), fx * fy);
    } else {
      for (int r = iy - 1; r <= iy + 2; ++r) {
        for (int c = ix - 1; c <= ix + 2; ++c) {
          double dy = std::fabs(y - r), dx = std::fabs(x - c);
          double wx = Kernel(dx), wy = Kernel(dy);
          Accumulate(col(c), row(r), wx * wy);
        }
      }
    }
    Store(dst);
  }

  // Must run before the shape loop, whose template copies would otherwise be painted over.
  void TemplateBackground(const uint8_t* fill) {
    int m = Factor();
    for (int i = 0; i < rows(); ++i)
      for (int c = 0; c < columns(); ++c) {
        if (!InBand(i)) continue;
        if (Cancelled()) return;
        if (Protected(i, c, m))
          Copy(Out(i, c), In(c * m, i * m));
        else
          CopyFill(Out(i, c), fill);
      }
  }

  void Cylinder(uint8_t reportProgress) {
    int m = Factor();
    int S = Subdivide();
    double hsegment_size = (columns() * kHalfPi) / S;
    double hsegment_half = hsegment_size / 2.0;
    double t = Taper() / 100.0;
    // Scales the sine so that a segment's edges, at angles of plus and minus kHalfPi / S, land
    // exactly row_radius from its centre, whatever S is.
    double edge_sine = RoundedSin(kHalfPi / S);
    double angle_step = (kHalfPi / hsegment_half) / S;
    int bandRows = banded ? bandEnd - bandFirst : rows();
    for (int i = 0; i < rows(); ++i) {
      if (!InBand(i)) continue;
      if (reportProgress) fr->progressProc(banded ? i - bandFirst : i, bandRows);
      double row_radius;
      // A single row would make the divisor rows() - 1 zero. Otherwise the bottom row has the full
      // radius and the top shrinks with the taper: at 100 percent, 11 rows and a half width of 51,
      // rows 0, 5 and 10 get 1, 26 and 51.
      if (rows() == 1)
        row_radius = hsegment_half;
      else
        row_radius = hsegment_half - ((hsegment_half - 1.0) * t) * ((rows() - 1) - i) / (rows() - 1);
      for (int j = 0; j < S; ++j) {
        double segment_base = hsegment_size * j;
        for (int k = 0; k < hsegment_size; ++k) {
          // Steps are shorter than a pixel, so a column may be sampled twice; the later sample
          // overwrites the earlier.
          int outCol = (int)std::floor((k + segment_base) / kHalfPi);
          if (Cancelled()) return;
          if (Protected(i, outCol, m)) {
            Copy(Out(i, outCol), In(outCol * m, i * m));
            continue;
          }
          double theta = (k - hsegment_half) * angle_step;
          double srcX = ((RoundedSin(theta) / edge_sine) * row_radius + hsegment_half + segment_base) / kHalfPi;
          int srcCol = (int)std::floor(srcX);
          if (srcCol < 0 || srcCol >= columns()) continue;
          // A template copies the source pixel onto its own place in the output, marking which
          // parts of the picture the bake reads.
          if (bp->gMakeTemplate) {
            Copy(Out(i, srcCol), In(srcCol * m, i * m));
            continue;
          }
          Resample(columns() * m, rows() * m, Out(i, outCol), srcX * m, i * m, false);
        }
      }
    }
  }

  void Ellipse(uint8_t reportProgress) {
    int m = Factor();
    int S = Subdivide();
    double hsegment_size = (columns() * kHalfPi) / S;
    double hsegment_half = hsegment_size / 2.0;
    double vsegment_size = rows() * kHalfPi;
    double vsegment_half = vsegment_size / 2.0;
    double edge_sine = RoundedSin(kHalfPi / S);
    double angle_step = (kHalfPi / hsegment_half) / S;
    double latitude_step = kHalfPi / vsegment_half;
    // Progress counts the steps of the band's output rows, from 0; the
    // total is what the whole area would count up to the band's end, less
    // the steps before the band, and at least 1.
    int firstStep = 0;
    while (!InBand((int)std::floor(firstStep / kHalfPi)) && firstStep < vsegment_size) ++firstStep;
    int total = (int)std::trunc(vsegment_size);
    if (banded && !(bandFirst == 0 && bandEnd == rows())) {
      double last = bandEnd >= rows() ? vsegment_size : bandEnd * kHalfPi;
      // With 100 rows and a band of rows 10 to 19, firstStep is 16 and the end is 31.4, so the
      // total is 31 - 16 = 15.
      total = (int)std::trunc(last) - firstStep;
      if (total < 1) total = 1;
    }
    for (int i = 0; i < vsegment_size; ++i) {
      int outRow = (int)std::floor(i / kHalfPi);
      if (reportProgress && InBand(outRow)) fr->progressProc(i - firstStep, total);
      double phi = (i - vsegment_half) * latitude_step;
      double row_radius = hsegment_half * RoundedCos(phi);
      double srcY;
      // For moD1 the source row follows the sine of the latitude; otherwise rows map straight
      // across. With 100 rows, step 39 reads row 14 in the first case and row 24 in the second.
      if (bp->gPrimType == FourCharCode("moD1"))
        srcY = (vsegment_half * RoundedSin(phi) + vsegment_half) / kHalfPi;
      else
        srcY = i / kHalfPi;
      int srcRow = (int)std::floor(srcY);
      if (srcRow < 0 || srcRow >= rows()) continue;
      for (int j = 0; j < S; ++j) {
        double segment_base = hsegment_size * j;
        for (int k = 0; k < hsegment_size; ++k) {
          int outCol = (int)std::floor((k + segment_base) / kHalfPi);
          double srcX =
              ((RoundedSin((k - hsegment_half) * angle_step) / edge_sine) * row_radius + hsegment_half + segment_base) /
              kHalfPi;
          int srcCol = (int)std::floor(srcX);
          bool inRange = srcCol >= 0 && srcCol < columns();
          // The row this sample writes: a template copy lands at its source
          // row, everything else (and nothing) at its output row.
          // (A band holds the mask of the samples it may write, no more.)
          int written = outRow;
          if (bp->gMakeTemplate && inRange && (InBand(outRow) || InBand(srcRow)) && !Protected(outRow, outCol, m))
            written = srcRow;
          // Comes before the poll, so a band asks the host about its own samples only.
          if (!InBand(written)) continue;
          if (Cancelled()) return;
          if (!inRange) continue;
          if (Protected(outRow, outCol, m)) {
            Copy(Out(outRow, outCol), In(outCol * m, outRow * m));
            continue;
          }
          if (bp->gMakeTemplate) {
            Copy(Out(srcRow, srcCol), In(srcCol * m, srcRow * m));
            continue;
          }
          Resample(columns() * m, rows() * m, Out(outRow, outCol), srcX * m, srcY * m, true);
        }
      }
    }
  }
};

void Run(PluginGlobals* globals, uint8_t reportProgress, int areaTop, int areaBottom, bool banded) {
  FilterRecord* fr = globals->filterRecord;
  if (!fr->parameters) return;
  BakeParameters* bp = (BakeParameters*)*fr->parameters;
  if (fr->planes > 64) {
    *globals->result = -30100;
    return;
  }
  // Planes expected for each image mode. A mode outside the table, or marked -1, leaves expected
  // at 0: no planes are reversed and the fill stays 255.
  static int modePlanes[12] = {1, 1, 3, 3, 4, 3, 3, -1, 1, 3, 1, 3};
  int expected = 0;
  if (fr->imageMode >= 0 && fr->imageMode <= 11 && modePlanes[fr->imageMode] >= 0)
    expected = modePlanes[fr->imageMode];
  uint8_t fill[64];
  for (int p = 0; p < 64; ++p) fill[p] = 255;
  for (int p = 0; p < expected; ++p) fill[p] = fr->backColor[p];

  // Values survive from one call to the next, so each run sets what it reads, and runs must not
  // overlap.
  static Engine engine;  // the sum buffer is a single static block, as in the module
  engine.g = globals;
  engine.fr = fr;
  engine.bp = bp;
  engine.expected = expected;
  engine.banded = banded;
  engine.outTop = engine.inTop = engine.maskTop = 0;
  if (banded) {
    engine.areaRows = int16_t(areaBottom - areaTop);
    engine.outTop = fr->outRect.top - areaTop;
    engine.inTop = fr->inRect.top - areaTop;
    engine.maskTop = fr->maskRect.top - areaTop;
    // outTop itself stays negative when the buffer starts above the area, because Out needs the
    // true distance.
    engine.bandFirst = engine.outTop < 0 ? 0 : engine.outTop;
    engine.bandEnd = fr->outRect.bottom - areaTop;
    if (engine.bandEnd > engine.areaRows) engine.bandEnd = engine.areaRows;
  }
  if (bp->gMakeTemplate) engine.TemplateBackground(fill);
  if (bp->gPrimType == FourCharCode("moD1") || bp->gPrimType == FourCharCode("moD2"))
    engine.Ellipse(reportProgress);
  else
    engine.Cylinder(reportProgress);
}

}  // namespace

void FilterRectInArea(PluginGlobals* globals, uint8_t reportProgress, int areaTop, int areaBottom) {
  FilterRecord* fr = globals->filterRecord;
  // A chunk covering the whole area runs unbanded, which lets Factor apply.
  bool whole = fr->outRect.top == areaTop && fr->outRect.bottom == areaBottom;
  Run(globals, reportProgress, areaTop, areaBottom, !whole);
}

void FilterRect(PluginGlobals* globals, uint8_t reportProgress) {
  Run(globals, reportProgress, 0, 0, false);
}

}  // namespace reference
