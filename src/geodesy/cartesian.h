#pragma once
// Geodetic <-> Earth-centred Cartesian conversion on the three ellipsoids. A latitude beyond
// -90..90 is a RangeError.
// Angles in decimal degrees, heights and coordinates in metres.
#include "geodesy/coordinates.h"

namespace kestrome {

Extended Grs67GeodeticToX(Extended longitude, Extended latitude, Extended height);
Extended Grs67GeodeticToY(Extended longitude, Extended latitude, Extended height);
Extended Grs67GeodeticToZ(Extended latitude, Extended height);
Extended Wgs84GeodeticToX(Extended longitude, Extended latitude, Extended height);
Extended Wgs84GeodeticToY(Extended longitude, Extended latitude, Extended height);
Extended Wgs84GeodeticToZ(Extended latitude, Extended height);
Extended Grs80GeodeticToX(Extended longitude, Extended latitude, Extended height);
Extended Grs80GeodeticToY(Extended longitude, Extended latitude, Extended height);
Extended Grs80GeodeticToZ(Extended latitude, Extended height);

// The functions below in E = Ext, or in E = UncheckedExt: the same values bit for bit, with no
// check after each operation, a fault leaving its x87 exception flag raised instead (see
// Watched in geodesy/arithmetic.h); out-of-range values are still raised as RangeError.
template <class E = Ext>
Extended CartesianToLongitude(Extended x, Extended y);
template <class E = Ext>
Extended Grs67CartesianToLatitude(Extended x, Extended y, Extended z);
template <class E = Ext>
Extended Wgs84CartesianToLatitude(Extended x, Extended y, Extended z);
template <class E = Ext>
Extended Grs80CartesianToLatitude(Extended x, Extended y, Extended z);

// X, Y and Z of one point in one pass: the same values as the three functions above, with
// the quantities they share computed once.
template <class E = Ext>
CartesianTriple Grs67GeodeticToCartesian(Extended longitude, Extended latitude, Extended height);
template <class E = Ext>
CartesianTriple Wgs84GeodeticToCartesian(Extended longitude, Extended latitude, Extended height);
template <class E = Ext>
CartesianTriple Grs80GeodeticToCartesian(Extended longitude, Extended latitude, Extended height);

}  // namespace kestrome
