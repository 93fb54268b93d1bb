#pragma once
// The EPSG codes of the Taiwan coordinate systems the engine converts between: each fixes the
// datum, whether values are TM2 grid or longitude/latitude, and the TM2 central meridian. The one
// table of them, for the command line, its help, table mode and GIS layers.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "geodesy/chains.h"

namespace kestrome {

struct EpsgSystem {
    int Code;
    kestrome::Datum Datum;
    kestrome::Form Form;     // TM2, longitude/latitude in degrees, UTM or geocentric X, Y, Z
    double CentralMeridian;  // degrees for TM2; the zone for UTM; 0 for the others
    const char* Name;        // as EPSG names it
};

// The datums in the order the table lists them: each datum's longitude/latitude code, then its
// TM2 zones' (geodesy/datum_registry.h).
inline constexpr std::array<Datum, 3> kEpsgTableDatums{Datum::Grs67, Datum::Twd97, Datum::Wgs84};
constexpr bool EveryDatumInEpsgTable() {
    for (Datum d : kDatums) {
        int found = 0;
        for (Datum listed : kEpsgTableDatums) found += listed == d;
        if (found != 1) return false;
    }
    return kEpsgTableDatums.size() == kDatums.size();
}
static_assert(EveryDatumInEpsgTable(), "every datum's codes are listed once");

constexpr size_t EpsgSystemCount() {
    size_t count = 0;
    for (Datum d : kEpsgTableDatums) {
        ++count;
        for (const Tm2ZoneCode& z : FactsOf(d).Tm2Zones) count += z.Epsg != 0;
        for (const UtmZoneCode& z : FactsOf(d).UtmZones) count += z.Epsg != 0;
        count += FactsOf(d).GeocentricEpsg != 0;
    }
    return count;
}

constexpr std::array<EpsgSystem, EpsgSystemCount()> MakeEpsgSystems() {
    std::array<EpsgSystem, EpsgSystemCount()> table{};
    size_t i = 0;
    for (Datum d : kEpsgTableDatums) {
        const DatumFacts& f = FactsOf(d);
        table[i++] = {f.GeographicEpsg, d, Form::LonLat, 0, f.GeographicEpsgName};
        for (const Tm2ZoneCode& z : f.Tm2Zones)
            if (z.Epsg != 0) table[i++] = {z.Epsg, d, Form::Tm2, z.CentralMeridian, z.EpsgName};
    }
    // Then the forms of point files and tables only, in the datums' own order: UTM zones, and
    // geocentric X, Y, Z.
    for (Datum d : kDatums)
        for (const UtmZoneCode& z : FactsOf(d).UtmZones)
            if (z.Epsg != 0) table[i++] = {z.Epsg, d, Form::Utm, double(z.Zone), z.EpsgName};
    for (Datum d : kDatums)
        if (const DatumFacts& f = FactsOf(d); f.GeocentricEpsg != 0)
            table[i++] = {f.GeocentricEpsg, d, Form::Xyz, 0, f.GeocentricEpsgName};
    return table;
}

// The table: 3821 (TWD67), 3828 (TWD67 / TM2 zone 121), 3827, 3824, 3826, 3825, 4326, then
// 32650, 32651 (WGS 84 / UTM zone 50N, 51N), 4978 and 3822 (WGS 84's and TWD97's X, Y, Z).
inline constexpr std::array<EpsgSystem, EpsgSystemCount()> kEpsgSystems = MakeEpsgSystems();

std::span<const EpsgSystem> EpsgSystems();

// The westmost and eastmost TM2 zones the codes name (119 and 121), and the longitude half way
// between them where -m auto changes zone: Penghu, Kinmen and Matsu lie west of it.
constexpr double Tm2ZoneMeridian(bool east) {
    double found = east ? -180 : 180;
    for (const EpsgSystem& s : kEpsgSystems)
        if (s.Form == Form::Tm2 && (east ? s.CentralMeridian > found : s.CentralMeridian < found))
            found = s.CentralMeridian;
    return found;
}
inline constexpr double kWestTm2Zone = Tm2ZoneMeridian(false);
inline constexpr double kEastTm2Zone = Tm2ZoneMeridian(true);
inline constexpr double kAutoZoneSplit = (kWestTm2Zone + kEastTm2Zone) / 2;

// Where each TM2 zone is used: longitude/latitude boxes in degrees around the island groups,
// reaching a few kilometres beyond their extreme islets, so that the datum of the degrees does
// not matter (docs/kestrome-convert.md, "Zones", gives their sources). -m auto projects a point
// in a box on its zone, and the zone warning names the zone a point's box asks for; a point in
// none keeps the split at kAutoZoneSplit. Taiwan's boxes start at that split, which gives them
// their zone already.
struct ZoneArea {
    const char* Group;  // the island group, as the zone warning names it
    double Zone;        // its TM2 central meridian
    double West, East, South, North;
};
inline constexpr std::array<ZoneArea, 7> kZoneAreas{{
    {"Penghu", 119, 119.25, 119.80, 23.10, 23.85},
    {"Kinmen", 119, 118.05, 118.60, 24.10, 24.60},  // with Lieyu, Dadan and Dongding
    {"Kinmen", 119, 119.38, 119.52, 24.93, 25.03},  // Wuqiu
    {"Matsu", 119, 119.80, 120.60, 25.85, 26.45},   // Juguang to Dongyin
    // The main island with Xiaoliuqiu, Ludao, Lanyu, Qixingyan and Guishan
    {"Taiwan", 121, 120.00, 122.05, 21.70, 25.35},
    {"Taiwan", 121, 121.85, 122.15, 25.35, 25.70},  // Huaping, Mianhua, Pengjia
    {"Taiwan", 121, 123.40, 124.60, 25.70, 26.00},  // the Diaoyutai islands
}};

// The area a place lies in (edges included); nullptr for none.
const ZoneArea* ZoneAreaAt(double longitude, double latitude);
// Whether a place lies within `margin` degrees of an area's edge, where a value that close to it
// may fall on either side.
bool NearZoneAreaEdge(double longitude, double latitude, double margin);
// The island groups of a zone's areas, in table order, the last joined by `lastJoin`: "Penghu,
// Kinmen and Matsu".
std::string ZoneAreaGroups(double zone, const char* lastJoin);

// The system a text such as "EPSG:3826" (any letter case) names. Empty when the text does not
// start with "EPSG:"; throws kestrome::Error when it does but the code is not one of ours.
std::optional<EpsgSystem> FindEpsgSystem(std::string_view text);

// "EPSG:3826 (TWD97 / TM2 zone 121)"
std::string DescribeEpsg(const EpsgSystem& system);

// The system of a datum in a form (TM2 about a meridian, UTM in a zone, longitude/latitude or
// X, Y, Z); nullptr for a grid or zone without a code.
const EpsgSystem* FindEpsgSystem(Datum datum, Form form, double centralMeridian);

// The central meridians of the TM2 zones the codes name, lowest first, and as text: "119 or 121".
std::vector<double> Tm2Zones();
std::string Tm2ZonesText();

// The codes for the help, a datum to a line, its UTM and X, Y, Z on another:
// "  EPSG:3821 TWD67 lonlat       EPSG:3828 ...".
std::string EpsgHelpLines();

}  // namespace kestrome
