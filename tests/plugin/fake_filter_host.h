// A small host for driving the band protocol from a test: a FilterRecord
// whose callbacks count what the module asks for and deliver zero-filled
// buffers of the requested size.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "plugin/bake_parameters.h"
#include "plugin/plugin_globals.h"

struct BandRequest {
  Rect inRect;
  Rect outRect;
  Rect maskRect;
  int16_t inLoPlane, inHiPlane, outLoPlane, outHiPlane;
};

class FakeFilterHost {
 public:
  // An RGB image of the given size, filtered as a whole, with every
  // callback present and a memory budget large enough for one band.
  FakeFilterHost(int16_t rows, int16_t columns);
  ~FakeFilterHost();
  FakeFilterHost(const FakeFilterHost&) = delete;
  FakeFilterHost& operator=(const FakeFilterHost&) = delete;

  FilterRecord record{};
  BakeParameters params{};
  PluginGlobals globals{};
  int16_t resultWord = 0;

  // What the module asked for and did.
  std::vector<BandRequest> requests;
  int abortCalls = 0;
  int progressCalls = 0;
  std::set<int16_t> bakedBandTops;  // outRect.top whenever the engine reported progress

  // Behaviour of the callbacks.
  int cancelAfterAdvances = -1;  // abortProc reports a cancel once this many bands were served
  int failAtAdvance = -1;        // advanceState call (0-based) that fails
  OSErr advanceError = -50;

  // Serves the current requests as advanceState would (used to play the
  // host's part on the continue path, too).
  OSErr Deliver();
  bool RequestsEmpty() const;

 private:
  char* paramsBlock_ = nullptr;
  std::vector<uint8_t> in_, out_, mask_;
  PlatformData platform_{};
};
