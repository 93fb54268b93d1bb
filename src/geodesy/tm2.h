#pragma once
// The TM2 grid (2-degree Transverse Mercator, k0 0.9999, false easting 250000 m) on GRS67 and
// GRS80, both directions, about a central meridian: the functions named for the window's pages
// take ConversionParameters.CentralMeridian, the one-pass functions the meridian given. A
// latitude beyond -90..90 or a longitude more than 90 degrees from the central meridian, given
// or computed, is a RangeError (geodesy/bounds.h).
#include "geodesy/coordinates.h"

namespace kestrome {

// The grid's scale on the central meridian and its false easting (metres), as 64-bit floats.
inline constexpr double kTm2Scale = 0.9999;
inline constexpr double kTm2FalseEasting = 250000;

Extended Grs67GeodeticToTm2E(Extended longitude, Extended latitude);
Extended Grs67GeodeticToTm2N(Extended longitude, Extended latitude);
Extended Grs80GeodeticToTm2E(Extended longitude, Extended latitude);
Extended Grs80GeodeticToTm2N(Extended longitude, Extended latitude);
// The same about a given central meridian.
Extended Grs67GeodeticToTm2E(Extended longitude, Extended latitude, double centralMeridian);
Extended Grs67GeodeticToTm2N(Extended longitude, Extended latitude, double centralMeridian);
Extended Grs80GeodeticToTm2E(Extended longitude, Extended latitude, double centralMeridian);
Extended Grs80GeodeticToTm2N(Extended longitude, Extended latitude, double centralMeridian);

// Meridian arc length from the equator, metres, for a latitude in degrees.
Extended Grs67MeridianArc(Extended latitude);
Extended Grs80MeridianArc(Extended latitude);

using MeridianArcFunction = Extended (*)(Extended latitude);

// Bisection for the latitude (degrees) on the central meridian whose arc equals
// northing / 0.9999: first between 21 and 26 degrees; when that search ends without
// meeting its tolerance, once more between -90 and 90 degrees. A northing beyond the arc at a
// pole is a RangeError, found before any search.
Extended Tm2FootpointLatitude(Extended northing, MeridianArcFunction meridianArc);

Extended Grs67Tm2ToLatitude(Extended easting, Extended northing);
Extended Grs67Tm2ToLongitude(Extended easting, Extended northing);
Extended Grs80Tm2ToLatitude(Extended easting, Extended northing);
Extended Grs80Tm2ToLongitude(Extended easting, Extended northing);
// The same about a given central meridian.
Extended Grs67Tm2ToLongitude(Extended easting, Extended northing, double centralMeridian);
Extended Grs80Tm2ToLongitude(Extended easting, Extended northing, double centralMeridian);

// Easting and northing, or longitude and latitude, of one point in one pass: the same values
// as the separate functions, with the shared quantities (and the one footpoint latitude)
// computed once. With E = UncheckedExt the same values bit for bit, with no check after each
// operation: a fault leaves its x87 exception flag raised instead (see Watched in
// geodesy/arithmetic.h); out-of-range values are still raised as RangeError.
template <class E = Ext>
GridPoint Grs67GeodeticToTm2(Extended longitude, Extended latitude, double centralMeridian);
template <class E = Ext>
GridPoint Grs80GeodeticToTm2(Extended longitude, Extended latitude, double centralMeridian);
template <class E = Ext>
GeographicPoint Grs67Tm2ToGeographic(Extended easting, Extended northing, double centralMeridian);
template <class E = Ext>
GeographicPoint Grs80Tm2ToGeographic(Extended easting, Extended northing, double centralMeridian);

// The midpoint Tm2FootpointLatitude returns for this ellipsoid's arc, bit for bit, found with
// a few arc evaluations: a root estimate settles every comparison far from the root, and only
// the midpoints near it are evaluated.
Extended Grs67FootpointLatitude(Extended northing);
Extended Grs80FootpointLatitude(Extended northing);

// The meridian arc within 1e-9 m of Grs67MeridianArc / Grs80MeridianArc for |latitude| <= 90,
// at a fraction of the cost: what the footpoint search decides its midpoints with.
Extended Grs67MeridianArcNear(double latitude);
Extended Grs80MeridianArcNear(double latitude);

}  // namespace kestrome
