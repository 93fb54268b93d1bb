#pragma once
// TM2 zones: the central meridian chosen per point (-m auto), the check that a point lies in
// the zone it is projected in, and the count behind the one warning per file.
#include <cstddef>
#include <string>

#include "geodesy/chains.h"
#include "table/epsg.h"

namespace kestrome {

// Half the width of a TM2 zone: points farther from the central meridian are in the wrong one.
inline constexpr double kZoneHalfWidth = 1.5;

// The central meridian -m auto takes for a point's longitude and latitude: that of the zone area
// it lies in (kZoneAreas: Penghu, Kinmen and Matsu 119, Taiwan 121), else 119 west of 120°E
// and 121 otherwise.
double AutoCentralMeridian(Extended longitude, Extended latitude);

bool OutsideZone(Extended longitude, double centralMeridian);
// The same for a TM2 point on `datum`'s grid about `centralMeridian`, by the longitude the
// chain's first stage gives it. The point's EstimateTm2DeltaLongitude, when the caller has it
// already, settles all but the points next to the edge.
bool Tm2OutsideZone(Datum datum, Extended easting, Extended northing, double centralMeridian);
bool Tm2OutsideZone(Datum datum, Extended easting, Extended northing, double centralMeridian,
                    double estimatedDeltaLongitude);

// What the zone check finds for a point converted about `centralMeridian`: lying in a zone area
// (ZoneAreaAt, nullptr for none) of another zone, or in none and more than kZoneHalfWidth from
// the meridian (`outsideZone`), or neither.
enum class ZoneFit { Fits, OutsideZone, AreaOfWestZone, AreaOfEastZone };
ZoneFit FitOfZone(const ZoneArea* area, bool outsideZone, double centralMeridian);

// The chain's grid stage about `centralMeridian` instead of the conversion's target meridian.
GridPoint GridStageAbout(const ConversionChain& chain, const Conversion& conversion,
                         const GeographicPoint& target, double centralMeridian);

// Points of one kind, in one file or one part of it.
struct LineTally {
    size_t Count = 0;
    size_t FirstLine = 0;  // line of the first point counted; 0 when none

    void Note(size_t line) {
        if (Count++ == 0) FirstLine = line;
    }
    // Adds a later part whose lines are counted from `lineBase` + 1.
    void Add(const LineTally& later, size_t lineBase) {
        if (later.Count == 0) return;
        if (Count == 0) FirstLine = lineBase + later.FirstLine;
        Count += later.Count;
    }
};

// Points outside their zone.
struct ZoneTally : LineTally {
    // The warning, without "FILE: warning: " and line end; empty when no point was counted.
    std::string Warning() const;
};

}  // namespace kestrome
