/*
 * Answers questions about two constant tables, the EPSG systems and the zone areas, by walking
 * them from the front. The lookups return pointers into the tables, or nullptr when nothing fits,
 * except that a text with an unknown EPSG code throws. The text builders derive their lists from
 * the same tables, so an added entry shows up in messages and help too.
 */
#include "table/epsg.h"

#include <algorithm>
#include <cmath>

#include "geodesy/errors.h"

namespace kestrome {
std::span<const EpsgSystem> EpsgSystems() { return kEpsgSystems; }

std::optional<EpsgSystem> FindEpsgSystem(std::string_view text) {
    constexpr std::string_view kPrefix = "epsg:";
    if (text.size() < kPrefix.size()) return std::nullopt;
    for (size_t i = 0; i < kPrefix.size(); ++i) {
        const char c = text[i];
        // Only ASCII capitals are folded, so the result does not depend on the locale.
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != kPrefix[i]) return std::nullopt;
    }
    const std::string_view digits = text.substr(kPrefix.size());
    for (const EpsgSystem& s : kEpsgSystems) {
        // Compared as text, so "EPSG:03826" or a blank after the colon matches nothing and ends in
        // the error below.
        if (digits == std::to_string(s.Code)) return s;
    }
    std::string known;
    for (const EpsgSystem& s : kEpsgSystems)
        known += (known.empty() ? "" : ", ") + std::to_string(s.Code);
    throw Error("unknown code '" + std::string(text) + "' (EPSG codes known: " + known + ")");
}

std::string DescribeEpsg(const EpsgSystem& system) {
    return "EPSG:" + std::to_string(system.Code) + " (" + system.Name + ")";
}

// centralMeridian counts only for TM2 and UTM, where it must be exactly equal; for UTM it is the
// zone number, such as 51. For the other forms it is ignored.
const EpsgSystem* FindEpsgSystem(Datum datum, Form form, double centralMeridian) {
    for (const EpsgSystem& s : kEpsgSystems)
        if (s.Datum == datum && s.Form == form &&
            ((form != Form::Tm2 && form != Form::Utm) || s.CentralMeridian == centralMeridian))
            return &s;
    return nullptr;
}

// Several datums share a meridian, so each is taken once.
std::vector<double> Tm2Zones() {
    std::vector<double> zones;
    for (const EpsgSystem& s : kEpsgSystems)
        if (s.Form == Form::Tm2 &&
            std::find(zones.begin(), zones.end(), s.CentralMeridian) == zones.end())
            zones.push_back(s.CentralMeridian);
    std::sort(zones.begin(), zones.end());
    return zones;
}

std::string Tm2ZonesText() {
    const std::vector<double> zones = Tm2Zones();
    std::string text;
    for (size_t i = 0; i < zones.size(); ++i) {
        // The last zone is joined by "or", those before it by commas.
        if (i > 0) text += i + 1 == zones.size() ? " or " : ", ";
        text += std::to_string(static_cast<int>(zones[i]));
    }
    return text;
}

// The first match in table order wins. Taiwan's first two boxes share part of the edge at latitude
// 25.35, where either gives zone 121.
const ZoneArea* ZoneAreaAt(double longitude, double latitude) {
    for (const ZoneArea& a : kZoneAreas)
        if (longitude >= a.West && longitude <= a.East && latitude >= a.South &&
            latitude <= a.North)
            return &a;
    return nullptr;
}

bool NearZoneAreaEdge(double longitude, double latitude, double margin) {
    for (const ZoneArea& a : kZoneAreas) {
        // Most points lie well away from most areas: one look at the widened box settles them.
        if (longitude < a.West - margin || longitude > a.East + margin ||
            latitude < a.South - margin || latitude > a.North + margin)
            continue;
        // This alone would also match places far away on the same meridian or parallel, hence the
        // box test first. With a margin of 0.01, longitude 119.255 at latitude 23.5 is 0.005 from
        // Penghu's west edge and counts; 119.5 lies well inside and does not.
        if (std::fabs(longitude - a.West) <= margin || std::fabs(longitude - a.East) <= margin ||
            std::fabs(latitude - a.South) <= margin || std::fabs(latitude - a.North) <= margin)
            return true;
    }
    return false;
}

// Kinmen has two boxes but is named once. A zone without areas gives an empty text.
std::string ZoneAreaGroups(double zone, const char* lastJoin) {
    std::vector<std::string> groups;
    for (const ZoneArea& a : kZoneAreas)
        if (a.Zone == zone && std::find(groups.begin(), groups.end(), a.Group) == groups.end())
            groups.push_back(a.Group);
    std::string text;
    for (size_t i = 0; i < groups.size(); ++i) {
        if (i > 0) text += i + 1 == groups.size() ? std::string(" ") + lastJoin + " " : ", ";
        text += groups[i];
    }
    return text;
}

std::string EpsgHelpLines() {
    std::string text;
    // Counts the entries on the current line, not characters.
    size_t column = 0;
    for (size_t i = 0; i < kEpsgSystems.size(); ++i) {
        const EpsgSystem& s = kEpsgSystems[i];
        // For UTM this is the zone number, so zone 51 gives "UTM 51N".
        const std::string number = std::to_string(static_cast<int>(s.CentralMeridian));
        std::string entry = "EPSG:" + std::to_string(s.Code) + " " + DatumLabel(s.Datum);
        switch (s.Form) {
            case Form::Tm2:
                entry += " TM2 " + number;
                break;
            case Form::LonLat:
                entry += " lonlat";
                break;
            case Form::Utm:
                entry += " UTM " + number + "N";
                break;
            case Form::Xyz:
                entry += " xyz";
                break;
        }
        if (column == 0) text += "  ";
        // UTM and X, Y, Z on lines of their own.
        const bool lineEnds = i + 1 == kEpsgSystems.size() ||
                              kEpsgSystems[i + 1].Datum != s.Datum ||
                              IsOuterForm(kEpsgSystems[i + 1].Form) != IsOuterForm(s.Form);
        // Pads to a fixed width so that the columns line up: "EPSG:3821 TWD67 lonlat" has 22
        // characters and gets 7 blanks. A longer entry would be cut, so new labels must fit. The
        // last entry of a line stays unpadded.
        if (!lineEnds) entry.resize(column == 0 ? 29 : 27, ' ');
        text += entry;
        column = lineEnds ? 0 : column + 1;
        if (lineEnds) text += '\n';
    }
    return text;
}

}  // namespace kestrome
