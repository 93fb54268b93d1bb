/*
 * Converts between longitude and latitude and UTM on WGS84, and between geodetic and geocentric
 * coordinates on an ellipsoid the caller passes in. UtmForward and UtmInverse share one set of
 * series coefficients, built on first use and only read afterwards, and both throw when the
 * longitude lies more than 10 degrees from the zone's central meridian. The geocentric direction
 * is a closed formula, while the way back iterates on the latitude. Angles are degrees at the
 * interface and radians inside.
 */
#include "geodesy/transverse_mercator.h"

#include <array>
#include <cmath>

#include "geodesy/bounds.h"
#include "geodesy/datum_registry.h"

namespace kestrome {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180;
constexpr double kUtmScale = 0.9996;
constexpr double kFalseEasting = 500000;
constexpr int kOrder = 6;

// WGS84 with its series coefficients (Karney, "Transverse Mercator with an accuracy of a few
// nanometers", 2011), in powers of the third flattening n.
struct TransverseMercatorSeries {
    double E2, E;
    double RectifyingRadius;  // A: a/(1+n) (1 + n^2/4 + n^4/64 + n^6/256)
    std::array<double, kOrder> Alpha, Beta;
};

// `f` is the flattening itself, not its inverse. For WGS84 n is about 0.00168, so n6 is near 2e-17
// and further powers would vanish in 64-bit arithmetic. The coefficient for the j-th harmonic
// starts at the j-th power of n.
TransverseMercatorSeries MakeSeries(double a, double f) {
    const double n = f / (2 - f), n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n, n6 = n5 * n;
    TransverseMercatorSeries s;
    s.E2 = f * (2 - f);
    s.E = std::sqrt(s.E2);
    s.RectifyingRadius = a / (1 + n) * (1 + n2 / 4 + n4 / 64 + n6 / 256);
    s.Alpha = {
        n / 2 - 2 * n2 / 3 + 5 * n3 / 16 + 41 * n4 / 180 - 127 * n5 / 288 + 7891 * n6 / 37800,
        13 * n2 / 48 - 3 * n3 / 5 + 557 * n4 / 1440 + 281 * n5 / 630 - 1983433 * n6 / 1935360,
        61 * n3 / 240 - 103 * n4 / 140 + 15061 * n5 / 26880 + 167603 * n6 / 181440,
        49561 * n4 / 161280 - 179 * n5 / 168 + 6601661 * n6 / 7257600,
        34729 * n5 / 80640 - 3418889 * n6 / 1995840,
        212378941 * n6 / 319334400};
    s.Beta = {n / 2 - 2 * n2 / 3 + 37 * n3 / 96 - n4 / 360 - 81 * n5 / 512 + 96199 * n6 / 604800,
              n2 / 48 + n3 / 15 - 437 * n4 / 1440 + 46 * n5 / 105 - 1118711 * n6 / 3870720,
              17 * n3 / 480 - 37 * n4 / 840 - 209 * n5 / 4480 + 5569 * n6 / 90720,
              4397 * n4 / 161280 - 11 * n5 / 504 - 830251 * n6 / 7257600,
              4583 * n5 / 161280 - 108847 * n6 / 3991680,
              20648693 * n6 / 638668800};
    return s;
}

const TransverseMercatorSeries& Wgs84Series() {
    // A function-local static is initialised once even when several threads make the first call
    // together.
    static const TransverseMercatorSeries series = MakeSeries(
        kWgs84Facts.Ellipsoid.SemiMajorAxis, 1 / kWgs84Facts.Ellipsoid.InverseFlattening);
    return series;
}

void CheckZoneDistance(int zone, double longitude) {
    // Written as a negated <= so that a NaN longitude, for which every comparison is false, is
    // rejected as well.
    if (!(std::fabs(longitude - UtmCentralMeridian(zone)) <= 10))
        throw RangeError("longitude " + std::to_string(longitude) +
                         " lies more than 10 degrees from UTM zone " + std::to_string(zone));
}

}  // namespace

int UtmZoneOf(double longitude) {
    const int zone = static_cast<int>(std::floor((longitude + 180) / 6)) + 1;
    // Longitude 180 computes to zone 61 and is held at 60. An inner edge needs no care: 120 gives
    // 300 / 6 + 1 = 51, the zone to its east.
    return zone < 1 ? 1 : zone > 60 ? 60 : zone;
}

PlanePoint UtmForward(int zone, double longitude, double latitude) {
    CheckZoneDistance(zone, longitude);
    const TransverseMercatorSeries& s = Wgs84Series();
    const double lambda = (longitude - UtmCentralMeridian(zone)) * kDegree;
    const double phi = latitude * kDegree;
    // The conformal latitude, as its tangent.
    const double tau = std::tan(phi);
    // sigma carries the ellipsoid's correction. With an eccentricity of 0 it would be 0 and
    // tauPrime would equal tau.
    const double sigma = std::sinh(s.E * std::atanh(s.E * tau / std::hypot(1.0, tau)));
    const double tauPrime = tau * std::hypot(1.0, sigma) - sigma * std::hypot(1.0, tau);
    // These are the transverse Mercator coordinates on a sphere, in units of its radius. On the
    // central meridian lambda is 0, so etaPrime is 0 and xiPrime is the conformal latitude; the
    // easting then comes out as exactly 500000.
    const double xiPrime = std::atan2(tauPrime, std::cos(lambda));
    const double etaPrime = std::asinh(std::sin(lambda) / std::hypot(tauPrime, std::cos(lambda)));
    double xi = xiPrime, eta = etaPrime;
    // Each term is evaluated at the unchanged xiPrime and etaPrime. Feeding the running sums back
    // in would compute a different series.
    for (int j = 1; j <= kOrder; ++j) {
        xi += s.Alpha[j - 1] * std::sin(2 * j * xiPrime) * std::cosh(2 * j * etaPrime);
        eta += s.Alpha[j - 1] * std::cos(2 * j * xiPrime) * std::sinh(2 * j * etaPrime);
    }
    // No false northing is added, so a latitude south of the equator gives a negative northing.
    return {kFalseEasting + kUtmScale * s.RectifyingRadius * eta,
            kUtmScale * s.RectifyingRadius * xi};
}

GeographicPoint UtmInverse(int zone, double easting, double northing) {
    const TransverseMercatorSeries& s = Wgs84Series();
    const double xi = northing / (kUtmScale * s.RectifyingRadius);
    const double eta = (easting - kFalseEasting) / (kUtmScale * s.RectifyingRadius);
    double xiPrime = xi, etaPrime = eta;
    // The Beta series undoes the Alpha one: its terms are subtracted and evaluated at the
    // ellipsoidal xi and eta, not at the values being built.
    for (int j = 1; j <= kOrder; ++j) {
        xiPrime -= s.Beta[j - 1] * std::sin(2 * j * xi) * std::cosh(2 * j * eta);
        etaPrime -= s.Beta[j - 1] * std::cos(2 * j * xi) * std::sinh(2 * j * eta);
    }
    const double tauPrime = std::sin(xiPrime) / std::hypot(std::sinh(etaPrime), std::cos(xiPrime));
    const double lambda = std::atan2(std::sinh(etaPrime), std::cos(xiPrime));
    // The geographic latitude's tangent from the conformal one, by Newton's method.
    double tau = tauPrime;
    // Each pass recomputes the conformal tangent from the current tau and corrects tau by the
    // difference over the derivative. The limit of eight ends the loop even if rounding keeps the
    // step above 1e-15.
    for (int i = 0; i < 8; ++i) {
        const double sigma = std::sinh(s.E * std::atanh(s.E * tau / std::hypot(1.0, tau)));
        const double tauI = tau * std::hypot(1.0, sigma) - sigma * std::hypot(1.0, tau);
        const double step = (tauPrime - tauI) / std::hypot(1.0, tauI) *
                            (1 + (1 - s.E2) * tau * tau) / ((1 - s.E2) * std::hypot(1.0, tau));
        tau += step;
        if (std::fabs(step) < 1e-15) break;
    }
    const double longitude = UtmCentralMeridian(zone) + lambda / kDegree;
    // Only now is the longitude known, so an easting too far from the zone is caught after the
    // computation.
    CheckZoneDistance(zone, longitude);
    return {longitude, std::atan(tau) / kDegree};
}

GeocentricPoint GeodeticToGeocentric(const GeocentricEllipsoid& e, const GeodeticPoint& p) {
    const double phi = p.Latitude * kDegree, lambda = p.Longitude * kDegree;
    const double sinPhi = std::sin(phi), cosPhi = std::cos(phi);
    // The radius of curvature in the prime vertical: equal to the semi-major axis at the equator
    // and growing towards the poles.
    const double n = e.SemiMajorAxis / std::sqrt(1 - e.EccentricitySquared * sinPhi * sinPhi);
    return {(n + p.Height) * cosPhi * std::cos(lambda), (n + p.Height) * cosPhi * std::sin(lambda),
            (n * (1 - e.EccentricitySquared) + p.Height) * sinPhi};
}

GeodeticPoint GeocentricToGeodetic(const GeocentricEllipsoid& e, const GeocentricPoint& p) {
    const double a = e.SemiMajorAxis, e2 = e.EccentricitySquared;
    const double distance = std::hypot(p.X, p.Y);
    // Close to the axis X and Y no longer fix a longitude, so such a point is refused.
    if (distance < 1) throw RangeError("X, Y, Z lies within a metre of the polar axis");
    // This start is already exact for a point on the ellipsoid; the loop corrects it for height.
    double phi = std::atan2(p.Z, distance * (1 - e2));
    for (int i = 0; i < 10; ++i) {
        const double sinPhi = std::sin(phi);
        const double n = a / std::sqrt(1 - e2 * sinPhi * sinPhi);
        const double next = std::atan2(p.Z + e2 * n * sinPhi, distance);
        const bool settled = std::fabs(next - phi) < 1e-15;
        phi = next;
        if (settled) break;
    }
    const double sinPhi = std::sin(phi), cosPhi = std::cos(phi);
    // Dividing `distance` by cosPhi would also give a height but breaks down near the poles, where
    // cosPhi approaches 0. This form has no such division; at the equator it reduces to distance -
    // a.
    const double height =
        distance * cosPhi + p.Z * sinPhi - a * std::sqrt(1 - e2 * sinPhi * sinPhi);
    return {std::atan2(p.Y, p.X) / kDegree, phi / kDegree, height};
}

}  // namespace kestrome
