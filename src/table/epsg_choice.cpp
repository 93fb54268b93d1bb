/*
 * Reconciles EPSG codes with the options that describe the same systems, and throws a
 * UsageConflict where they disagree. ApplyEpsgSystems compares first and only then writes the
 * codes' forms into the choice, returning the meridians that TM2 codes fix. The other two checks
 * change nothing: they throw or return, one for a zone column, one for a run within a single
 * datum.
 */
#include "table/epsg_choice.h"

#include "geodesy/errors.h"
#include "text/number_text.h"

namespace kestrome {
namespace {

// std::to_string writes six decimals, so 119.5 comes as 119.500000 and leaves as 119.5. The erase
// stops at the decimal point, which protects the last zero of 120.000000; the point itself goes
// afterwards.
std::string MeridianText(double value) {
    std::string s = std::to_string(value);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
}

const char* DatumName(Datum d) { return FactsOf(d).Name; }

}  // namespace

FixedMeridians ApplyEpsgSystems(SystemChoice& c) {
    auto contradiction = [](const std::string& option, const EpsgSystem& s,
                            const std::string& why) {
        return UsageConflict(option + " contradicts " + DescribeEpsg(s) + ", " + why);
    };
    if (c.From && c.InputTm2 && *c.InputTm2 != (c.From->Form == Form::Tm2)) {
        throw contradiction(
            *c.InputTm2 ? "-i tm2" : "-i lonlat", *c.From,
            c.From->Form == Form::Tm2 ? "whose values are TM2" : "whose values are lonlat");
    }
    if (c.To && c.TargetTm2 && *c.TargetTm2 != (c.To->Form == Form::Tm2)) {
        throw contradiction(
            *c.TargetTm2 ? "-t tm2" : "-t lonlat", *c.To,
            c.To->Form == Form::Tm2 ? "whose values are TM2" : "whose values are lonlat");
    }
    // These assignments must follow the two checks above, as they overwrite what the options said.
    // Without a code the option's value, set or unset, stays.
    if (c.From) c.InputTm2 = c.From->Form == Form::Tm2;
    if (c.To) c.TargetTm2 = c.To->Form == Form::Tm2;

    // -m is the source grid's meridian, and the target's too unless --target-meridian is given.
    auto check = [&](const EpsgSystem& s, const std::optional<double>& given,
                     const std::string& option, const std::string& text) {
        if (given && *given != s.CentralMeridian)
            throw contradiction(option + " " + (text.empty() ? MeridianText(*given) : text), s,
                                "whose central meridian is " + MeridianText(s.CentralMeridian));
        if (c.AutoZone) throw contradiction("-m auto", s, "which fixes the central meridian");
    };
    FixedMeridians fixed;
    if (c.From && c.From->Form == Form::Tm2) {
        check(*c.From, c.CentralMeridian, "-m", c.CentralMeridianText);
        fixed.Source = c.From->CentralMeridian;
    }
    if (c.To && c.To->Form == Form::Tm2) {
        // A --target-meridian takes the place of -m here. Otherwise -m counts for the target only
        // when the source has no grid, so the FROM block must run first: with FROM on 119, TO on
        // 121 and -m 119, fixed.Source is set and the 119 is not held against TO. The -m auto test
        // in check still applies.
        if (c.TargetMeridian)
            check(*c.To, c.TargetMeridian, "--target-meridian", c.TargetMeridianText);
        else
            check(*c.To, c.SourceGrid || fixed.Source ? std::nullopt : c.CentralMeridian, "-m",
                  c.CentralMeridianText);
        fixed.Target = c.To->CentralMeridian;
    }
    return fixed;
}

void CheckZoneColumnChoice(const SystemChoice& c, const std::string& zoneColumn) {
    const std::string zone = "--zone-column " + zoneColumn;
    if (c.AutoZone || c.CentralMeridian)
        throw UsageConflict(zone + " and -m " + (c.AutoZone ? "auto" : c.CentralMeridianText) +
                            " both give the central meridian; leave out one");
    if (c.TargetMeridian)
        throw UsageConflict(zone + " and --target-meridian " + c.TargetMeridianText +
                            " both give the central meridian; leave out one");
    // A longitude/latitude code passes, as it fixes no meridian.
    for (const std::optional<EpsgSystem>* s : {&c.From, &c.To})
        if (*s && (*s)->Form == Form::Tm2)
            throw UsageConflict(zone + " contradicts " + DescribeEpsg(**s) +
                                ", which fixes the central meridian");
}

// Both systems are taken to be in `datum`; their references are not compared here.
void CheckSameDatum(Datum datum, const Crs& source, const Crs& target) {
    const std::string same =
        std::string("FROM and TO are the same datum (") + DatumName(datum) + ")";
    if (datum == Datum::Wgs84)
        throw UsageConflict(same + ", which has only longitude/latitude: nothing to convert");
    if (source.Form != target.Form) return;
    if (source.Form != Form::Tm2)
        throw UsageConflict(same +
                            " and both are longitude/latitude: nothing to convert (-i tm2 "
                            "reads TM2, -t tm2 writes it)");
    if (source.CentralMeridian == target.CentralMeridian)
        throw UsageConflict(same + " and both are TM2 on central meridian " +
                            FloatToStr(source.CentralMeridian) +
                            ": nothing to convert (-t lonlat writes longitude/latitude, "
                            "--target-meridian another zone)");
}

}  // namespace kestrome
