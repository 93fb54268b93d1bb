#include "geodesy/shift_sets.h"

#include <cctype>

namespace kestrome {
namespace {

// The accuracy figures are those of the published comparison on common points (surveyed marks
// with coordinates in both datums) that docs/accuracy.md cites.
constexpr ShiftSet kSets[] = {
    {"default", "-752", "-358", "-179", "the default since version 1.3",
     "main island about 2.6 m mean, 4.8 m max; Penghu about 4.5 m"},
    {"garmin-taiwan", "-685", "-470", "-237", "updated Garmin values for the main island",
     "main island about 1.0 m"},
    {"garmin-penghu", "-752", "-349", "-179", "Garmin values for Penghu", "Penghu about 1.9 m"},
    {"1990", "-764.558", "-361.229", "-178.374",
     "the early university set (1990), used up to version 1.2",
     "main island about 13 m; Penghu about 16 m"},
};

}  // namespace

std::span<const ShiftSet> ShiftSets() { return kSets; }

const ShiftSet* FindShiftSet(std::string_view name) {
    for (const ShiftSet& set : kSets) {
        const std::string_view setName = set.Name;
        if (setName.size() != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(name[i])) == setName[i];
        if (same) return &set;
    }
    return nullptr;
}

}  // namespace kestrome
