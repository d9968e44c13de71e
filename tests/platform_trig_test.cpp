// sin_deg and cos_deg give the correctly rounded result, which every machine computes alike (the
// WebAssembly build replays the desktop's games bit for bit) and which the desktop's C library gives
// on all but a few angles in ten thousand.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/platform.h"

namespace {

// Angles (float values, as the game's fields hold them) whose sine or cosine lies so near the middle
// between two doubles that a result good to 1 ulp may round either way; the expected values are the
// exact results rounded to the nearest double, worked out at 300 bits.
struct hard_case {
    float degrees;
    bool cosine;
    double expected;
};
constexpr hard_case hard_cases[] = {
    {-704.21630859375f, false, 0x1.1688d5414d959p-2},
    {-156.867919921875f, false, -0x1.9247cfdc8cab7p-2},
    {-23.391952514648438f, false, -0x1.968c24f620a73p-2},
    {-13.072898864746094f, false, -0x1.cf3d02c0dcd1bp-3},
    {-3.5353527069091797f, false, -0x1.f9279daafa88dp-5},
    {1.0036892890930176f, false, 0x1.1efebaa5d239bp-6},
    {1.0186891555786133f, false, 0x1.23489d5200377p-6},
    {-693.84033203125f, true, 0x1.cb8e27cc83689p-1},
    {-306.31982421875f, true, 0x1.2f40e565dfd6bp-1},
    {-128.1966552734375f, true, -0x1.3c9a0316160c9p-1},
    {-79.48992919921875f, true, 0x1.7592820b015d9p-3},
    {-5.565898895263672f, true, 0x1.fd960903172e5p-1},
};

TEST(system_trig, angles_near_a_rounding_midpoint_round_correctly) {
    for (const hard_case &c : hard_cases) {
        SCOPED_TRACE(c.degrees);
        EXPECT_EQ(c.cosine ? cos_deg(c.degrees) : sin_deg(c.degrees), c.expected);
        // Sine is odd and cosine even, to the bit.
        EXPECT_EQ(c.cosine ? cos_deg(-c.degrees) : -sin_deg(-c.degrees), c.expected);
    }
}

// Over a sweep of the game's angles the results stay within half an ulp of a long-double reference
// wherever that reference is clear of the midpoint, which is what rounding correctly means there.
TEST(system_trig, a_sweep_of_angles_rounds_to_nearest) {
#if defined(_WIN32)
    GTEST_SKIP() << "MinGW's long-double sine reduces angles with the x87's short pi: no reference near "
                    "multiples of pi (the replays hold the results to the other systems' bit for bit)";
#endif
    int checked = 0;
    for (float f = -720.0f; f <= 720.0f; f += 0.011f) {
        const double d = f;
        const long double x = static_cast<long double>(d * (std::numbers::pi / 180.0));
        for (const bool cosine : {false, true}) {
            const long double exact = cosine ? cosl(x) : sinl(x);
            const double got = cosine ? cos_deg(d) : sin_deg(d);
            const long double ulp = std::nextafter(std::fabs(got), 2.0) - std::fabs(got);
            const long double error = std::fabs(static_cast<long double>(got) - exact) / ulp;
            if (std::fabs(error - 0.5L) < 1e-3L || std::fabs(d / 90.0 - std::round(d / 90.0)) == 0) continue;
            ++checked;
            ASSERT_LT(error, 0.5L) << f << (cosine ? " cos" : " sin");
        }
    }
    EXPECT_GT(checked, 250000);
}

}  // namespace
