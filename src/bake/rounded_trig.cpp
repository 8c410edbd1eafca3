#include "bake/rounded_trig.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// Evaluation order matters to the bit in the double-double helpers below;
// the build keeps the compiler from contracting them into fused
// multiply-adds (-ffp-contract=off) and uses SSE arithmetic on 32-bit x86.

namespace {

// ---------------------------------------------------------------------------
// Double-double arithmetic: a value is hi + lo with |lo| <= ulp(hi) / 2.

struct DD {
  double hi, lo;
};

DD TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// Needs |a| >= |b| (or a == 0).
DD FastTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

void Split(double a, double& hi, double& lo) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  hi = c - (c - a);
  lo = a - hi;
}

DD TwoProduct(double a, double b) {
  const double p = a * b;
  double ah, al, bh, bl;
  Split(a, ah, al);
  Split(b, bh, bl);
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

DD Mul(DD a, DD b) {
  DD p = TwoProduct(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return FastTwoSum(p.hi, p.lo);
}

DD Add(DD a, DD b) {
  DD s = TwoSum(a.hi, b.hi);
  const DD t = TwoSum(a.lo, b.lo);
  s.lo += t.hi;
  s = FastTwoSum(s.hi, s.lo);
  s.lo += t.lo;
  return FastTwoSum(s.hi, s.lo);
}

DD Negate(DD a) { return {-a.hi, -a.lo}; }

// 1/n! as double-doubles (hi, lo), n = 0 ... 29.
constexpr DD kInverseFactorial[30] = {
    {0x1p+0, 0},
    {0x1p+0, 0},
    {0x1p-1, 0},
    {0x1.5555555555555p-3, 0x1.5555555555555p-57},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},
    {0x1.6c16c16c16c17p-10, -0x1.f49f49f49f49fp-65},
    {0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-73},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6cp-73},
    {0x1.27e4fb7789f5cp-22, 0x1.cbbc05b4fa99ap-76},
    {0x1.ae64567f544e4p-26, -0x1.c062e06d1f209p-80},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
    {0x1.93974a8c07c9dp-37, 0x1.05d6f8a2efd1fp-92},
    {0x1.ae7f3e733b81fp-41, 0x1.1d8656b0ee8cbp-97},
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},
    {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103},
    {0x1.6827863b97d97p-53, 0x1.eec01221a8b0bp-107},
    {0x1.2f49b46814157p-57, 0x1.2650f61dbdcb4p-112},
    {0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120},
    {0x1.71b8ef6dcf572p-66, -0x1.d043ae40c4647p-120},
    {0x1.0ce396db7f853p-70, -0x1.aebcdbd20331cp-124},
    {0x1.761b41316381ap-75, -0x1.3423c7d91404fp-130},
    {0x1.f2cf01972f578p-80, -0x1.9ada5fcc1ab14p-135},
    {0x1.3f3ccdd165fa9p-84, -0x1.58ddadf344487p-139},
    {0x1.88e85fc6a4e5ap-89, -0x1.71c37ebd1654p-143},
    {0x1.d1ab1c2dccea3p-94, 0x1.054d0c78aea14p-149},
    {0x1.0a18a2635085dp-98, 0x1.b9e2e28e1aa54p-153},
    {0x1.259f98b4358adp-103, 0x1.eaf8c39dd9bc5p-157},
};

// (-1)^n / m! for the series, m = 2n + 1 (sine) or 2n (cosine).
DD SeriesCoefficient(int m, int n) {
  return (n & 1) ? Negate(kInverseFactorial[m]) : kInverseFactorial[m];
}

double TailCoefficient(int m, int n) { return SeriesCoefficient(m, n).hi; }

// sin(r) for |r| <= 0.8: r (1 + z Q(z)), z = r^2. The terms from r^17 on
// are below 2^-54 of the result and are summed in plain doubles; the
// series is cut after r^27 (the next term is below 2^-112 of the result).
DD SinSeries(DD r) {
  const DD z = Mul(r, r);
  double tail = TailCoefficient(27, 13);
  for (int n = 12; n >= 8; --n) tail = tail * z.hi + TailCoefficient(2 * n + 1, n);
  DD q{tail, 0};
  for (int n = 7; n >= 1; --n) q = Add(Mul(q, z), SeriesCoefficient(2 * n + 1, n));
  return Add(r, Mul(r, Mul(z, q)));
}

// cos(r) for |r| <= 0.8: 1 + z R(z); plain doubles from r^18 on, cut after
// r^28.
DD CosSeries(DD r) {
  const DD z = Mul(r, r);
  double tail = TailCoefficient(28, 14);
  for (int n = 13; n >= 9; --n) tail = tail * z.hi + TailCoefficient(2 * n, n);
  DD q{tail, 0};
  for (int n = 8; n >= 1; --n) q = Add(Mul(q, z), SeriesCoefficient(2 * n, n));
  return Add(DD{1.0, 0}, Mul(z, q));
}

// The fast path's results are within 2^-100 of the exact value (relative);
// the test allows for 2^-80, and where the rounding of the whole interval
// is not one double, the slow path decides.
bool RoundingIsDecided(DD value, double* rounded) {
  const double error = std::fabs(value.hi) * 0x1p-80;
  const double low = value.hi + (value.lo - error);
  const double high = value.hi + (value.lo + error);
  if (low != high) return false;
  *rounded = low;
  return true;
}

// pi/2 in pieces: three of at most 33 significant bits, so that k times
// each is exact for k < 2^20, and the next 53 bits.
constexpr double kPiOver2Part1 = 0x1.921fb544p+0;
constexpr double kPiOver2Part2 = 0x1.0b4611a6p-34;
constexpr double kPiOver2Part3 = 0x1.3198a2ep-69;
constexpr double kPiOver2Part4 = 0x1.b839a252049c1p-104;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kPiOver4Below = 0x1.921fb54442d18p-1;  // the double just below pi/4
constexpr double kFastLimit = 0x1p19;

// a = k pi/2 + r, for 0 <= a < kFastLimit, r as a double-double with
// |r| <= pi/4 (a hair more where k was rounded up). False when r is so
// close to zero that the fixed pieces of pi/2 do not give it to 2^-100.
bool ReduceFast(double a, DD* r, int* quadrant) {
  if (a <= kPiOver4Below) {
    *r = {a, 0};
    *quadrant = 0;
    return true;
  }
  const int32_t k = static_cast<int32_t>(a * kTwoOverPi + 0.5);
  const double kd = k;
  // Exact: k * part1 has at most 53 bits, and a lies within a factor of two
  // of it, so the difference is exact.
  const double t = a - kd * kPiOver2Part1;
  DD s = TwoSum(t, -(kd * kPiOver2Part2));
  s = Add(s, DD{-(kd * kPiOver2Part3), 0});
  s = Add(s, Negate(TwoProduct(kd, kPiOver2Part4)));
  if (std::fabs(s.hi) < 0x1p-30) return false;
  *r = s;
  *quadrant = k & 3;
  return true;
}

// ---------------------------------------------------------------------------
// The slow path: fixed point with 32-bit limbs, limb 0 the integer part and
// ten limbs (320 bits) of fraction.

constexpr int kLimbs = 11;

struct Fixed {
  uint32_t limb[kLimbs] = {};
};

// 2/pi as 48 words of 32 bits after the binary point (1536 bits), enough to
// reduce any double.
constexpr uint32_t kTwoOverPiWords[48] = {
    0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561,
    0xB7246E3A, 0x424DD2E0, 0x06492EEA, 0x09D1921C, 0xFE1DEB1C, 0xB129A73E, 0xE88235F5, 0x2EBB4484,
    0xE99C7026, 0xB45F7E41, 0x3991D639, 0x835339F4, 0x9C845F8B, 0xBDF9283B, 0x1FF897FF, 0xDE05980F,
    0xEF2F118B, 0x5A0A6D1F, 0x6D367ECF, 0x27CB09B7, 0x4F463F66, 0x9E5FEA2D, 0x7527BAC7, 0xEBE5F17B,
    0x3D0739F7, 0x8A5292EA, 0x6BFB5FB1, 0x1F8D5D08, 0x56033046, 0xFC7B6BAB, 0xF0CFBC20, 0x9AF4361D,
    0xA9E39161, 0x5EE61B08, 0x6599855F, 0x14A06840, 0x8DFFD880, 0x4D732731, 0x06061556, 0xCA73A8C9,
};

// pi/2 = 1 + these ten words after the binary point (and more, cut off).
constexpr uint32_t kPiOver2Fraction[kLimbs - 1] = {0x921FB544, 0x42D18469, 0x898CC517, 0x01B839A2,
                                                   0x52049C11, 0x14CF98E8, 0x04177D4C, 0x76273644,
                                                   0xA29410F3, 0x1C6809BB};

Fixed One() {
  Fixed one;
  one.limb[0] = 1;
  return one;
}

bool IsZero(const Fixed& a) {
  for (uint32_t limb : a.limb) {
    if (limb) return false;
  }
  return true;
}

Fixed AddFixed(const Fixed& a, const Fixed& b) {
  Fixed out;
  uint64_t carry = 0;
  for (int i = kLimbs - 1; i >= 0; --i) {
    const uint64_t sum = uint64_t(a.limb[i]) + b.limb[i] + carry;
    out.limb[i] = uint32_t(sum);
    carry = sum >> 32;
  }
  return out;
}

// a - b for a >= b.
Fixed SubFixed(const Fixed& a, const Fixed& b) {
  Fixed out;
  int64_t borrow = 0;
  for (int i = kLimbs - 1; i >= 0; --i) {
    int64_t difference = int64_t(a.limb[i]) - b.limb[i] - borrow;
    borrow = difference < 0 ? 1 : 0;
    if (difference < 0) difference += int64_t(1) << 32;
    out.limb[i] = uint32_t(difference);
  }
  return out;
}

// The product, cut after the last limb (always rounding towards zero). The
// factors' integer parts are small, so the integer limb cannot overflow.
Fixed MulFixed(const Fixed& a, const Fixed& b) {
  uint32_t product[2 * kLimbs] = {};
  for (int i = kLimbs - 1; i >= 0; --i) {
    uint64_t carry = 0;
    for (int j = kLimbs - 1; j >= 0; --j) {
      const uint64_t cell = uint64_t(product[i + j]) + uint64_t(a.limb[i]) * b.limb[j] + carry;
      product[i + j] = uint32_t(cell);
      carry = cell >> 32;
    }
    if (i > 0) product[i - 1] = uint32_t(carry);
  }
  Fixed out;
  std::memcpy(out.limb, product, sizeof out.limb);
  return out;
}

Fixed DivFixed(const Fixed& a, uint32_t divisor) {
  Fixed out;
  uint64_t remainder = 0;
  for (int i = 0; i < kLimbs; ++i) {
    const uint64_t current = (remainder << 32) | a.limb[i];
    out.limb[i] = uint32_t(current / divisor);
    remainder = current % divisor;
  }
  return out;
}

Fixed SinFixed(const Fixed& r) {
  const Fixed z = MulFixed(r, r);
  Fixed term = r, sum = r;
  for (uint32_t n = 1;; ++n) {
    term = DivFixed(MulFixed(term, z), (2 * n) * (2 * n + 1));
    if (IsZero(term)) return sum;
    sum = (n & 1) ? SubFixed(sum, term) : AddFixed(sum, term);
  }
}

Fixed CosFixed(const Fixed& r) {
  const Fixed z = MulFixed(r, r);
  Fixed term = One(), sum = One();
  for (uint32_t n = 1;; ++n) {
    term = DivFixed(MulFixed(term, z), (2 * n - 1) * (2 * n));
    if (IsZero(term)) return sum;
    sum = (n & 1) ? SubFixed(sum, term) : AddFixed(sum, term);
  }
}

// Bit `index` of a, counted from the top of limb 0 (weight 2^31).
unsigned BitAt(const Fixed& a, int index) {
  if (index < 0 || index >= 32 * kLimbs) return 0;
  return (a.limb[index / 32] >> (31 - index % 32)) & 1u;
}

// The nearest double to a positive fixed-point value.
double ToDouble(const Fixed& a) {
  int lead = 0;
  while (lead < 32 * kLimbs && !BitAt(a, lead)) ++lead;
  if (lead == 32 * kLimbs) return 0.0;
  uint64_t mantissa = 0;
  for (int i = 0; i < 53; ++i) mantissa = (mantissa << 1) | BitAt(a, lead + i);
  const unsigned roundBit = BitAt(a, lead + 53);
  bool sticky = false;
  for (int i = lead + 54; i < 32 * kLimbs && !sticky; ++i) sticky = BitAt(a, i) != 0;
  if (roundBit && (sticky || (mantissa & 1))) ++mantissa;
  // The last mantissa bit has weight 2^(31 - (lead + 52)); exact scaling.
  return std::ldexp(static_cast<double>(mantissa), 31 - (lead + 52));
}

// a = q pi/2 + r with |r| <= pi/4, for any finite a > 0: the fraction of
// a * 2/pi is computed exactly enough from as many bits of 2/pi as the
// exponent of a needs (bits whose products are multiples of 4 are left out).
void ReduceSlow(double a, Fixed* r, int* quadrant, bool* negative) {
  uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  const int field = int((bits >> 52) & 0x7FF);
  uint64_t m = bits & ((uint64_t(1) << 52) - 1);
  int e;
  if (field == 0) {
    e = -1074;
  } else {
    m |= uint64_t(1) << 52;
    e = field - 1075;
  }
  // a = m 2^e. Word j of 2/pi has weight 2^(-32 (j + 1)); words with
  // e - 32 (j + 1) >= 2 contribute multiples of 4.
  constexpr int kFractionBits = 32 * (kLimbs - 1) + 64;
  const int first = e >= 34 ? (e - 2) / 32 : 0;
  int count = (e + kFractionBits + 31) / 32 - first;
  if (count < 1) count = 1;
  if (first + count > 48) count = 48 - first;

  // P = m * words, little-endian limbs.
  uint32_t product[48 + 2] = {};
  const uint32_t m0 = uint32_t(m), m1 = uint32_t(m >> 32);
  for (int i = 0; i < count; ++i) {
    const uint64_t word = kTwoOverPiWords[first + count - 1 - i];
    uint64_t cell = uint64_t(product[i]) + word * m0;
    product[i] = uint32_t(cell);
    uint64_t carry = cell >> 32;
    cell = uint64_t(product[i + 1]) + word * m1 + carry;
    product[i + 1] = uint32_t(cell);
    carry = cell >> 32;
    for (int k = i + 2; carry && k < count + 2; ++k) {
      cell = uint64_t(product[k]) + carry;
      product[k] = uint32_t(cell);
      carry = cell >> 32;
    }
  }
  const int productBits = 32 * (count + 2);
  auto productBit = [&](int index) -> unsigned {
    if (index < 0 || index >= productBits) return 0;
    return (product[index / 32] >> (index % 32)) & 1u;
  };
  // The value is P 2^shift; bit 0 of the integer part is bit -shift of P.
  const int point = 32 * (first + count) - e;
  int q = int(productBit(point) | productBit(point + 1) << 1);
  Fixed fraction;
  for (int i = 1; i < kLimbs; ++i) {
    uint32_t word = 0;
    for (int b = 31; b >= 0; --b) word = (word << 1) | productBit(point - 32 * i + b);
    fraction.limb[i] = word;
  }
  *negative = false;
  if (fraction.limb[1] & 0x80000000u) {  // fraction >= 1/2: the next quadrant, backwards
    fraction = SubFixed(One(), fraction);
    q = (q + 1) & 3;
    *negative = true;
  }
  Fixed piOver2;
  piOver2.limb[0] = 1;
  for (int i = 1; i < kLimbs; ++i) piOver2.limb[i] = kPiOver2Fraction[i - 1];
  *r = MulFixed(fraction, piOver2);
  *quadrant = q;
}

// sin(a) (wantSine) or cos(a) for finite a > 0, correctly rounded.
double SlowTrig(double a, bool wantSine) {
  Fixed r;
  int q;
  bool negative;
  ReduceSlow(a, &r, &q, &negative);
  // sin(q pi/2 + r) and cos(q pi/2 + r) from sin r and cos r.
  const int shifted = wantSine ? q : (q + 1) & 3;
  const bool useSine = (shifted & 1) == 0;
  double value = ToDouble(useSine ? SinFixed(r) : CosFixed(r));
  if (useSine && negative) value = -value;
  if (shifted >= 2) value = -value;
  return value;
}

double Magnitude(double x) { return x < 0 ? -x : x; }

}  // namespace

double RoundedSinSlow(double x) {
  if (x != x) return x + x;
  const double a = Magnitude(x);
  if (a > 0x1.fffffffffffffp+1023) return x - x;  // not-a-number
  // Below 2^-26, x^3 / 6 is less than half an ulp of x.
  if (a < 0x1p-26) return x;
  const double value = SlowTrig(a, true);
  return x < 0 ? -value : value;
}

double RoundedCosSlow(double x) {
  if (x != x) return x + x;
  const double a = Magnitude(x);
  if (a > 0x1.fffffffffffffp+1023) return x - x;
  // Below 2^-27, 1 - x^2 / 2 rounds to 1.
  if (a < 0x1p-27) return 1.0;
  return SlowTrig(a, false);
}

double RoundedSin(double x) {
  const double a = Magnitude(x);
  if (a < 0x1p-26) return x;  // also keeps the sign of zero
  if (!(a < kFastLimit)) return RoundedSinSlow(x);
  DD r;
  int q;
  if (!ReduceFast(a, &r, &q)) return RoundedSinSlow(x);
  DD value = (q & 1) ? CosSeries(r) : SinSeries(r);
  if (q >= 2) value = Negate(value);
  if (x < 0) value = Negate(value);
  double rounded;
  return RoundingIsDecided(value, &rounded) ? rounded : RoundedSinSlow(x);
}

double RoundedCos(double x) {
  const double a = Magnitude(x);
  if (a < 0x1p-27) return 1.0;
  if (!(a < kFastLimit)) return RoundedCosSlow(x);
  DD r;
  int q;
  if (!ReduceFast(a, &r, &q)) return RoundedCosSlow(x);
  DD value = (q & 1) ? SinSeries(r) : CosSeries(r);
  if (q == 1 || q == 2) value = Negate(value);
  double rounded;
  return RoundingIsDecided(value, &rounded) ? rounded : RoundedCosSlow(x);
}
