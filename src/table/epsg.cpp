#include "table/epsg.h"

#include <algorithm>
#include <array>

#include "geodesy/errors.h"

namespace kestrome {
namespace {

constexpr std::array<EpsgSystem, 7> kSystems{{
    {3821, Datum::Grs67, false, 0, "TWD67"},
    {3828, Datum::Grs67, true, 121, "TWD67 / TM2 zone 121"},
    {3827, Datum::Grs67, true, 119, "TWD67 / TM2 zone 119"},
    {3824, Datum::Twd97, false, 0, "TWD97"},
    {3826, Datum::Twd97, true, 121, "TWD97 / TM2 zone 121"},
    {3825, Datum::Twd97, true, 119, "TWD97 / TM2 zone 119"},
    {4326, Datum::Wgs84, false, 0, "WGS 84"},
}};

}  // namespace

std::span<const EpsgSystem> EpsgSystems() { return kSystems; }

std::optional<EpsgSystem> FindEpsgSystem(std::string_view text) {
    constexpr std::string_view kPrefix = "epsg:";
    if (text.size() < kPrefix.size()) return std::nullopt;
    for (size_t i = 0; i < kPrefix.size(); ++i) {
        const char c = text[i];
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != kPrefix[i]) return std::nullopt;
    }
    const std::string_view digits = text.substr(kPrefix.size());
    for (const EpsgSystem& s : kSystems) {
        if (digits == std::to_string(s.Code)) return s;
    }
    std::string known;
    for (const EpsgSystem& s : kSystems)
        known += (known.empty() ? "" : ", ") + std::to_string(s.Code);
    throw Error("unknown code '" + std::string(text) + "' (EPSG codes known: " + known + ")");
}

std::string DescribeEpsg(const EpsgSystem& system) {
    return "EPSG:" + std::to_string(system.Code) + " (" + system.Name + ")";
}

const EpsgSystem* FindEpsgSystem(Datum datum, bool grid, double centralMeridian) {
    for (const EpsgSystem& s : kSystems)
        if (s.Datum == datum && s.Grid == grid && (!grid || s.CentralMeridian == centralMeridian))
            return &s;
    return nullptr;
}

std::vector<double> Tm2Zones() {
    std::vector<double> zones;
    for (const EpsgSystem& s : kSystems)
        if (s.Grid && std::find(zones.begin(), zones.end(), s.CentralMeridian) == zones.end())
            zones.push_back(s.CentralMeridian);
    std::sort(zones.begin(), zones.end());
    return zones;
}

std::string Tm2ZonesText() {
    const std::vector<double> zones = Tm2Zones();
    std::string text;
    for (size_t i = 0; i < zones.size(); ++i) {
        if (i > 0) text += i + 1 == zones.size() ? " or " : ", ";
        text += std::to_string(static_cast<int>(zones[i]));
    }
    return text;
}

std::string EpsgHelpLines() {
    std::string text;
    size_t column = 0;
    for (size_t i = 0; i < kSystems.size(); ++i) {
        const EpsgSystem& s = kSystems[i];
        std::string entry = "EPSG:" + std::to_string(s.Code) + " " + DatumLabel(s.Datum) +
                            (s.Grid ? " TM2 " + std::to_string(static_cast<int>(s.CentralMeridian))
                                    : std::string(" lonlat"));
        if (column == 0) text += "  ";
        const bool lineEnds = i + 1 == kSystems.size() || kSystems[i + 1].Datum != s.Datum;
        if (!lineEnds) entry.resize(column == 0 ? 29 : 27, ' ');
        text += entry;
        column = lineEnds ? 0 : column + 1;
        if (lineEnds) text += '\n';
    }
    return text;
}

}  // namespace kestrome
