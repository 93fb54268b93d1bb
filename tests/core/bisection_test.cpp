// Bisection passes taken in one step must end exactly where the pass loop ends.
#include "geodesy/bisection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace kestrome {
namespace {

// How many passes moved an end of the interval, and where the ends then lie.
struct Passes {
    int count;
    double lower, upper;
};

Passes PassLoop(double below, double above, int maxPasses, double lo, double up) {
    int count = 0;
    for (; count < maxPasses; ++count) {
        const double mid = (lo + up) * 0.5;
        if (mid >= below && mid <= above) break;
        (mid > above ? up : lo) = mid;
    }
    return {count, lo, up};
}

// The ends are compared exactly, not within a tolerance, as one step must land on the loop's own
// values.
void ExpectSamePasses(double below, double above, double lo, double up) {
    Extended lower = lo, upper = up;
    const int count = BisectTowardRange(below, above, 46, lower, upper);
    const Passes loop = PassLoop(below, above, 46, lo, up);
    EXPECT_EQ(count, loop.count) << below << " " << above;
    EXPECT_EQ(lower, loop.lower) << below << " " << above;
    EXPECT_EQ(upper, loop.upper) << below << " " << above;
}

TEST(BisectionTest, OneStepEndsWhereThePassLoopEnds) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // A fixed seed, so a failing range comes back on the next run.
    std::mt19937_64 random(46);
    std::uniform_real_distribution<double> unit(0, 1);
    for (auto [lo, up] : {std::pair{21.0, 26.0}, std::pair{-90.0, 90.0}}) {
        // The interval's width after 46 halvings, which is the spacing of the points its midpoints
        // can fall on.
        const double step = (up - lo) / std::ldexp(1.0, 46);
        for (int i = 0; i < 20000; ++i) {
            // Centres reach 1 beyond either end, so some ranges lie outside the interval.
            const double centre = lo - 1 + (up - lo + 2) * unit(random);
            // Ranges from wider than the interval down to within one grid cell.
            const double width = std::ldexp(unit(random), -int(52 * unit(random)) + 3);
            ExpectSamePasses(centre - width, centre + width, lo, up);
            // Range ends on grid points and on the points next to them.
            const double g = lo + std::floor((centre - lo) / step) * step;
            // With 0 cells the range is the single point g.
            const int cells = int(4 * unit(random));
            ExpectSamePasses(g, g + cells * step, lo, up);
            ExpectSamePasses(std::nextafter(g, -kInfinity), g, lo, up);
            ExpectSamePasses(g, std::nextafter(g, kInfinity), lo, up);
            // Strictly between two grid points no midpoint fits, so all 46 passes are used.
            ExpectSamePasses(std::nextafter(g, kInfinity), std::nextafter(g + step, -kInfinity), lo,
                             up);
        }
        // Limits of the count: the middle of the interval is met at once, giving 0, and lo + step
        // only by the 46th midpoint, giving 45.
        for (auto [below, above] :
             {std::pair{kInfinity, kInfinity}, std::pair{-kInfinity, -kInfinity},
              std::pair{-kInfinity, kInfinity}, std::pair{lo, lo}, std::pair{up, up},
              std::pair{lo, up}, std::pair{up + 1, up + 2}, std::pair{lo - 2, lo - 1},
              std::pair{(lo + up) / 2, (lo + up) / 2}, std::pair{lo + step, lo + step},
              std::pair{up - step, up - step}})
            ExpectSamePasses(below, above, lo, up);
    }
}

}  // namespace
}  // namespace kestrome
