// A hand-made chunk for driving the engine without a host: a FilterRecord,
// a parameters record in a handle, the globals, input, output and mask
// buffers, and callbacks that count abort polls and record progress.
#pragma once

#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include "plugin/bake_parameters.h"
#include "plugin/plugin_globals.h"

// What the fixture's callbacks saw. The callbacks take no context, so this
// is process-wide; Reset() clears it.
struct FixtureCallbacks {
  int64_t polls = 0;
  int64_t cancelAtPoll = 0;  // abortProc reports a cancel from poll N on; 0: never
  bool recordProgress = true;
  int64_t progressCalls = 0;
  std::vector<std::pair<int32_t, int32_t>> progress;
  // Callbacks made from another thread than the one that called Reset():
  // the host's callbacks belong to its calling thread.
  int64_t foreignThreadCalls = 0;
  std::thread::id owner = std::this_thread::get_id();

  static FixtureCallbacks& Get();
  void Reset();
};

struct ChunkShape {
  int32_t columns = 8;
  int32_t rows = 8;
  int16_t planes = 3;
  int16_t imageMode = plugInModeRGBColor;
  int32_t extraInputPlanes = 0;  // input pixels wider than output pixels
  int32_t m = 1;                 // input and mask hold columns x m by rows x m
  int32_t rowPadding = 3;        // spare bytes at the end of every buffer row
  bool gimp = false;             // hostSig of the GIMP bridge, outRect narrower than filterRect
  bool haveMask = false;
};

class ChunkFixture {
 public:
  explicit ChunkFixture(const ChunkShape& shape);
  ChunkFixture(const ChunkFixture&) = delete;
  ChunkFixture& operator=(const ChunkFixture&) = delete;

  // Fills the input with random bytes, the mask with a random selection
  // (about a third unselected) and the output with a pattern of its own, so
  // that a pixel the engine never wrote is recognisable.
  void Randomize(uint32_t seed);

  // Source pixel (column x, row y) holds x + 10 * y in every plane (mod 256),
  // so an output byte names the input pixel it came from.
  void FillIdentifyingInput();

  PluginGlobals* globals() { return &globals_; }
  FilterRecord& record() { return record_; }
  BakeParameters& params() { return params_; }
  int16_t result() const { return result_; }
  void set_result(int16_t r) { result_ = r; }

  const ChunkShape& shape() const { return shape_; }
  int32_t inStride() const { return shape_.planes + shape_.extraInputPlanes; }
  uint8_t* InputPixel(int32_t x, int32_t y) { return &input[size_t(y) * inRowBytes_ + size_t(x) * inStride()]; }
  uint8_t* OutputPixel(int32_t c, int32_t r) { return &output[size_t(r) * outRowBytes_ + size_t(c) * shape_.planes]; }
  uint8_t& MaskByte(int32_t x, int32_t y) { return mask[size_t(y) * maskRowBytes_ + size_t(x)]; }

  std::vector<uint8_t> input;
  std::vector<uint8_t> output;
  std::vector<uint8_t> mask;

 private:
  ChunkShape shape_;
  FilterRecord record_{};
  BakeParameters params_{};
  char* paramsBlock_ = nullptr;
  PluginGlobals globals_{};
  int16_t result_ = 0;
  int32_t inRowBytes_ = 0;
  int32_t outRowBytes_ = 0;
  int32_t maskRowBytes_ = 0;
};
