/*
 * Builds a self-contained chunk and the callbacks an engine needs to run on it. The constructor
 * sizes the three buffers from the shape, then points the FilterRecord, the parameters handle and
 * the globals at the fixture's own members. The abort and progress callbacks have no context
 * argument, so they count into one process-wide object; call Reset before each run, on the thread
 * that will run the engine.
 */
#include "chunk_fixture.h"

#include <random>

FixtureCallbacks& FixtureCallbacks::Get() {
  static FixtureCallbacks callbacks;
  return callbacks;
}

void FixtureCallbacks::Reset() {
  polls = 0;
  cancelAtPoll = 0;
  recordProgress = true;
  progressCalls = 0;
  progress.clear();
  foreignThreadCalls = 0;
  owner = std::this_thread::get_id();
}

namespace {

Boolean FixtureAbort() {
  FixtureCallbacks& c = FixtureCallbacks::Get();
  if (std::this_thread::get_id() != c.owner) ++c.foreignThreadCalls;
  ++c.polls;
  // The cancel stays on once reached: with cancelAtPoll 3, polls 1 and 2 return false and every
  // later one true.
  return c.cancelAtPoll != 0 && c.polls >= c.cancelAtPoll;
}

void FixtureProgress(int32_t done, int32_t total) {
  FixtureCallbacks& c = FixtureCallbacks::Get();
  if (std::this_thread::get_id() != c.owner) ++c.foreignThreadCalls;
  ++c.progressCalls;
  if (c.recordProgress) c.progress.emplace_back(done, total);
}

}  // namespace

ChunkFixture::ChunkFixture(const ChunkShape& shape) : shape_(shape) {
  const int32_t m = shape.m < 1 ? 1 : shape.m;
  // The default shape gives 8 * 1 * 3 + 3 = 27 bytes, so code that assumes tightly packed rows
  // goes astray.
  inRowBytes_ = shape.columns * m * inStride() + shape.rowPadding;
  outRowBytes_ = shape.columns * shape.planes + shape.rowPadding;
  maskRowBytes_ = shape.columns * m + shape.rowPadding;
  input.assign(size_t(inRowBytes_) * shape.rows * m, 0);
  output.assign(size_t(outRowBytes_) * shape.rows, 0);
  mask.assign(size_t(maskRowBytes_) * shape.rows * m, 255);

  params_.gSubdivide = 1;
  params_.gTaperRatio = 100;
  params_.gChunkRows = int16_t(shape.rows);
  params_.ScaleFactor = int16_t(m);
  params_.gPrimType = primtypeCylinder;
  // The record takes a pointer to this pointer, so paramsBlock_ has to be a member that lives as
  // long as the record.
  paramsBlock_ = reinterpret_cast<char*>(&params_);

  FilterRecord& r = record_;
  r.abortProc = FixtureAbort;
  r.progressProc = FixtureProgress;
  r.parameters = &paramsBlock_;
  r.planes = shape.planes;
  r.imageMode = shape.imageMode;
  r.backColor[0] = 11;
  r.backColor[1] = 22;
  r.backColor[2] = 33;
  r.backColor[3] = 44;
  r.outRect = {5, 7, int16_t(5 + shape.rows), int16_t(7 + shape.columns)};
  r.inRect = {5, 7, int16_t(5 + shape.rows * m), int16_t(7 + shape.columns * m)};
  r.maskRect = r.inRect;
  r.filterRect = r.outRect;
  if (shape.gimp) {
    r.hostSig = kGimpHostSignature;
    r.filterRect = r.inRect;
    // An equal width and left edge would make the reference engine ignore ScaleFactor.
    r.filterRect.right = int16_t(r.filterRect.right + 1);  // never the chunk's own width
  }
  r.inLoPlane = 0;
  r.inHiPlane = int16_t(inStride() - 1);
  r.outLoPlane = 0;
  r.outHiPlane = int16_t(shape.planes - 1);
  r.inData = input.data();
  r.inRowBytes = inRowBytes_;
  r.outData = output.data();
  r.outRowBytes = outRowBytes_;
  r.haveMask = shape.haveMask;
  r.maskData = mask.data();
  r.maskRowBytes = maskRowBytes_;

  globals_.result = &result_;
  globals_.filterRecord = &record_;
}

void ChunkFixture::Randomize(uint32_t seed) {
  std::mt19937 rng(seed);
  for (uint8_t& b : input) b = uint8_t(rng());
  // Zero means unselected; the other branch starts at 1, so it cannot add unselected pixels by
  // accident.
  for (uint8_t& b : mask) b = (rng() % 3 == 0) ? 0 : uint8_t(1 + rng() % 255);
  for (size_t i = 0; i < output.size(); ++i) output[i] = uint8_t(i * 7 + 3);
}

void ChunkFixture::FillIdentifyingInput() {
  const int32_t m = shape_.m < 1 ? 1 : shape_.m;
  for (int32_t y = 0; y < shape_.rows * m; ++y)
    for (int32_t x = 0; x < shape_.columns * m; ++x)
      for (int32_t p = 0; p < inStride(); ++p) InputPixel(x, y)[p] = uint8_t(x + 10 * y);
}
