#include "geodesy/crs_description.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "geodesy/shift_sets.h"

namespace kestrome {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadiansToArcSeconds = 180.0 / kPi * 3600.0;
// The latitude where the one-pass step is evaluated: mid-Taiwan, where it varies by 3 % either
// way over the islands.
constexpr double kStepLatitude = 23.5;

struct EllipsoidText {
    const char* Name;
    double A;
    double InverseFlattening;
    std::string Proj;  // its PROJ parameters
    const char* Datum;
};

// A datum's ellipsoid as descriptions write it (geodesy/datum_registry.h).
EllipsoidText Ellipsoid(Datum d) {
    const DatumFacts& f = FactsOf(d);
    const EllipsoidFacts& e = f.Ellipsoid;
    std::string proj = e.ProjName ? std::string("+ellps=") + e.ProjName
                                  : "+a=" + ShortestNumber(e.SemiMajorAxis) +
                                        " +rf=" + ShortestNumber(e.PublishedInverseFlattening);
    return {e.Name, e.SemiMajorAxis, e.PublishedInverseFlattening, std::move(proj), f.WktDatumName};
}

std::string Tm2Parameters(double centralMeridian) {
    return "+lat_0=0 +lon_0=" + ShortestNumber(centralMeridian) + " +k=0.9999 +x_0=250000 +y_0=0";
}

// The engine's one-pass latitude minus the converged one, per metre of ellipsoidal height,
// radians: e2^2 sin(phi) cos^3(phi) / (N (1 - e2)).
double OnePassLatitudeStep(Datum d) {
    const EllipsoidText e = Ellipsoid(d);
    const double f = 1 / e.InverseFlattening;
    const double e2 = 2 * f - f * f;
    const double phi = kStepLatitude * kPi / 180;
    const double s = std::sin(phi), c = std::cos(phi);
    const double n = e.A / std::sqrt(1 - e2 * s * s);
    return e2 * e2 * s * c * c * c / (n * (1 - e2));
}

// A coordinate-frame transformation to WGS84 (the engine's form: translations in metres,
// rotations in radians, a scale factor).
struct Helmert {
    double TX = 0, TY = 0, TZ = 0, RX = 0, RY = 0, RZ = 0, Scale = 1;
    bool TranslationOnly() const { return RX == 0 && RY == 0 && RZ == 0 && Scale == 1; }
    // The inverse to first order, as PROJ inverts: every parameter negated.
    Helmert Inverse() const { return {-TX, -TY, -TZ, -RX, -RY, -RZ, 2 - Scale}; }
};

// The fixed transformation from the WGS84 frame to a datum's (FrameLink::Frame), as it is.
Helmert FixedFrame(Datum d) {
    const FrameParameters& f = FactsOf(d).Frame;
    return {f.TX, f.TY, f.TZ, f.RX, f.RY, f.RZ, f.Scale};
}

// A datum's frame to WGS84: its fixed transformation inverted, or the conversion's link.
Helmert ToWgs84(Datum d, const DescribedLink& link) {
    switch (FactsOf(d).Link) {
        case FrameLink::Hub:
            return {};
        case FrameLink::Frame:
            return FixedFrame(d).Inverse();
        case FrameLink::Shift:
            break;
    }
    if (link.Type == DescribedLink::Kind::Frame)
        return {link.TX, link.TY, link.TZ, link.RX, link.RY, link.RZ, link.Scale};
    return {link.DX, link.DY, link.DZ, 0, 0, 0, 1};
}

std::string PpmOf(double scale) { return ShortestNumber((scale - 1) * 1e6); }

// PROJ's helmert step, the engine's forward WGS84 -> TWD97 written as it is, in the
// coordinate-frame convention.
std::string HelmertStep(const Helmert& h, bool inverse) {
    std::string s = std::string("  +step ") + (inverse ? "+inv " : "") +
                    "+proj=helmert +x=" + ShortestNumber(h.TX) + " +y=" + ShortestNumber(h.TY) +
                    " +z=" + ShortestNumber(h.TZ);
    if (!h.TranslationOnly())
        s += " +rx=" + ShortestNumber(h.RX * kRadiansToArcSeconds) +
             " +ry=" + ShortestNumber(h.RY * kRadiansToArcSeconds) +
             " +rz=" + ShortestNumber(h.RZ * kRadiansToArcSeconds) + " +s=" + PpmOf(h.Scale) +
             " +convention=coordinate_frame";
    return s + "\n";
}

// The engine inverts a fitted frame exactly (PROJ's inverse helmert transposes the rotation,
// off by the square of the angles: millimetres for rotations of a few arc-seconds), so the
// inverse is written out as an affine step.
std::string ExactInverseStep(const Helmert& h) {
    using L = long double;
    const L m[3][3] = {{L(h.Scale), L(h.RZ) * h.Scale, -L(h.RY) * h.Scale},
                       {-L(h.RZ) * h.Scale, L(h.Scale), L(h.RX) * h.Scale},
                       {L(h.RY) * h.Scale, -L(h.RX) * h.Scale, L(h.Scale)}};
    const L det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                  m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                  m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    L inv[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // The cofactor of (c, r), divided by the determinant.
            const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
            inv[r][c] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
        }
    const L t[3] = {h.TX, h.TY, h.TZ};
    std::string s = "  +step +proj=affine";
    const char* const axis[3] = {"x", "y", "z"};
    for (int r = 0; r < 3; ++r) {
        const L offset = -(inv[r][0] * t[0] + inv[r][1] * t[1] + inv[r][2] * t[2]);
        s += std::string(" +") + axis[r] + "off=" + ShortestNumber(double(offset));
    }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            s += " +s" + std::to_string(r + 1) + std::to_string(c + 1) + "=" +
                 ShortestNumber(double(inv[r][c]));
    return s + "\n";
}

// The Cartesian steps from `from` to `to` through the WGS84 frame, as the chains go.
std::string FrameSteps(Datum from, Datum to, const DescribedLink& link) {
    std::string s;
    switch (FactsOf(from).Link) {
        case FrameLink::Hub:
            break;
        case FrameLink::Frame:
            s += HelmertStep(FixedFrame(from), true);
            break;
        case FrameLink::Shift:
            s += HelmertStep(ToWgs84(from, link), false);
            break;
    }
    switch (FactsOf(to).Link) {
        case FrameLink::Hub:
            break;
        case FrameLink::Frame:
            s += HelmertStep(FixedFrame(to), false);
            break;
        case FrameLink::Shift: {
            const Helmert h = ToWgs84(to, link);
            s += h.TranslationOnly() ? HelmertStep(h, true) : ExactInverseStep(h);
            break;
        }
    }
    return s;
}

// The step from a system's form to longitude/latitude in radians (`inverse`), or back.
std::string FormStep(const Crs& s, const std::string& ellipsoid, bool inverse) {
    const std::string step = inverse ? "  +step +inv " : "  +step ";
    switch (s.Form) {
        case Form::Tm2:
            return step + "+proj=tmerc " + Tm2Parameters(s.CentralMeridian) + " " + ellipsoid +
                   "\n";
        case Form::Utm:
            if (s.CentralMeridian == 0)
                throw NotDescribable(
                    "a UTM target whose zone each point's longitude gives has "
                    "no one definition: give -m 50 or 51");
            return step + "+proj=utm +zone=" + ShortestNumber(s.CentralMeridian) + " " + ellipsoid +
                   "\n";
        case Form::Xyz:
            return step + "+proj=cart " + ellipsoid + "\n";
        case Form::LonLat:
            break;
    }
    return inverse ? "  +step +proj=unitconvert +xy_in=deg +xy_out=rad\n"
                   : "  +step +proj=unitconvert +xy_in=rad +xy_out=deg\n";
}

std::string ProjPipeline(const Crs& from, const Crs& to, const DescribedLink& link) {
    const std::string ef = Ellipsoid(from.Reference).Proj, et = Ellipsoid(to.Reference).Proj;
    std::string s = "+proj=pipeline\n";
    if (link.Type == DescribedLink::Kind::Plane) {
        // E' = E + TE + A E + B N, N' = N + TN + C E + D N, from GRS67 TM2 to TWD97 TM2.
        const PlaneTransformation& p = link.Plane;
        return s + "  +step " + (from.Reference == Datum::Grs67 ? "" : "+inv ") +
               "+proj=affine +xoff=" + ShortestNumber(p.TE) + " +yoff=" + ShortestNumber(p.TN) +
               " +s11=" + ShortestNumber(1 + p.A) + " +s12=" + ShortestNumber(p.B) +
               " +s21=" + ShortestNumber(p.C) + " +s22=" + ShortestNumber(1 + p.D) + "\n";
    }
    s += FormStep(from, ef, true);
    // Within one datum the engine leaves the Cartesian frame out: the grid and the ellipsoid.
    if (from.Reference == to.Reference) return s + FormStep(to, et, false);
    s += "  +step +proj=cart " + ef + "\n";
    s += FrameSteps(from.Reference, to.Reference, link);
    // X, Y, Z are the chain's own triple in the target's frame.
    if (to.Form == Form::Xyz) return s;
    s += "  +step +inv +proj=cart " + et + "\n";
    char step[64];
    std::snprintf(step, sizeof step, "%.6g", OnePassLatitudeStep(to.Reference));
    s += std::string("  +step +proj=affine +s23=") + step + "\n";
    return s + FormStep(to, et, false);
}

// +towgs84 in the position-vector convention of PROJ strings: the rotations change sign.
std::string ToWgs84Parameter(const Helmert& h) {
    std::string s = "+towgs84=" + ShortestNumber(h.TX) + "," + ShortestNumber(h.TY) + "," +
                    ShortestNumber(h.TZ);
    if (h.TranslationOnly()) return s + ",0,0,0,0";
    return s + "," + ShortestNumber(-h.RX * kRadiansToArcSeconds) + "," +
           ShortestNumber(-h.RY * kRadiansToArcSeconds) + "," +
           ShortestNumber(-h.RZ * kRadiansToArcSeconds) + "," + PpmOf(h.Scale);
}

// What tells a GRS67 system's link to WGS84 apart in its name, so that a page defining the
// systems of two links keeps both: nothing for the default shift (the name it has always had),
// a named shift set's name, or else the +towgs84 values.
std::string LinkSuffix(const DescribedLink& link) {
    const Helmert h = ToWgs84(Datum::Grs67, link);
    if (h.TranslationOnly()) {
        for (const ShiftSet& set : ShiftSets()) {
            if (std::strtod(set.DX, nullptr) != h.TX || std::strtod(set.DY, nullptr) != h.TY ||
                std::strtod(set.DZ, nullptr) != h.TZ)
                continue;
            return std::string(set.Name) == "default" ? "" : "-" + std::string(set.Name);
        }
    }
    return "-" + ToWgs84Parameter(h).substr(1);
}

std::string SystemName(const Crs& s, const DescribedLink& link) {
    std::string name = std::string("KESTROME:") + DatumLabel(s.Reference);
    if (s.Form == Form::Tm2) name += "-TM2-" + ShortestNumber(s.CentralMeridian);
    if (s.Form == Form::Utm) name += "-UTM-" + ShortestNumber(s.CentralMeridian);
    if (s.Form == Form::Xyz) name += "-XYZ";
    if (s.Reference == Datum::Grs67) name += LinkSuffix(link);
    return name;
}

std::string Proj4jsDefinition(const Crs& s, const DescribedLink& link) {
    std::string definition;
    if (s.Form == Form::Utm) {
        if (s.CentralMeridian == 0) FormStep(s, "", false);  // refused as for a pipeline
        definition = "+proj=utm +zone=" + ShortestNumber(s.CentralMeridian) +
                     " +datum=WGS84 +units=m +no_defs";
    } else if (s.Form == Form::Xyz) {
        definition =
            "+proj=geocent " +
            (s.Reference == Datum::Wgs84 ? std::string("+datum=WGS84")
                                         : std::string(Ellipsoid(s.Reference).Proj) + " " +
                                               ToWgs84Parameter(ToWgs84(s.Reference, link))) +
            " +units=m +no_defs";
    } else if (s.Reference == Datum::Wgs84) {
        definition = "+proj=longlat +datum=WGS84 +no_defs";
    } else {
        definition = s.Form == Form::Tm2 ? "+proj=tmerc " + Tm2Parameters(s.CentralMeridian) + " "
                                         : std::string("+proj=longlat ");
        definition += std::string(Ellipsoid(s.Reference).Proj) + " " +
                      ToWgs84Parameter(ToWgs84(s.Reference, link)) +
                      (s.Form == Form::Tm2 ? " +units=m" : "") + " +no_defs";
    }
    return "proj4.defs(\"" + SystemName(s, link) + "\", \"" + definition + "\");\n";
}

const char* const kDegree = "ANGLEUNIT[\"degree\",0.0174532925199433]";
const char* const kMetre = "LENGTHUNIT[\"metre\",1]";

// A number as the WKT grammar writes it: an exponent with a capital E.
std::string WktNumber(double value) {
    std::string text = ShortestNumber(value);
    for (char& c : text)
        if (c == 'e') c = 'E';
    return text;
}

// The hub of a BoundCRS: WGS 84 as PROJ knows it (EPSG:4326, latitude first). PROJ writes a
// BoundCRS as TOWGS84 (WKT1, ESRI, PROJ strings) only when its hub is this one.
std::string Wgs84Hub() {
    const EllipsoidText e = Ellipsoid(Datum::Wgs84);
    return std::string("GEOGCRS[\"") + kWgs84Facts.GeographicEpsgName + "\",DATUM[\"" + e.Datum +
           "\",ELLIPSOID[\"" + e.Name + "\"," + WktNumber(e.A) + "," +
           WktNumber(e.InverseFlattening) +
           ",LENGTHUNIT[\"metre\",1]]],PRIMEM[\"Greenwich\",0,ANGLEUNIT[\"degree\","
           "0.0174532925199433]],CS[ellipsoidal,2],AXIS[\"geodetic latitude (Lat)\",north,"
           "ORDER[1],ANGLEUNIT[\"degree\",0.0174532925199433]],AXIS[\"geodetic longitude "
           "(Lon)\",east,ORDER[2],ANGLEUNIT[\"degree\",0.0174532925199433]],ID[\"EPSG\"," +
           std::to_string(kWgs84Facts.GeographicEpsg) + "]]";
}

std::string Wkt2Parameter(const char* name, double value, const char* unit, int code) {
    return std::string("PARAMETER[\"") + name + "\"," + WktNumber(value) + "," + unit +
           ",ID[\"EPSG\"," + std::to_string(code) + "]]";
}

std::string Wkt2Crs(const Crs& s) {
    const EllipsoidText e = Ellipsoid(s.Reference);
    const std::string label = DatumLabel(s.Reference);
    const std::string geographic = "GEOGCRS[\"" + label + " (longitude, latitude)\",DATUM[\"" +
                                   e.Datum + "\",ELLIPSOID[\"" + e.Name + "\"," + WktNumber(e.A) +
                                   "," + WktNumber(e.InverseFlattening) + "," + kMetre +
                                   "]],PRIMEM[\"Greenwich\",0," + kDegree + "]";
    if (s.Form != Form::Tm2)
        return geographic + ",CS[ellipsoidal,2],AXIS[\"geodetic longitude (Lon)\",east,ORDER[1]," +
               kDegree + "],AXIS[\"geodetic latitude (Lat)\",north,ORDER[2]," + kDegree + "]]";
    const std::string meridian = WktNumber(s.CentralMeridian);
    return "PROJCRS[\"" + label + " / TM2 central meridian " + meridian + "\",BASE" + geographic +
           "],CONVERSION[\"TM2 central meridian " + meridian +
           "\",METHOD[\"Transverse Mercator\",ID[\"EPSG\",9807]]," +
           Wkt2Parameter("Latitude of natural origin", 0, kDegree, 8801) + "," +
           Wkt2Parameter("Longitude of natural origin", s.CentralMeridian, kDegree, 8802) + "," +
           Wkt2Parameter("Scale factor at natural origin", 0.9999, "SCALEUNIT[\"unity\",1]", 8805) +
           "," + Wkt2Parameter("False easting", 250000, kMetre, 8806) + "," +
           Wkt2Parameter("False northing", 0, kMetre, 8807) +
           "],CS[Cartesian,2],AXIS[\"easting (E)\",east,ORDER[1]," + kMetre +
           "],AXIS[\"northing (N)\",north,ORDER[2]," + kMetre + "]]";
}

// An abridged transformation's parameters carry no units: metres, arc-seconds and the scale as
// a factor, as PROJ writes and reads them.
std::string AbridgedParameter(const char* name, double value, int code) {
    return std::string("PARAMETER[\"") + name + "\"," + WktNumber(value) + ",ID[\"EPSG\"," +
           std::to_string(code) + "]]";
}

std::string Wkt2Transformation(const Crs& s, const DescribedLink& link) {
    const Helmert h = ToWgs84(s.Reference, link);
    std::string t = std::string("ABRIDGEDTRANSFORMATION[\"") + DatumLabel(s.Reference) +
                    " to WGS 84 (Kestrome)\",";
    t += h.TranslationOnly()
             ? "METHOD[\"Geocentric translations (geog2D domain)\",ID[\"EPSG\",9603]],"
             : "METHOD[\"Coordinate Frame rotation (geog2D domain)\",ID[\"EPSG\",9607]],";
    t += AbridgedParameter("X-axis translation", h.TX, 8605) + "," +
         AbridgedParameter("Y-axis translation", h.TY, 8606) + "," +
         AbridgedParameter("Z-axis translation", h.TZ, 8607);
    if (!h.TranslationOnly())
        t += "," + AbridgedParameter("X-axis rotation", h.RX * kRadiansToArcSeconds, 8608) + "," +
             AbridgedParameter("Y-axis rotation", h.RY * kRadiansToArcSeconds, 8609) + "," +
             AbridgedParameter("Z-axis rotation", h.RZ * kRadiansToArcSeconds, 8610) + "," +
             AbridgedParameter("Scale difference", h.Scale, 8611);
    return t + "]";
}

std::string Wkt2Definition(const Crs& s, const DescribedLink& link) {
    if (s.Reference == Datum::Wgs84) return Wkt2Crs(s) + "\n";
    return "BOUNDCRS[SOURCECRS[" + Wkt2Crs(s) + "],TARGETCRS[" + Wgs84Hub() + "]," +
           Wkt2Transformation(s, link) + "]\n";
}

// The EPSG codes of the UTM zones and geocentric frames: "EPSG:32650, EPSG:32651 (UTM 50N,
// 51N), EPSG:4978 (WGS84 X, Y, Z) and EPSG:3822 (TWD97 X, Y, Z)".
std::string OuterFormCodes() {
    std::vector<std::string> parts;
    for (Datum d : kDatums) {
        std::string codes, zones;
        for (const UtmZoneCode& z : FactsOf(d).UtmZones) {
            if (z.Epsg == 0) continue;
            codes += (codes.empty() ? "EPSG:" : ", EPSG:") + std::to_string(z.Epsg);
            zones += (zones.empty() ? "" : ", ") + std::to_string(z.Zone) + "N";
        }
        if (!codes.empty()) parts.push_back(codes + " (UTM " + zones + ")");
    }
    for (Datum d : kDatums)
        if (FactsOf(d).GeocentricEpsg != 0)
            parts.push_back("EPSG:" + std::to_string(FactsOf(d).GeocentricEpsg) + " (" +
                            DatumLabel(d) + " X, Y, Z)");
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return text;
}

}  // namespace

std::string ShortestNumber(double value) {
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    for (int digits = 1; digits <= 17; ++digits) {
        char text[32];
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) return text;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string DescribeConversion(const Crs& from, const Crs& to, const DescribedLink& link,
                               DescriptionForm form) {
    if (form == DescriptionForm::Proj) return ProjPipeline(from, to, link);
    if (link.Type == DescribedLink::Kind::Plane)
        throw NotDescribable(std::string("a plane transformation between the TM2 grids cannot "
                                         "be written as ") +
                             (form == DescriptionForm::Wkt2 ? "WKT2" : "proj4js") +
                             " definitions, which link each system to WGS84; use --as proj");
    if (form == DescriptionForm::Proj4js)
        return Proj4jsDefinition(from, link) + Proj4jsDefinition(to, link);
    if (IsOuterForm(from.Form) || IsOuterForm(to.Form))
        throw NotDescribable("UTM and X, Y, Z are described as proj or proj4js; as WKT2 they are " +
                             OuterFormCodes());
    return Wkt2Definition(from, link) + Wkt2Definition(to, link);
}

std::string DescribeConversion(const Conversion& conversion, DescriptionForm form) {
    const DatumTransformation& t = conversion.Transformation;
    DescribedLink link;
    link.DX = t.Shift.DX;
    link.DY = t.Shift.DY;
    link.DZ = t.Shift.DZ;
    if (t.Kind == TransformationKind::Plane) {
        link.Type = DescribedLink::Kind::Plane;
        link.Plane = t.Plane;
    } else if (t.Kind == TransformationKind::Frame) {
        const FrameTransformation& f = t.Frame;
        link.Type = DescribedLink::Kind::Frame;
        link.TX = f.TX;
        link.TY = f.TY;
        link.TZ = f.TZ;
        link.RX = f.RX;
        link.RY = f.RY;
        link.RZ = f.RZ;
        link.Scale = f.Scale;
    }
    return DescribeConversion(conversion.Source, conversion.Target, link, form);
}

std::string Grs67Wkt1(const Crs& system, const std::string& name, const DescribedLink& link) {
    const EllipsoidText e = Ellipsoid(Datum::Grs67);
    std::string towgs84;
    if (link.Type != DescribedLink::Kind::Plane) {
        // The parameters of +towgs84, which has TOWGS84's order and convention.
        const std::string parameter = ToWgs84Parameter(ToWgs84(Datum::Grs67, link));
        towgs84 = ",TOWGS84[" + parameter.substr(parameter.find('=') + 1) + "]";
    }
    const std::string geographic = std::string("GEOGCS[\"") + DatumLabel(Datum::Grs67) +
                                   "\",DATUM[\"" + e.Datum + "\",SPHEROID[\"" + e.Name + "\"," +
                                   ShortestNumber(e.A) + "," + ShortestNumber(e.InverseFlattening) +
                                   "]" + towgs84 +
                                   "],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]";
    if (system.Form != Form::Tm2)
        return geographic + ",AXIS[\"Longitude\",EAST],AXIS[\"Latitude\",NORTH]]";
    return "PROJCS[\"" + name + "\"," + geographic +
           "],PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],"
           "PARAMETER[\"central_meridian\"," +
           ShortestNumber(system.CentralMeridian) +
           "],PARAMETER[\"scale_factor\",0.9999],PARAMETER[\"false_easting\",250000],"
           "PARAMETER[\"false_northing\",0],UNIT[\"metre\",1],AXIS[\"Easting\",EAST],"
           "AXIS[\"Northing\",NORTH]]";
}

}  // namespace kestrome
