#include "geodesy/bisection.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace kestrome {

namespace {

// The points lower + i * step, i = 0 .. count, of the finest passes' grid.
struct Grid {
    double lower;
    double step;
    double inverseStep;  // only for a first guess of an index, corrected below
    int64_t count;
    double At(int64_t i) const { return lower + static_cast<double>(i) * step; }
    int64_t Guess(double x) const {
        const double estimate = (x - lower) * inverseStep;
        return !(estimate > 0) ? 0 : estimate > count ? count + 1 : static_cast<int64_t>(estimate);
    }
    // First index whose point is at or beyond x (count + 1 when none is).
    int64_t FirstAtOrAbove(double x) const {
        int64_t i = Guess(x);
        while (i > 0 && At(i - 1) >= x) --i;
        while (i <= count && At(i) < x) ++i;
        return i;
    }
    // Last index whose point is at or below x (-1 when none is).
    int64_t LastAtOrBelow(double x) const {
        int64_t i = Guess(x) - 1;
        if (i > count) i = count;
        while (i < count && At(i + 1) <= x) ++i;
        while (i >= 0 && At(i) > x) --i;
        return i;
    }
};

}  // namespace

// The midpoint of pass p is an odd multiple of 2^(maxPasses - 1 - p) on the grid. While the
// midpoints miss the range, each pass keeps the half holding all the grid points within it, so
// the first midpoint within the range is the one among those points with the most trailing
// zero bits; with none of them a midpoint, every pass is made and the last interval is the
// grid cell where the range lies.
int BisectTowardRange(double below, double above, int maxPasses, Extended& lower, Extended& upper) {
    const double lo = static_cast<double>(lower), up = static_cast<double>(upper);
    const int64_t count = int64_t(1) << maxPasses;
    const double width = up - lo;  // exact for the searches' bounds
    const Grid grid{lo, width * std::ldexp(1.0, -maxPasses), count / width, count};
    const int64_t first = grid.FirstAtOrAbove(below), last = grid.LastAtOrBelow(above);
    const int64_t x = first < 1 ? 1 : first, y = last > count - 1 ? count - 1 : last;
    if (x <= y) {
        const int highBit = std::bit_width(static_cast<uint64_t>((x - 1) ^ y)) - 1;
        const int64_t mid = y & ~((int64_t(1) << highBit) - 1);
        const int64_t half = int64_t(1) << highBit;  // the midpoint's trailing zeros: highBit
        lower = grid.At(mid - half);
        upper = grid.At(mid + half);
        return maxPasses - 1 - highBit;
    }
    int64_t cell = first - 1;
    cell = cell < 0 ? 0 : cell > count - 1 ? count - 1 : cell;
    lower = grid.At(cell);
    upper = grid.At(cell + 1);
    return maxPasses;
}

}  // namespace kestrome
