// The engine's own extended sine and cosine against a 113-bit reference: within one unit in
// the last place over the angles a conversion meets (latitudes and longitudes in radians and
// their multiples up to eight), beyond them, and next to the multiples of pi/2 where the
// reduction is hardest.
#include <gtest/gtest.h>
#include <quadmath.h>

#include <cmath>
#include <random>

#include "geodesy/arithmetic.h"

namespace kestrome {
namespace {

// |result - truth| in units of the last place of the extended value nearest the truth.
double UlpError(Extended result, __float128 truth) {
    Extended nearest = static_cast<Extended>(truth);
    if (nearest == 0) return result == 0 ? 0 : INFINITY;
    int exponent;
    frexpl(nearest, &exponent);
    __float128 ulp = ldexpq(1, exponent - 64);
    return static_cast<double>(fabsq((static_cast<__float128>(result) - truth) / ulp));
}

struct ArgumentRange {
    const char* name;
    double lowest, highest;
};
void PrintTo(const ArgumentRange& r, std::ostream* os) { *os << r.name; }

class SineCosine : public ::testing::TestWithParam<ArgumentRange> {};

TEST_P(SineCosine, WithinOneUnitInTheLastPlace) {
    const ArgumentRange& range = GetParam();
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> argument(range.lowest, range.highest);
    double worstSine = 0, worstCosine = 0;
    for (int i = 0; i < 60000; ++i) {
        double x = argument(random);
        worstSine = std::max(worstSine, UlpError(ExtendedSine(x), sinq(x)));
        worstCosine = std::max(worstCosine, UlpError(ExtendedCosine(x), cosq(x)));
        // Both from one reduction: the same bits as the two separate functions.
        const SineAndCosine both = SinCos(Ext(x));
        ASSERT_EQ(both.sin.v, Sin(Ext(x)).v) << x;
        ASSERT_EQ(both.cos.v, Cos(Ext(x)).v) << x;
    }
    EXPECT_LE(worstSine, 1.0);
    EXPECT_LE(worstCosine, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Engine, SineCosine,
                         ::testing::Values(ArgumentRange{"Taiwan", 0.3, 0.5},
                                           ArgumentRange{"LatitudeTimesEight", -12.6, 12.6},
                                           ArgumentRange{"Longitudes", -6.3, 6.3},
                                           ArgumentRange{"Tiny", -1e-6, 1e-6},
                                           ArgumentRange{"Wide", -40000, 40000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SineCosineTest, NextToMultiplesOfHalfPi) {
    double worst = 0;
    for (int k = -300; k <= 300; ++k) {
        double x = k * M_PI / 2;
        for (int step = 0; step < 8; ++step) {
            for (double y : {x, -x}) {
                worst = std::max(worst, UlpError(ExtendedSine(y), sinq(y)));
                worst = std::max(worst, UlpError(ExtendedCosine(y), cosq(y)));
            }
            x = std::nextafter(x, step % 2 ? -1e9 : 1e9);
        }
    }
    EXPECT_LE(worst, 1.0);
    EXPECT_EQ(ExtendedSine(0), 0);
    EXPECT_EQ(ExtendedCosine(0), 1);
}

// A watched run without checks must give way to the checked run whenever a fault was flagged,
// also when the fault leaves no trace in the fast run's result (1 / overflow = 0).
template <class E>
Extended ReciprocalOfSquare(Extended x) {
    const E square = E(x) * E(x);
    return (E(1) / square).v;
}
int checkedRuns = 0;
Extended CheckedReciprocalOfSquare(Extended x) {
    ++checkedRuns;
    return ReciprocalOfSquare<Ext>(x);
}
[[gnu::noipa]] Extended FastReciprocalOfSquare(Extended x) {
    return ReciprocalOfSquare<UncheckedExt>(x);
}
using WatchedReciprocal = Watched<FastReciprocalOfSquare, CheckedReciprocalOfSquare>;

TEST(WatchedRunTest, FlaggedFaultsAreRaisedByTheCheckedRun) {
    checkedRuns = 0;
    EXPECT_EQ(WatchedReciprocal::Run(4), 0.0625L);
    EXPECT_EQ(WatchedReciprocal::Run(0.5L), 4);
    EXPECT_EQ(checkedRuns, 0);
    struct Case {
        Extended x;
        FloatFault fault;
    };
    for (const Case& c :
         {Case{1e3000L, FloatFault::Overflow}, Case{0, FloatFault::DivisionByZero}}) {
        try {
            WatchedReciprocal::Run(c.x);
            ADD_FAILURE() << "no fault for " << double(c.x);
        } catch (const FloatingPointError& e) {
            EXPECT_EQ(e.fault(), c.fault);
        }
    }
    EXPECT_EQ(checkedRuns, 2);
    // A flag left raised by other code costs one checked run, and is cleared by it.
    checkedRuns = 0;
    volatile Extended huge = 1e4000L;
    volatile double narrowed = static_cast<double>(huge);  // raises the overflow flag
    (void)narrowed;
    EXPECT_EQ(WatchedReciprocal::Run(2), 0.25L);
    EXPECT_EQ(WatchedReciprocal::Run(2), 0.25L);
    EXPECT_EQ(checkedRuns, 1);
}

}  // namespace
}  // namespace kestrome
