#pragma once
// FROM and TO as a run gives them: EPSG codes, datum words and the options that say what the
// values are and which TM2 zone they use. The rules by which these contradict each other, each
// a UsageConflict that names both sides.
#include <optional>
#include <string>

#include "table/epsg.h"

namespace kestrome {

// FROM and TO given as EPSG codes: the datum, what the values are (`inputTm2`, `targetTm2`)
// and the central meridians, with every contradiction of options a UsageConflict.
struct SystemChoice {
    std::optional<EpsgSystem> From, To;
    std::optional<bool> InputTm2, TargetTm2;
    std::optional<double> CentralMeridian;  // given with -m
    std::string CentralMeridianText;        // as given, for messages
    std::optional<double> TargetMeridian;   // given with --target-meridian
    std::string TargetMeridianText;
    bool AutoZone = false;
    // FROM reads TM2 (when it is no code): then -m is the source's meridian, not the target's.
    bool SourceGrid = false;
};
// The central meridians the codes fix: the source's by FROM, the target's by TO.
struct FixedMeridians {
    std::optional<double> Source, Target;
};
FixedMeridians ApplyEpsgSystems(SystemChoice& choice);

// A zone column (`zoneColumn`, as given) gives each row's central meridian: -m,
// --target-meridian and a TM2 code may not give one too.
void CheckZoneColumnChoice(const SystemChoice& choice, const std::string& zoneColumn);

// Within one datum a conversion changes what the values are (TM2 or longitude/latitude) or the
// TM2 zone; with neither there is nothing to convert, which is most likely a mistaken FROM or TO.
void CheckSameDatum(Datum datum, const Crs& source, const Crs& target);

}  // namespace kestrome
