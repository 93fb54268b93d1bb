#pragma once
// Each datum's facts, written once: its names, its ellipsoid's constants as the engine uses them
// and as descriptions write them, its EPSG codes and how its frame reaches the WGS84 frame, the
// hub every chain passes through. The engine's ellipsoids (geodesy/ellipsoid.h), the EPSG table
// (table/epsg.h), the descriptions, the layer CRSs and the command line's datum words read them
// from here.
//
// FactsOf is a switch over every datum without a default: with -Werror=switch a datum added to
// the enum without its facts does not compile, and kDatums is checked against it below.
#include <array>
#include <stdexcept>

namespace kestrome {

enum class Datum { Wgs84, Grs67, Twd97 };

struct EllipsoidFacts {
    const char* Name;      // as WKT names it
    double SemiMajorAxis;  // a, metres
    // 1/f of the engine's ellipsoid: its TM2 stages, and its geodetic-Cartesian step unless
    // CartesianE2 says otherwise.
    double InverseFlattening;
    // The squared eccentricity of the geodetic-Cartesian step when it is not that of
    // InverseFlattening (GRS67: that of 1/298.25), held as the 64-bit float given; 0 otherwise.
    double CartesianE2;
    // 1/f as descriptions and written CRSs give it (GRS67: 1/298.25, of the Cartesian step and
    // the meridian arc), and how far a layer's CRS may declare it from this and still be read
    // as this ellipsoid.
    double PublishedInverseFlattening;
    double RecognizedInverseFlatteningTolerance;
    const char* ProjName;  // +ellps=NAME in PROJ strings; nullptr: +a= and +rf= are written
};

// A transformation between the WGS84 frame and a datum's frame, coordinate-frame rotation:
//   X' = ((X + RZ·Y) - RY·Z)·Scale + TX, and so on (geodesy/shared_steps.h, FrameToTwd97).
// Each the 64-bit float nearest the stated decimal, widened where used.
struct FrameParameters {
    double TX, TY, TZ;  // metres
    double RX, RY, RZ;  // radians, coordinate-frame rotation
    double Scale;       // factor, used as a multiplier
};

// How a datum's Cartesian frame reaches the WGS84 frame.
enum class FrameLink {
    Hub,    // it is the WGS84 frame
    Shift,  // the conversion's three-parameter shift, or a fitted frame transformation instead
    Frame,  // the fixed seven-parameter transformation DatumFacts::Frame, WGS84 to this frame
};

struct Tm2ZoneCode {
    double CentralMeridian;  // degrees
    int Epsg;                // 0: no zone in this slot
    const char* EpsgName;    // as EPSG names it
};

struct UtmZoneCode {
    int Zone;              // UTM zone number, north
    int Epsg;              // 0: no zone in this slot
    const char* EpsgName;  // as EPSG names it
};

struct DatumFacts {
    kestrome::Datum Datum;
    const char* Name;          // the command line's word for it
    const char* Alias;         // another word the command line takes, the label's; nullptr: none
    const char* Label;         // the name users know it by, in headers, help and descriptions
    const char* WktDatumName;  // the datum's name in the CRSs this program writes
    EllipsoidFacts Ellipsoid;
    int GeographicEpsg;  // longitude/latitude
    const char* GeographicEpsgName;
    std::array<Tm2ZoneCode, 2> Tm2Zones;  // in the order the EPSG table lists them; none: no grid
    int GeocentricEpsg;                   // 0: none
    const char* GeocentricEpsgName;
    std::array<UtmZoneCode, 2> UtmZones;
    FrameLink Link;
    FrameParameters Frame;   // Link == Frame: WGS84 frame to this one
    double DefaultShift[3];  // Link == Shift: DX, DY, DZ, metres; WGS84 X = X + DX
};

inline constexpr FrameParameters kNoFrameTransformation{0, 0, 0, 0, 0, 0, 1};

inline constexpr DatumFacts kWgs84Facts{
    .Datum = Datum::Wgs84,
    .Name = "wgs84",
    .Alias = nullptr,
    .Label = "WGS84",
    .WktDatumName = "World Geodetic System 1984",
    .Ellipsoid = {.Name = "WGS 84",
                  .SemiMajorAxis = 6378137,
                  .InverseFlattening = 298.257223563,
                  .CartesianE2 = 0,
                  .PublishedInverseFlattening = 298.257223563,
                  .RecognizedInverseFlatteningTolerance = 1e-8,
                  .ProjName = "WGS84"},
    .GeographicEpsg = 4326,
    .GeographicEpsgName = "WGS 84",
    .Tm2Zones = {},
    .GeocentricEpsg = 4978,
    .GeocentricEpsgName = "WGS 84 (geocentric)",
    .UtmZones = {{{50, 32650, "WGS 84 / UTM zone 50N"}, {51, 32651, "WGS 84 / UTM zone 51N"}}},
    .Link = FrameLink::Hub,
    .Frame = kNoFrameTransformation,
    .DefaultShift = {0, 0, 0},
};

inline constexpr DatumFacts kGrs67Facts{
    .Datum = Datum::Grs67,
    .Name = "grs67",
    .Alias = "twd67",
    .Label = "TWD67",
    .WktDatumName = "TWD67_Kestrome_shift",
    // The TM2 stages follow 1/298.247167; the Cartesian step and the meridian arc that of
    // 1/298.25 (e2 the 64-bit float nearest 0.00669454185), which descriptions write.
    .Ellipsoid = {.Name = "GRS 1967 Modified",
                  .SemiMajorAxis = 6378160,
                  .InverseFlattening = 298.247167,
                  .CartesianE2 = 0.00669454185,
                  .PublishedInverseFlattening = 298.25,
                  .RecognizedInverseFlatteningTolerance = 0.01,  // GRS 1967 or its rounded form
                  .ProjName = nullptr},
    .GeographicEpsg = 3821,
    .GeographicEpsgName = "TWD67",
    .Tm2Zones = {{{121, 3828, "TWD67 / TM2 zone 121"}, {119, 3827, "TWD67 / TM2 zone 119"}}},
    .GeocentricEpsg = 0,
    .GeocentricEpsgName = nullptr,
    .UtmZones = {},
    .Link = FrameLink::Shift,
    .Frame = kNoFrameTransformation,
    .DefaultShift = {-752.0, -358.0, -179.0},
};

inline constexpr DatumFacts kTwd97Facts{
    .Datum = Datum::Twd97,
    .Name = "twd97",
    .Alias = nullptr,
    .Label = "TWD97",
    .WktDatumName = "TWD97_Kestrome_frame",
    .Ellipsoid = {.Name = "GRS 1980",
                  .SemiMajorAxis = 6378137,
                  .InverseFlattening = 298.2572221008827,
                  .CartesianE2 = 0,
                  .PublishedInverseFlattening = 298.257222101,
                  .RecognizedInverseFlatteningTolerance = 1e-8,
                  .ProjName = "GRS80"},
    .GeographicEpsg = 3824,
    .GeographicEpsgName = "TWD97",
    .Tm2Zones = {{{121, 3826, "TWD97 / TM2 zone 121"}, {119, 3825, "TWD97 / TM2 zone 119"}}},
    .GeocentricEpsg = 3822,
    .GeocentricEpsgName = "TWD97 (geocentric)",
    .UtmZones = {},
    .Link = FrameLink::Frame,
    .Frame = {-0.00670000859, -0.00609993803, 0.0184999911, 5.21004347e-15, 4.19395349e-17,
              2.71031205e-15, 0.99999999},
    .DefaultShift = {0, 0, 0},
};

// No default: a datum without facts is a compile error (-Werror=switch).
constexpr const DatumFacts& FactsOf(Datum d) {
    switch (d) {
        case Datum::Wgs84:
            return kWgs84Facts;
        case Datum::Grs67:
            return kGrs67Facts;
        case Datum::Twd97:
            return kTwd97Facts;
    }
    throw std::logic_error("a datum without facts");
}

// Every datum, in the enum's order: where names are listed ("wgs84, grs67, twd67 or twd97").
inline constexpr std::array<Datum, 3> kDatums{Datum::Wgs84, Datum::Grs67, Datum::Twd97};

constexpr bool DatumsListedInOrder() {
    for (std::size_t i = 0; i < kDatums.size(); ++i)
        if (static_cast<std::size_t>(kDatums[i]) != i || FactsOf(kDatums[i]).Datum != kDatums[i])
            return false;
    return true;
}
static_assert(DatumsListedInOrder(), "kDatums lists every datum in the enum's order");

// The name users know a datum by, in headers, help and descriptions: GRS67 is TWD67's ellipsoid.
constexpr const char* DatumLabel(Datum d) { return FactsOf(d).Label; }
// The command line's word for the datum as users know it: "twd67" for GRS67.
constexpr const char* LabelWord(Datum d) {
    return FactsOf(d).Alias ? FactsOf(d).Alias : FactsOf(d).Name;
}
// Whether the datum has TM2 grids.
constexpr bool HasTm2Grid(Datum d) { return FactsOf(d).Tm2Zones[0].Epsg != 0; }

}  // namespace kestrome
