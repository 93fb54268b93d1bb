#pragma once
// The coordinate reference systems of this system's datums as GIS layers declare them: reading
// a layer's CRS, and the CRS written for a target.
#include <optional>
#include <string>

#include "geodesy/chains.h"
#include "table/epsg.h"

class OGRSpatialReference;

namespace kestrome::gis {

// Whether two systems are the same: the central meridian counts for a TM2 grid only.
bool SameSystem(const Crs& a, const Crs& b);

// The EPSG code of a spec (3821, 3824, 3825, 3826, 3827, 3828, 4326), or 0 for a TM2 grid on
// another central meridian.
int EpsgCode(const Crs& spec);

// "EPSG:3826 (TWD97 / TM2 zone 121)", or a description for a spec without a code.
std::string Describe(const Crs& spec);

// The spec a layer's CRS clearly names, by EPSG code or by datum and projection; nullopt for
// any other CRS.
std::optional<Crs> Recognize(const OGRSpatialReference& srs);

// What a GRS67 or TWD97 CRS declares links it to WGS84, its TOWGS84 (GDAL reads it from WKT1
// and from a WKT2 BoundCRS), as the engine's transformation: the shift, or for rotations or a
// scale the frame transformation, turned from TOWGS84's position-vector convention (arc-seconds,
// ppm) into the engine's coordinate-frame one (radians, a factor). nullopt for any other CRS.
struct DeclaredLink {
    DatumTransformation Value;
    std::string Text;  // "TOWGS84[-685,-470,-237,0,0,0,0]", for messages
};
std::optional<DeclaredLink> DeclaredTransformation(const OGRSpatialReference& srs);

// Whether a TWD97 CRS's TOWGS84 is TWD97 as the engine converts it: all zero (as EPSG:3826 is
// often written), or the engine's own TWD97 frame transformation as its descriptions write it.
bool IsTwd97Link(const DatumTransformation& t);

// Whether two transformations are the same, to far below a millimetre: TOWGS84 holds rotations
// in arc-seconds and the scale in ppm, whose decimal forms come back to the engine's radians and
// factor only to rounding. A plane transformation is the same as none.
bool SameLink(const DatumTransformation& a, const DatumTransformation& b);

// The CRS written for a target. GRS67 carries the shift or frame transformation in use as
// TOWGS84 on the ellipsoid of the engine's Cartesian step and meridian arc, under a
// datum name that GIS programs do not replace with their own definition of TWD67 (which would
// drop the shift). After a plane transformation, which links no frame to WGS84, it is the EPSG
// definition, without TOWGS84.
OGRSpatialReference TargetCrs(const Crs& spec, const DatumTransformation& t);

// The same as OGC WKT1 with TOWGS84, for formats whose own writer cannot keep it (Shapefile
// .prj); nullopt when there is none to keep.
std::optional<std::string> TargetCrsWkt1(const Crs& spec, const DatumTransformation& t);

}  // namespace kestrome::gis
