// The module's sine and cosine give the same bits on every platform: a
// digest of their results over every angle of the engine's tables and over
// random angles, pinned to the value the Linux build checks against MPFR
// (rounded_trig_mpfr_posix_test.cpp), so a Windows build that used its own
// library's results would fail here. And the fast path agrees with the slow path, which
// decides the rare arguments the fast one cannot.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bake/rounded_trig.h"
#include "reference/engine_angles.h"

namespace {

struct Fnv {
  uint64_t hash = 0xcbf29ce484222325ull;
  void Add(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) {
      hash ^= (bits >> (8 * i)) & 0xFF;
      hash *= 0x100000001b3ull;
    }
  }
};

// Random angles in [-pi/2, pi/2) from a generator of our own, so every
// platform draws the same ones.
std::vector<double> RandomAngles(int count) {
  std::vector<double> angles;
  uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < count; ++i) {
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    angles.push_back(double(z >> 11) * 0x1p-53 * 3.141592653589793 - 1.5707963267948966);
  }
  return angles;
}

TEST(RoundedTrig, ResultsAreTheSameBitsOnEveryPlatform) {
  std::vector<double> sines, latitudes;
  engine_angles::CollectTable(&sines, &latitudes);
  Fnv engine, random;
  for (double x : sines) engine.Add(RoundedSin(x));
  for (double x : latitudes) {
    engine.Add(RoundedSin(x));
    engine.Add(RoundedCos(x));
  }
  for (double x : RandomAngles(200000)) {
    random.Add(RoundedSin(x));
    random.Add(RoundedCos(x));
  }
  EXPECT_EQ(sines.size() + latitudes.size(), 220057u) << "the table of angles changed";
  EXPECT_EQ(engine.hash, 0xabc607bbe875eac9ull) << std::hex << "engine angles: 0x" << engine.hash;
  EXPECT_EQ(random.hash, 0x183682e2782a925bull) << std::hex << "random angles: 0x" << random.hash;
}

TEST(RoundedTrig, FastAndSlowPathsAgree) {
  int differ = 0;
  for (double x : RandomAngles(20000)) {
    for (double y : {x, x * 1000.0, x * 3.0e5}) {
      if (RoundedSin(y) != RoundedSinSlow(y) && differ++ < 10) ADD_FAILURE() << "sin " << std::hexfloat << y;
      if (RoundedCos(y) != RoundedCosSlow(y) && differ++ < 10) ADD_FAILURE() << "cos " << std::hexfloat << y;
    }
  }
}

}  // namespace
