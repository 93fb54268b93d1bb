#pragma once
// The engine's coordinate systems and conversions described for other tools: a PROJ pipeline,
// proj4js definitions, OGC WKT2 and (for GIS layers) OGC WKT1, all built from the same pieces.
//
// What PROJ can follow and what it cannot: the GRS67 ellipsoid is written with its published
// flattening, that of the engine's geodetic-Cartesian step and of its TM2 meridian arc (the TM2
// easting follows the engine's own, within 0.5 mm per degree from the central meridian; both
// are in geodesy/datum_registry.h). The
// engine takes the latitude from X, Y, Z in one pass, off by about 2.2e-12 radians per metre of
// ellipsoidal height; a pipeline adds that as a step, a CRS definition cannot.
#include <stdexcept>
#include <string>

#include "geodesy/chains.h"
#include "geodesy/plane_formula.h"

namespace kestrome {

// What links GRS67 to the WGS84 frame in a conversion, or the plane between the TM2 grids.
struct DescribedLink {
    enum class Kind { Shift, Frame, Plane };
    Kind Type = Kind::Shift;
    // Shift: GRS67 to WGS84, metres
    double DX = kGrs67Facts.DefaultShift[0], DY = kGrs67Facts.DefaultShift[1],
           DZ = kGrs67Facts.DefaultShift[2];
    // Frame: GRS67 to WGS84, coordinate-frame rotation as the engine applies it.
    double TX = 0, TY = 0, TZ = 0;  // metres
    double RX = 0, RY = 0, RZ = 0;  // radians
    double Scale = 1;               // factor
    PlaneTransformation Plane{};    // Plane: GRS67 TM2 to TWD97 TM2
};

enum class DescriptionForm { Proj, Proj4js, Wkt2 };

// A conversion that the form cannot carry (a plane transformation as a CRS definition).
class NotDescribable : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The text for the conversion from `from` to `to`, ending with a line end: a PROJ pipeline
// (one operation, input and output as the command line reads and writes them), two proj4js
// definitions, or two WKT2 CRSs, one line each, with GRS67 and TWD97 bound to WGS84.
std::string DescribeConversion(const Crs& from, const Crs& to, const DescribedLink& link,
                               DescriptionForm form);
// The same for a conversion value: its two systems, and its transformation as the link.
std::string DescribeConversion(const Conversion& conversion, DescriptionForm form);

// The GRS67 system with the link to WGS84 as TOWGS84 (a frame transformation in the
// position-vector convention that TOWGS84 uses), as OGC WKT1; `name` for a grid. A plane
// transformation links no frame to WGS84: the system is written without TOWGS84.
std::string Grs67Wkt1(const Crs& system, const std::string& name, const DescribedLink& link);

// The shortest text that reads back as the same double.
std::string ShortestNumber(double value);

}  // namespace kestrome
