#include "table/epsg.h"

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

}  // namespace kestrome
