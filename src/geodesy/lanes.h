#pragma once
// Two points' estimates at once (geodesy/estimates.h): each step of one point is a long chain
// of operations, each waiting for the one before; two points taken in the same instructions keep
// the processor busy while one of them waits. A DoublePair is two 64-bit lanes with the
// operations of a double, lane by lane. Its comparisons hold only when they hold in both lanes,
// so a branch the two lanes would take apart has to be caught before it (estimates.cpp gives the
// pair up there, and each point goes on alone).
#include <cmath>
#include <functional>

#include "geodesy/small_angles.h"

namespace kestrome {

struct DoublePair {
    double lane[2];
    DoublePair() = default;
    DoublePair(double both) : lane{both, both} {}  // NOLINT: a constant in both lanes
    DoublePair(double first, double second) : lane{first, second} {}
};

template <class F>
DoublePair EachLane(DoublePair a, F f) {
    return {f(a.lane[0]), f(a.lane[1])};
}
template <class F>
DoublePair EachLane(DoublePair a, DoublePair b, F f) {
    return {f(a.lane[0], b.lane[0]), f(a.lane[1], b.lane[1])};
}

inline DoublePair operator+(DoublePair a, DoublePair b) {
    return EachLane(a, b, [](double x, double y) { return x + y; });
}
inline DoublePair operator-(DoublePair a, DoublePair b) {
    return EachLane(a, b, [](double x, double y) { return x - y; });
}
inline DoublePair operator*(DoublePair a, DoublePair b) {
    return EachLane(a, b, [](double x, double y) { return x * y; });
}
inline DoublePair operator/(DoublePair a, DoublePair b) {
    return EachLane(a, b, [](double x, double y) { return x / y; });
}
inline DoublePair operator-(DoublePair a) {
    return EachLane(a, [](double x) { return -x; });
}
template <class F>
bool BothLanes(DoublePair a, DoublePair b, F f) {
    return f(a.lane[0], b.lane[0]) && f(a.lane[1], b.lane[1]);
}
inline bool operator<(DoublePair a, DoublePair b) { return BothLanes(a, b, std::less<>()); }
inline bool operator>(DoublePair a, DoublePair b) { return BothLanes(a, b, std::greater<>()); }
inline bool operator<=(DoublePair a, DoublePair b) { return BothLanes(a, b, std::less_equal<>()); }
inline bool operator>=(DoublePair a, DoublePair b) {
    return BothLanes(a, b, std::greater_equal<>());
}
inline bool operator==(DoublePair a, DoublePair b) { return BothLanes(a, b, std::equal_to<>()); }

// The elementary functions, lane by lane: the library's for each.
inline DoublePair Sqrt(DoublePair a) {
    return EachLane(a, [](double x) { return std::sqrt(x); });
}
inline DoublePair Abs(DoublePair a) {
    return EachLane(a, [](double x) { return std::fabs(x); });
}
inline DoublePair ArcTan(DoublePair a) {
    return EachLane(a, [](double x) { return std::atan(x); });
}
inline DoublePair SinOfArcTan(DoublePair /*angle*/, DoublePair tangent) {
    return tangent / Sqrt(1 + tangent * tangent);
}
inline DoublePair ValueOf(DoublePair a) { return a; }
inline BasicSineCosine<DoublePair> SineCosineOf(DoublePair a) {
    const SineCosine first = SineCosineOf(a.lane[0]), second = SineCosineOf(a.lane[1]);
    return {{first.sin, second.sin}, {first.cos, second.cos}};
}
inline BasicSineCosine<DoublePair> SinCosOf(DoublePair a) { return SineCosineOf(a); }

}  // namespace kestrome
