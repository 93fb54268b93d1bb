#pragma once
// UTM on WGS84 and geocentric X, Y, Z: forms of a coordinate system that the datum chains reach
// through longitude and latitude. TM2 keeps its own formulas (geodesy/tm2.*); these are
// independent of it and written in 64-bit floats, which hold them well under a millimetre.
#include "geodesy/coordinates.h"

namespace kestrome {

// The UTM zones of Taiwan's island groups: 50 (Kinmen, Matsu) and 51 (the main island, Penghu).
inline constexpr int kWestUtmZone = 50;
inline constexpr int kEastUtmZone = 51;

// 117 for zone 50, 123 for zone 51.
constexpr double UtmCentralMeridian(int zone) { return zone * 6.0 - 183.0; }
// The zone of a longitude: the 6-degree band it lies in (an edge belongs to the zone east of it).
int UtmZoneOf(double longitude);

struct PlanePoint {
    double Easting, Northing;  // metres
};
struct GeodeticPoint {
    double Longitude, Latitude;  // degrees
    double Height;               // metres above the ellipsoid
};
struct GeocentricPoint {
    double X, Y, Z;  // metres, Earth-centred
};

// UTM north of the equator on WGS84 (false easting 500 km, scale 0.9996): Krueger's series to
// the sixth power of the third flattening, within a few nanometres of the exact mapping up to
// several degrees from the central meridian. Beyond 10 degrees from it throws RangeError.
PlanePoint UtmForward(int zone, double longitude, double latitude);
GeographicPoint UtmInverse(int zone, double easting, double northing);

// An ellipsoid as the geocentric form takes it: a and the squared eccentricity.
struct GeocentricEllipsoid {
    double SemiMajorAxis;
    double EccentricitySquared;
};
GeocentricPoint GeodeticToGeocentric(const GeocentricEllipsoid& e, const GeodeticPoint& p);
// Iterated to convergence (unlike the chains' one-pass latitude), so that X, Y, Z read back
// gives the same longitude, latitude and height within a micrometre at any height near Earth.
GeodeticPoint GeocentricToGeodetic(const GeocentricEllipsoid& e, const GeocentricPoint& p);

}  // namespace kestrome
