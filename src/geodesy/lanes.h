#pragma once
// Several points' estimates at once (geodesy/estimates.h): each step of one point is a long
// chain of operations, each waiting for the one before; points taken in the same instructions
// keep the processor busy while one of them waits. DoubleLanes<N> is N 64-bit lanes with the
// operations of a double, lane by lane. Its comparisons hold only when they hold in every lane,
// so a branch the lanes would take apart has to be caught before it (estimates.cpp gives the
// group up there, and each point goes on alone).
#include <cmath>
#include <functional>

#include "geodesy/small_angles.h"

namespace kestrome {

// How many points the batch writers estimate at once.
inline constexpr int kEstimateLanes = 4;

template <int N>
struct DoubleLanes {
    double lane[N];
    DoubleLanes() = default;
    DoubleLanes(double each) {  // NOLINT: a constant in every lane
        for (double& v : lane) v = each;
    }
};
using EstimateLanes = DoubleLanes<kEstimateLanes>;

template <int N, class F>
DoubleLanes<N> EachLane(DoubleLanes<N> a, F f) {
    DoubleLanes<N> r;
    for (int i = 0; i < N; ++i) r.lane[i] = f(a.lane[i]);
    return r;
}
template <int N, class F>
DoubleLanes<N> EachLane(DoubleLanes<N> a, DoubleLanes<N> b, F f) {
    DoubleLanes<N> r;
    for (int i = 0; i < N; ++i) r.lane[i] = f(a.lane[i], b.lane[i]);
    return r;
}
template <int N, class F>
bool EveryLane(DoubleLanes<N> a, DoubleLanes<N> b, F f) {
    bool all = true;
    for (int i = 0; i < N; ++i) all = all && f(a.lane[i], b.lane[i]);
    return all;
}

// Operators for lanes, and for lanes and a double (the double taken in every lane).

#define KESTROME_LANE_OPERATOR(op, function)                         \
    template <int N>                                                 \
    DoubleLanes<N> operator op(DoubleLanes<N> a, DoubleLanes<N> b) { \
        return EachLane(a, b, function());                           \
    }                                                                \
    template <int N>                                                 \
    DoubleLanes<N> operator op(DoubleLanes<N> a, double b) {         \
        return a op DoubleLanes<N>(b);                               \
    }                                                                \
    template <int N>                                                 \
    DoubleLanes<N> operator op(double a, DoubleLanes<N> b) {         \
        return DoubleLanes<N>(a) op b;                               \
    }
KESTROME_LANE_OPERATOR(+, std::plus<>)
KESTROME_LANE_OPERATOR(-, std::minus<>)
KESTROME_LANE_OPERATOR(*, std::multiplies<>)
KESTROME_LANE_OPERATOR(/, std::divides<>)
#undef KESTROME_LANE_OPERATOR
#define KESTROME_LANE_COMPARISON(op, function)             \
    template <int N>                                       \
    bool operator op(DoubleLanes<N> a, DoubleLanes<N> b) { \
        return EveryLane(a, b, function());                \
    }                                                      \
    template <int N>                                       \
    bool operator op(DoubleLanes<N> a, double b) {         \
        return a op DoubleLanes<N>(b);                     \
    }
KESTROME_LANE_COMPARISON(<, std::less<>)
KESTROME_LANE_COMPARISON(>, std::greater<>)
KESTROME_LANE_COMPARISON(<=, std::less_equal<>)
KESTROME_LANE_COMPARISON(>=, std::greater_equal<>)
KESTROME_LANE_COMPARISON(==, std::equal_to<>)
#undef KESTROME_LANE_COMPARISON
template <int N>
DoubleLanes<N> operator-(DoubleLanes<N> a) {
    return EachLane(a, std::negate<>());
}

// The elementary functions, lane by lane: the library's for each.
template <int N>
DoubleLanes<N> Sqrt(DoubleLanes<N> a) {
    return EachLane(a, [](double x) { return std::sqrt(x); });
}
template <int N>
DoubleLanes<N> Abs(DoubleLanes<N> a) {
    return EachLane(a, [](double x) { return std::fabs(x); });
}
template <int N>
DoubleLanes<N> ArcTan(DoubleLanes<N> a) {
    return EachLane(a, [](double x) { return std::atan(x); });
}
template <int N>
DoubleLanes<N> SinOfArcTan(DoubleLanes<N> /*angle*/, DoubleLanes<N> tangent) {
    return tangent / Sqrt(1.0 + tangent * tangent);
}
template <int N>
DoubleLanes<N> ValueOf(DoubleLanes<N> a) {
    return a;
}
template <int N>
BasicSineCosine<DoubleLanes<N>> SineCosineOf(DoubleLanes<N> a) {
    BasicSineCosine<DoubleLanes<N>> r;
    for (int i = 0; i < N; ++i) {
        const SineCosine each = SineCosineOf(a.lane[i]);
        r.sin.lane[i] = each.sin;
        r.cos.lane[i] = each.cos;
    }
    return r;
}
template <int N>
BasicSineCosine<DoubleLanes<N>> SinCosOf(DoubleLanes<N> a) {
    return SineCosineOf(a);
}
// Lane by lane as for one point, so that each lane's value is the one it has alone.
template <int N>
BasicSineCosine<DoubleLanes<N>> TurnedOrOwn(BasicSineCosine<DoubleLanes<N>> reference,
                                            DoubleLanes<N> turn, DoubleLanes<N> angle) {
    BasicSineCosine<DoubleLanes<N>> r = TurnedBy(reference, turn);
    for (int i = 0; i < N; ++i) {
        if (std::fabs(turn.lane[i]) <= kSmallAngleLimit) continue;
        const SineCosine own = SineCosineOf(angle.lane[i]);
        r.sin.lane[i] = own.sin;
        r.cos.lane[i] = own.cos;
    }
    return r;
}

}  // namespace kestrome
