// The random number generator and the trigonometry in degrees. One generator, the same sequence for
// the same seed on every machine; one sine and cosine of our own, the same bits on every machine.
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/core/core.h"

namespace {

// splitmix64: small, fast, and fully determined by its 64-bit state.
struct generator {
    std::uint64_t state = 0x853c49e6748fea9bULL;

    std::uint64_t next() {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
};

generator rng;
std::optional<std::int32_t> forced_seed;

// --- sine and cosine in double-double arithmetic (a value is hi + lo, about 106 bits), so that the
// rounded result is the correctly rounded one: the same on every machine, and the one glibc gives.

struct dd {
    double hi = 0, lo = 0;
};

dd two_sum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

dd quick_two_sum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// a = hi + lo with each half fitting 26 bits, so that products of halves are exact.
dd split(double a) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    const double hi = c - (c - a);
    return {hi, a - hi};
}

dd two_prod(double a, double b) {
    const double p = a * b;
    const dd x = split(a), y = split(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

dd add(dd a, dd b) {
    dd s = two_sum(a.hi, b.hi);
    const dd t = two_sum(a.lo, b.lo);
    s.lo += t.hi;
    s = quick_two_sum(s.hi, s.lo);
    s.lo += t.lo;
    return quick_two_sum(s.hi, s.lo);
}

dd mul(dd a, dd b) {
    dd p = two_prod(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return quick_two_sum(p.hi, p.lo);
}

dd div(dd a, double b) {
    const double q1 = a.hi / b;
    const dd p = two_prod(q1, b);
    const dd r = two_sum(a.hi, -p.hi);
    const double q2 = (r.hi + (r.lo - p.lo + a.lo)) / b;
    return quick_two_sum(q1, q2);
}

// pi/2 in four parts; the first three have 33 significant bits, so k times each is exact for |k| < 2^20.
constexpr double pio2_1 = 0x1.921fb544p+0;
constexpr double pio2_2 = 0x1.0b4611a6p-34;
constexpr double pio2_3 = 0x1.3198a2ep-69;
constexpr double pio2_4 = 0x1.b839a252049c1p-104;
constexpr double max_reduced = 1.0e6;  // |x| below this keeps |k| < 2^20

// sin and cos of |r| <= pi/4 + a little, by their Taylor series in Horner form: 14 terms leave an
// error near 2^-106. The factors between terms, -1 / ((2k)(2k + 1)) for the sine and -1 / ((2k - 1)(2k))
// for the cosine, are kept in double-double.
struct series_factors {
    dd sine[15], cosine[15];
};

const series_factors &factors() {
    static const series_factors f = [] {
        series_factors s;
        for (int k = 1; k <= 14; ++k) {
            s.sine[k] = div({1, 0}, -static_cast<double>((2 * k) * (2 * k + 1)));
            s.cosine[k] = div({1, 0}, -static_cast<double>((2 * k - 1) * (2 * k)));
        }
        return s;
    }();
    return f;
}

// 1 + x, for |x| < 1.
dd one_plus(dd x) {
    dd s = two_sum(1.0, x.hi);
    s.lo += x.lo;
    return quick_two_sum(s.hi, s.lo);
}

// 1 + r2 f[1] (1 + r2 f[2] (1 + ... (1 + r2 f[14]))), from the innermost term out. The terms past the
// ninth weigh less than 2^-63 in the sum, so plain doubles carry them.
dd series(dd r2, const dd *f) {
    double tail = 1;
    for (int k = 14; k >= 10; --k) tail = 1 + r2.hi * tail * f[k].hi;
    dd s{tail, 0};
    for (int k = 9; k >= 1; --k) s = one_plus(mul(mul(r2, s), f[k]));
    return s;
}

dd sin_reduced(dd r) { return mul(r, series(mul(r, r), factors().sine)); }
dd cos_reduced(dd r) { return series(mul(r, r), factors().cosine); }

// sin (cosine false) or cos (cosine true) of x radians, correctly rounded for |x| < max_reduced.
double sin_or_cos(double x, bool cosine) {
    if (!(std::fabs(x) < max_reduced)) return cosine ? std::cos(x) : std::sin(x);  // never met in play
    const double k = std::nearbyint(x * (2.0 / M_PI));
    // x - k * pi/2: the first step is exact (x and k * pio2_1 are within a factor of two), the rest in
    // double-double.
    dd r{x - k * pio2_1, 0};
    r = add(r, {-k * pio2_2, 0});
    r = add(r, {-k * pio2_3, 0});
    r = add(r, {-k * pio2_4, 0});
    const int quadrant = (static_cast<int>(std::fmod(k, 4.0)) + 4 + (cosine ? 1 : 0)) % 4;
    dd v = (quadrant % 2 == 0) ? sin_reduced(r) : cos_reduced(r);
    if (quadrant >= 2) v = {-v.hi, -v.lo};
    return v.hi + v.lo;
}

// sin of a whole number of quarter turns is exact, so motion along the axes stays on them.
bool exact_quarter(double degrees, int &quarter) {
    const double q = degrees / 90.0;
    if (q != std::floor(q) || std::fabs(q) > 1e9) return false;
    quarter = static_cast<int>(std::fmod(q, 4.0));
    if (quarter < 0) quarter += 4;
    return true;
}

}  // namespace

namespace platform {
void force_seed(std::optional<std::int32_t> seed) { forced_seed = seed; }
std::uint64_t rnd_state() { return rng.state; }
void restore_rnd_state(std::uint64_t state) { rng.state = state; }
}  // namespace platform

void seed_rnd(std::int32_t seed) {
    if (forced_seed) seed = *forced_seed;
    rng.state = static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed));
}

float rnd(float low, float high) {
    if (high < low) std::swap(low, high);
    // 24 random bits: every value is exact in a float and below 1.
    const double u = static_cast<double>(rng.next() >> 40) * (1.0 / 16777216.0);
    const auto r = static_cast<float>(static_cast<double>(low) + (static_cast<double>(high) - low) * u);
    if (r >= high && high > low) return std::nextafter(high, low);
    return r;
}

double sin_deg(double degrees) {
    static constexpr double table[4] = {0.0, 1.0, 0.0, -1.0};
    int quarter = 0;
    if (exact_quarter(degrees, quarter)) return table[quarter];
    return sin_or_cos(degrees * (M_PI / 180.0), false);
}

double cos_deg(double degrees) {
    static constexpr double table[4] = {1.0, 0.0, -1.0, 0.0};
    int quarter = 0;
    if (exact_quarter(degrees, quarter)) return table[quarter];
    return sin_or_cos(degrees * (M_PI / 180.0), true);
}
