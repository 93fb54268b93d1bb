/*
 * Translates in both directions between GDAL's CRS objects and the datum, form and central
 * meridian that the engine converts by. Reading starts at Recognize, which goes by an authority
 * code first and by ellipsoid, datum name and grid parameters otherwise. DeclaredTransformation
 * builds on it to turn TOWGS84 into the engine's units and signs, and SameLink and IsTwd97Link
 * compare the result. Writing goes through TargetCrs and TargetCrsWkt1, which share one GRS67
 * definition, so a layer and its .prj carry the same link. No function keeps state between calls.
 */
#include "gis/crs.h"

#include <ogr_spatialref.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "geodesy/crs_description.h"

namespace kestrome::gis {
namespace {

// The EPSG codes of the systems: the one table of them (table/epsg.h).
const EpsgSystem* FindEpsg(const Crs& spec) {
    return FindEpsgSystem(spec.Reference, spec.Form, spec.CentralMeridian);
}

// The bound is inclusive, so a tolerance of 0 demands equality, and a NaN on either side gives
// false.
bool Near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

// A null text gives an empty string, which matters because GDAL returns null for a missing
// authority or WKT node. The cast to unsigned char keeps bytes above 127 from reaching toupper as
// negative values.
std::string Upper(const char* text) {
    std::string s = text ? text : "";
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool Contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

bool SameSystem(const Crs& a, const Crs& b) {
    // Meridians are compared exactly. Two longitude/latitude systems holding 0 and 121 are the
    // same, while two TM2 grids with those meridians differ.
    return a.Reference == b.Reference && a.Form == b.Form &&
           (a.Form != Form::Tm2 || a.CentralMeridian == b.CentralMeridian);
}

int EpsgCode(const Crs& spec) {
    const EpsgSystem* e = FindEpsg(spec);
    return e ? e->Code : 0;
}

std::string Describe(const Crs& spec) {
    if (const EpsgSystem* e = FindEpsg(spec)) return DescribeEpsg(*e);
    const std::string datum = Upper(FactsOf(spec.Reference).Name);
    if (spec.Form != Form::Tm2) return datum + " longitude/latitude";
    return datum + " TM2 with central meridian " + ShortestNumber(spec.CentralMeridian);
}

std::optional<Crs> Recognize(const OGRSpatialReference& srs) {
    const char* authority = srs.GetAuthorityName(nullptr);
    const char* code = srs.GetAuthorityCode(nullptr);
    // A code found in the table settles the matter without a look at the ellipsoid or parameters.
    // A code that is not found falls through to the checks below, so an unlisted code can still be
    // recognized by its definition.
    if (authority && code && Upper(authority) == "EPSG") {
        const int value = std::atoi(code);
        // UTM and X, Y, Z are forms of point files and tables, not of layers.
        for (const EpsgSystem& e : EpsgSystems())
            if (e.Code == value && !IsOuterForm(e.Form))
                return Crs{e.Datum, e.Form, e.CentralMeridian};
    }
    if (authority && code && Upper(authority) == "OGC" && Upper(code) == "CRS84")
        return Crs{Datum::Wgs84, Form::LonLat, 0};

    OGRErr err = OGRERR_NONE;
    // GetSemiMajor returns the WGS84 value when there is no ellipsoid, so only the error code
    // tells a real axis from that default.
    const double a = srs.GetSemiMajor(&err);
    if (err != OGRERR_NONE) return std::nullopt;
    const double inverseFlattening = srs.GetInvFlattening(&err);
    const std::string datumName = Upper(srs.GetAttrValue("DATUM"));
    std::optional<Datum> datum;
    for (const Datum d : kDatums) {
        const EllipsoidFacts& e = FactsOf(d).Ellipsoid;
        // WGS84 and the GRS80 ellipsoid of TWD97 share the axis 6378137 m; only the inverse
        // flattening separates them, 298.257223563 against 298.257222101. The tolerance must
        // therefore stay well below their difference of about 0.0000015. Should two datums match,
        // the later one in kDatums wins.
        if (Near(a, e.SemiMajorAxis, 0.001) && Near(inverseFlattening, e.PublishedInverseFlattening,
                                                    e.RecognizedInverseFlatteningTolerance))
            datum = d;
    }
    if (!datum) return std::nullopt;

    if (srs.IsGeographic()) {
        // Radians per degree: a geographic CRS in grads or radians is refused.
        if (!Near(srs.GetAngularUnits(), 0.0174532925199433, 1e-12)) return std::nullopt;
        // Other datums share these ellipsoids: the datum's name must say which it is.
        bool named = false;
        // TWD and TAIWAN serve both Taiwanese datums, since the ellipsoid has already decided
        // between them; the name only has to rule out foreign datums.
        switch (*datum) {
            case Datum::Wgs84:
                named = Contains(datumName, "WGS") && Contains(datumName, "84");
                break;
            case Datum::Twd97:
                named = Contains(datumName, "TWD") || Contains(datumName, "TAIWAN");
                break;
            case Datum::Grs67:
                named = Contains(datumName, "TWD") || Contains(datumName, "TAIWAN") ||
                        Contains(datumName, "1967");
                break;
        }
        if (!named) return std::nullopt;
        return Crs{*datum, Form::LonLat, 0};
    }
    if (srs.IsProjected() && HasTm2Grid(*datum)) {
        const char* projection = srs.GetAttrValue("PROJECTION");
        if (!projection || std::strcmp(projection, SRS_PT_TRANSVERSE_MERCATOR) != 0)
            return std::nullopt;
        // An absent parameter reads as 0, so a missing scale factor or false easting is refused,
        // while a missing false northing or latitude of origin passes as the 0 it should be. The
        // unit must be exactly one metre, which lets the false easting be compared in metres.
        const bool tm2 = Near(srs.GetLinearUnits(), 1, 0) &&
                         Near(srs.GetProjParm(SRS_PP_SCALE_FACTOR, 0), 0.9999, 1e-12) &&
                         Near(srs.GetProjParm(SRS_PP_FALSE_EASTING, 0), 250000, 1e-6) &&
                         Near(srs.GetProjParm(SRS_PP_FALSE_NORTHING, 0), 0, 1e-6) &&
                         Near(srs.GetProjParm(SRS_PP_LATITUDE_OF_ORIGIN, 0), 0, 1e-12);
        if (!tm2) return std::nullopt;
        // Any meridian is accepted here, including one without an EPSG code.
        return Crs{*datum, Form::Tm2, srs.GetProjParm(SRS_PP_CENTRAL_MERIDIAN, 0)};
    }
    return std::nullopt;
}

namespace {

DescribedLink LinkOf(const DatumTransformation& t) {
    DescribedLink link;
    if (t.Kind == TransformationKind::Plane) {
        link.Type = DescribedLink::Kind::Plane;
    } else if (t.Kind == TransformationKind::Frame) {
        const FrameTransformation& f = t.Frame;
        link.Type = DescribedLink::Kind::Frame;
        link.TX = f.TX, link.TY = f.TY, link.TZ = f.TZ;
        link.RX = f.RX, link.RY = f.RY, link.RZ = f.RZ;
        link.Scale = f.Scale;
    } else {
        // Every kind other than Plane and Frame lands here and leaves Type at its default.
        link.DX = t.Shift.DX, link.DY = t.Shift.DY, link.DZ = t.Shift.DZ;
    }
    return link;
}

constexpr double kArcSecond = 3.14159265358979323846 / (180.0 * 3600.0);  // radians

}  // namespace

std::optional<DeclaredLink> DeclaredTransformation(const OGRSpatialReference& srs) {
    const std::optional<Crs> spec = Recognize(srs);
    double v[7];
    // The order matters: spec is dereferenced only once it is known to be set, and v holds values
    // only after GetTOWGS84 succeeds.
    if (!spec || spec->Reference == Datum::Wgs84 || srs.GetTOWGS84(v, 7) != OGRERR_NONE)
        return std::nullopt;
    DeclaredLink link;
    DatumTransformation& t = link.Value;
    if (v[3] == 0 && v[4] == 0 && v[5] == 0 && v[6] == 0) {
        t.Kind = TransformationKind::Shift;
        t.Shift = {v[0], v[1], v[2]};
    } else {
        t.Kind = TransformationKind::Frame;
        // Position-vector and coordinate-frame rotations differ only in sign. A TOWGS84 rotation
        // of 1 arc-second becomes -1 here and about -4.848e-6 radians in the frame; a scale of 0.5
        // ppm becomes the factor 1.0000005.
        const double rx = -v[3], ry = -v[4], rz = -v[5];  // coordinate-frame, arc-seconds
        t.Frame = {v[0],           v[1], v[2], rx * kArcSecond, ry * kArcSecond, rz * kArcSecond,
                   1 + v[6] * 1e-6};
    }
    // GDAL hands rotations back through radians: 12 digits drop its rounding.
    link.Text = "TOWGS84[";
    // SourceOf compares these texts to tell whether two geometry fields declare the same link, so
    // their form must not vary for equal values.
    for (int i = 0; i < 7; ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "%.12g", v[i]);
        link.Text += number + std::string(i < 6 ? "," : "]");
    }
    return link;
}

bool SameLink(const DatumTransformation& a, const DatumTransformation& b) {
    // Two plane transformations are not the same link either, as neither states one.
    if (a.Kind == TransformationKind::Plane || b.Kind == TransformationKind::Plane) return false;
    // A shift is widened to a frame with zero rotations and factor 1, so that it can equal a frame
    // transformation that does nothing more.
    const auto frame = [](const DatumTransformation& t) {
        return t.Kind == TransformationKind::Frame
                   ? t.Frame
                   : FrameTransformation{t.Shift.DX, t.Shift.DY, t.Shift.DZ, 0, 0, 0, 1};
    };
    const FrameTransformation f = frame(a), g = frame(b);
    // At the Earth's radius of about 6.4e6 m, 1e-15 radians or 1e-15 of scale moves a point by
    // some 6e-9 m.
    constexpr double kMetres = 1e-9, kRadians = 1e-15, kFactor = 1e-15;
    return std::fabs(f.TX - g.TX) <= kMetres && std::fabs(f.TY - g.TY) <= kMetres &&
           std::fabs(f.TZ - g.TZ) <= kMetres && std::fabs(f.RX - g.RX) <= kRadians &&
           std::fabs(f.RY - g.RY) <= kRadians && std::fabs(f.RZ - g.RZ) <= kRadians &&
           std::fabs(f.Scale - g.Scale) <= kFactor;
}

bool IsTwd97Link(const DatumTransformation& t) {
    DatumTransformation zero;
    zero.Kind = TransformationKind::Shift;
    zero.Shift = {0, 0, 0};
    // The engine's WGS84 -> TWD97 inverted as PROJ inverts it, every parameter negated.
    const Twd97FrameParametersRecord f = Twd97FrameParameters;
    DatumTransformation own;
    own.Kind = TransformationKind::Frame;
    // The scale is a factor, so negating its ppm part means 2 - Scale: 1.0000005 becomes
    // 0.9999995.
    own.Frame = {-f.TX, -f.TY, -f.TZ, -f.RX, -f.RY, -f.RZ, 2 - f.Scale};
    return SameLink(t, zero) || SameLink(t, own);
}

namespace {

// The GRS67 system as OGC WKT1, with TOWGS84 unless the transformation is a plane one.
std::string Grs67Definition(const Crs& spec, const DatumTransformation& t) {
    const EpsgSystem* e = FindEpsg(spec);
    const std::string name = e ? e->Name
                               : std::string(DatumLabel(Datum::Grs67)) +
                                     " / TM2 central meridian " +
                                     ShortestNumber(spec.CentralMeridian);
    return Grs67Wkt1(Crs{Datum::Grs67, spec.Form, spec.CentralMeridian}, name, LinkOf(t));
}

}  // namespace

std::optional<std::string> TargetCrsWkt1(const Crs& spec, const DatumTransformation& t) {
    // On nullopt ConvertLayers leaves the .prj as the Shapefile driver wrote it.
    if (spec.Reference != Datum::Grs67 || t.Kind == TransformationKind::Plane) return std::nullopt;
    return Grs67Definition(spec, t);
}

OGRSpatialReference TargetCrs(const Crs& spec, const DatumTransformation& t) {
    OGRSpatialReference srs;
    // EPSG defines geographic systems such as 4326 with latitude first; this keeps x as longitude
    // and y as latitude.
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    const EpsgSystem* e = FindEpsg(spec);
    // A plane transformation takes this branch only when the meridian has no EPSG code; LinkOf
    // then marks the link as Plane and the definition carries no TOWGS84.
    if (spec.Reference == Datum::Grs67 && (t.Kind != TransformationKind::Plane || !e)) {
        srs.importFromWkt(Grs67Definition(spec, t).c_str());
        return srs;
    }
    if (e) {
        srs.importFromEPSG(e->Code);
        return srs;
    }
    // TWD97 TM2 on another central meridian.
    OGRSpatialReference geographic;
    geographic.importFromEPSG(FactsOf(spec.Reference).GeographicEpsg);
    const std::string name = std::string(DatumLabel(spec.Reference)) + " / TM2 central meridian " +
                             ShortestNumber(spec.CentralMeridian);
    srs.SetProjCS(name.c_str());
    srs.CopyGeogCSFrom(&geographic);
    // These are the grid constants Recognize tests for, so a change in one place needs the same
    // change in the other, or layers written here would no longer be recognized as input.
    srs.SetTM(0, spec.CentralMeridian, 0.9999, 250000, 0);
    srs.SetLinearUnits(SRS_UL_METER, 1);
    return srs;
}

}  // namespace kestrome::gis
