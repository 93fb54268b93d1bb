#pragma once
// The published three-parameter shifts from GRS67 (TWD67) to WGS84, by name. The window's
// parameter bar offers them in its context menu; kestrome-convert takes a name after -s.
#include <span>
#include <string_view>

namespace kestrome {

struct ShiftSet {
    const char* Name;
    const char* DX;  // as typed into the parameter bar
    const char* DY;
    const char* DZ;
    const char* Use;       // where it is published for
    const char* Accuracy;  // the published comparison on common points; empty when none
};

std::span<const ShiftSet> ShiftSets();

// The set of that name (case-insensitive); nullptr when there is none.
const ShiftSet* FindShiftSet(std::string_view name);

}  // namespace kestrome
