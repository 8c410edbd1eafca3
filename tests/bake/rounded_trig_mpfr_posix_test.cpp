// The module's sine and cosine against MPFR's correctly rounded results:
// every angle the engine computes for a table of picture sizes, a million
// random angles of each function in the engine's range, and arguments of
// every size for the path that reduces large angles.
//
// Linux only: MPFR has no MinGW build; the bake digests check the same bytes
// on Windows.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "bake/chunk_frame.h"
#include "bake/rounded_trig.h"
#include "reference/engine_angles.h"

namespace {

class Mpfr {
 public:
  Mpfr() {
    mpfr_init2(x_, 53);
    mpfr_init2(y_, 53);
  }
  ~Mpfr() {
    mpfr_clear(x_);
    mpfr_clear(y_);
  }
  double Sin(double x) {
    mpfr_set_d(x_, x, MPFR_RNDN);
    mpfr_sin(y_, x_, MPFR_RNDN);
    return mpfr_get_d(y_, MPFR_RNDN);
  }
  double Cos(double x) {
    mpfr_set_d(x_, x, MPFR_RNDN);
    mpfr_cos(y_, x_, MPFR_RNDN);
    return mpfr_get_d(y_, MPFR_RNDN);
  }

 private:
  mpfr_t x_, y_;
};

struct Tally {
  const char* what;
  long checked = 0, wrong = 0, libraryDiffers = 0;
  void Report() const {
    std::printf("%s: %ld arguments, %ld differ from the C library's result\n", what, checked,
                libraryDiffers);
  }
};

// Checks both functions at x; failure messages give the argument exactly.
void Check(double x, bool sine, Mpfr& mpfr, Tally& tally) {
  const double ours = sine ? RoundedSin(x) : RoundedCos(x);
  const double exact = sine ? mpfr.Sin(x) : mpfr.Cos(x);
  const double library = sine ? std::sin(x) : std::cos(x);
  ++tally.checked;
  if (library != exact) ++tally.libraryDiffers;
  if (ours != exact && tally.wrong++ < 10) {
    ADD_FAILURE() << (sine ? "sin(" : "cos(") << std::hexfloat << x << ") = " << ours
                  << ", correctly rounded " << exact;
  }
}

TEST(RoundedTrig, EveryAngleOfTheEngineForATableOfSizes) {
  Mpfr mpfr;
  Tally sines{"engine sines"}, cosines{"engine cosines"};
  std::vector<double> angles, latitudes;
  engine_angles::CollectTable(&angles, &latitudes);
  for (double angle : angles) Check(angle, true, mpfr, sines);
  for (double phi : latitudes) {
    Check(phi, true, mpfr, sines);
    Check(phi, false, mpfr, cosines);
  }
  sines.Report();
  cosines.Report();
  EXPECT_EQ(sines.wrong + cosines.wrong, 0);
}

TEST(RoundedTrig, AMillionRandomAnglesOfEachInTheEnginesRange) {
  Mpfr mpfr;
  std::mt19937_64 random(20261222);
  std::uniform_real_distribution<double> angle(-kHalfPi, kHalfPi);
  Tally sines{"random sines"}, cosines{"random cosines"};
  for (int i = 0; i < 1000000; ++i) {
    Check(angle(random), true, mpfr, sines);
    Check(angle(random), false, mpfr, cosines);
  }
  sines.Report();
  cosines.Report();
  EXPECT_EQ(sines.wrong + cosines.wrong, 0);
}

// Arguments of every magnitude, from below 2^-26 (where the result is the
// argument or 1) to the largest double, through both paths; and the slow
// path alone, which must be right by itself.
TEST(RoundedTrig, ArgumentsOfEveryMagnitudeAndTheSlowPathAlone) {
  Mpfr mpfr;
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  std::uniform_int_distribution<int> exponent(-60, 1023);
  Tally all{"all magnitudes"};
  long slowWrong = 0;
  for (int i = 0; i < 40000; ++i) {
    const double x = std::ldexp(mantissa(random), exponent(random)) * (i & 1 ? -1 : 1);
    Check(x, true, mpfr, all);
    Check(x, false, mpfr, all);
    if (i % 4 == 0) {
      if (RoundedSinSlow(x) != mpfr.Sin(x) && slowWrong++ < 10) ADD_FAILURE() << "slow sin " << std::hexfloat << x;
      if (RoundedCosSlow(x) != mpfr.Cos(x) && slowWrong++ < 10) ADD_FAILURE() << "slow cos " << std::hexfloat << x;
    }
  }
  // Near multiples of pi/2, where the reduced angle is tiny.
  for (int k = 1; k < 200000; k += 37) {
    const double near = k * kHalfPi;
    for (double x : {near, std::nextafter(near, 0.0), std::nextafter(near, 1e300)}) {
      Check(x, true, mpfr, all);
      Check(x, false, mpfr, all);
    }
  }
  for (double x : {0x1p-1074, 0x1p-27, 0x1p-26, 0.5, 1.0, 1e22, 0x1.fffffffffffffp+1023}) {
    Check(x, true, mpfr, all);
    Check(x, false, mpfr, all);
  }
  EXPECT_EQ(all.wrong + slowWrong, 0);
  EXPECT_TRUE(std::isnan(RoundedSin(INFINITY)) && std::isnan(RoundedCos(-INFINITY)));
  EXPECT_TRUE(std::isnan(RoundedSin(NAN)) && std::isnan(RoundedCos(NAN)));
  EXPECT_TRUE(std::signbit(RoundedSin(-0.0)));
  EXPECT_EQ(RoundedCos(0.0), 1.0);
}

}  // namespace
