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

// The EPSG codes of the seven systems: the one table of them (table/epsg.h).
const EpsgSystem* FindEpsg(const CrsSpec& spec) {
    return FindEpsgSystem(spec.Frame, spec.Grid, spec.CentralMeridian);
}

bool Near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

std::string Upper(const char* text) {
    std::string s = text ? text : "";
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool Contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

bool operator==(const CrsSpec& a, const CrsSpec& b) {
    return a.Frame == b.Frame && a.Grid == b.Grid &&
           (!a.Grid || a.CentralMeridian == b.CentralMeridian);
}

int EpsgCode(const CrsSpec& spec) {
    const EpsgSystem* e = FindEpsg(spec);
    return e ? e->Code : 0;
}

std::string Describe(const CrsSpec& spec) {
    if (const EpsgSystem* e = FindEpsg(spec)) return DescribeEpsg(*e);
    std::string datum = spec.Frame == Datum::Grs67   ? "GRS67"
                        : spec.Frame == Datum::Twd97 ? "TWD97"
                                                     : "WGS84";
    if (!spec.Grid) return datum + " longitude/latitude";
    return datum + " TM2 with central meridian " + ShortestNumber(spec.CentralMeridian);
}

std::optional<CrsSpec> Recognize(const OGRSpatialReference& srs) {
    const char* authority = srs.GetAuthorityName(nullptr);
    const char* code = srs.GetAuthorityCode(nullptr);
    if (authority && code && Upper(authority) == "EPSG") {
        const int value = std::atoi(code);
        for (const EpsgSystem& e : EpsgSystems())
            if (e.Code == value) return CrsSpec{e.Datum, e.Grid, e.CentralMeridian};
    }
    if (authority && code && Upper(authority) == "OGC" && Upper(code) == "CRS84")
        return CrsSpec{Datum::Wgs84, false, 0};

    OGRErr err = OGRERR_NONE;
    const double a = srs.GetSemiMajor(&err);
    if (err != OGRERR_NONE) return std::nullopt;
    const double inverseFlattening = srs.GetInvFlattening(&err);
    const std::string datumName = Upper(srs.GetAttrValue("DATUM"));
    std::optional<Datum> datum;
    if (Near(a, 6378160, 0.001) && Near(inverseFlattening, 298.25, 0.01)) {
        datum = Datum::Grs67;  // GRS 1967 or its rounded form
    } else if (Near(a, 6378137, 0.001) && Near(inverseFlattening, 298.257223563, 1e-8)) {
        datum = Datum::Wgs84;
    } else if (Near(a, 6378137, 0.001) && Near(inverseFlattening, 298.257222101, 1e-8)) {
        datum = Datum::Twd97;
    }
    if (!datum) return std::nullopt;

    if (srs.IsGeographic()) {
        if (!Near(srs.GetAngularUnits(), 0.0174532925199433, 1e-12)) return std::nullopt;
        // Other datums share these ellipsoids: the datum's name must say which it is.
        const bool named = *datum == Datum::Wgs84
                               ? Contains(datumName, "WGS") && Contains(datumName, "84")
                           : *datum == Datum::Twd97
                               ? Contains(datumName, "TWD") || Contains(datumName, "TAIWAN")
                               : Contains(datumName, "TWD") || Contains(datumName, "TAIWAN") ||
                                     Contains(datumName, "1967");
        if (!named) return std::nullopt;
        return CrsSpec{*datum, false, 0};
    }
    if (srs.IsProjected() && *datum != Datum::Wgs84) {
        const char* projection = srs.GetAttrValue("PROJECTION");
        if (!projection || std::strcmp(projection, SRS_PT_TRANSVERSE_MERCATOR) != 0)
            return std::nullopt;
        const bool tm2 = Near(srs.GetLinearUnits(), 1, 0) &&
                         Near(srs.GetProjParm(SRS_PP_SCALE_FACTOR, 0), 0.9999, 1e-12) &&
                         Near(srs.GetProjParm(SRS_PP_FALSE_EASTING, 0), 250000, 1e-6) &&
                         Near(srs.GetProjParm(SRS_PP_FALSE_NORTHING, 0), 0, 1e-6) &&
                         Near(srs.GetProjParm(SRS_PP_LATITUDE_OF_ORIGIN, 0), 0, 1e-12);
        if (!tm2) return std::nullopt;
        return CrsSpec{*datum, true, srs.GetProjParm(SRS_PP_CENTRAL_MERIDIAN, 0)};
    }
    return std::nullopt;
}

std::string TargetCrsWkt1(const CrsSpec& spec, double dx, double dy, double dz) {
    if (spec.Frame != Datum::Grs67) {
        char* wkt = nullptr;
        TargetCrs(spec, dx, dy, dz).exportToWkt(&wkt);
        std::string text = wkt ? wkt : "";
        CPLFree(wkt);
        return text;
    }
    const EpsgSystem* e = FindEpsg(spec);
    const std::string name =
        e ? e->Name : "TWD67 / TM2 central meridian " + ShortestNumber(spec.CentralMeridian);
    return Grs67Wkt1(DescribedSystem{Datum::Grs67, spec.Grid, spec.CentralMeridian}, name, dx, dy,
                     dz);
}

OGRSpatialReference TargetCrs(const CrsSpec& spec, double dx, double dy, double dz) {
    OGRSpatialReference srs;
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    if (spec.Frame == Datum::Grs67) {
        srs.importFromWkt(TargetCrsWkt1(spec, dx, dy, dz).c_str());
        return srs;
    }
    if (const EpsgSystem* e = FindEpsg(spec)) {
        srs.importFromEPSG(e->Code);
        return srs;
    }
    // TWD97 TM2 on another central meridian.
    OGRSpatialReference geographic;
    geographic.importFromEPSG(FindEpsgSystem(Datum::Twd97, false, 0)->Code);
    const std::string name = "TWD97 / TM2 central meridian " + ShortestNumber(spec.CentralMeridian);
    srs.SetProjCS(name.c_str());
    srs.CopyGeogCSFrom(&geographic);
    srs.SetTM(0, spec.CentralMeridian, 0.9999, 250000, 0);
    srs.SetLinearUnits(SRS_UL_METER, 1);
    return srs;
}

}  // namespace kestrome::gis
