#pragma once
// The command-line options of table mode, angles, zones and EPSG names.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "table/angle.h"
#include "table/encoding.h"
#include "table/epsg.h"

namespace kestrome::cli {

struct TableOptions {
    std::vector<std::string> Columns;  // --columns: empty for plain mode
    std::string ZoneColumn;            // --zone-column: each TM2 row's zone; empty: none
    std::optional<char> Delimiter;     // ',', ';', '\t' or kBlankRuns; empty: detected
    std::optional<bool> Header;        // empty: detected
    bool Append = false;
    std::optional<Charset> Encoding;        // empty: detected
    std::optional<Charset> OutputEncoding;  // empty: that of the input
    bool OutputByteOrderMark = false;       // --output-encoding utf-8-bom
    int Decimals = -1;                      // --decimals: fixed decimals; -1: general format
    // Also in plain mode:
    AngleStyle Angles = AngleStyle::Degrees;
    bool LatitudeFirst = false;
    bool AutoZone = false;  // -m auto
};

// Takes one of the options above (not -m); false when `name` is none of them. `value` gives
// the option's value, `flag` checks that it has none; both throw UsageError.
bool ParseTableOption(const std::string& name, const std::function<std::string()>& value,
                      const std::function<void()>& flag, TableOptions& options);

// FROM and TO given as EPSG codes: the datum, what the values are (`inputTm2`, `targetTm2`)
// and the central meridian, with every contradiction of options a UsageError.
struct SystemChoice {
    std::optional<EpsgSystem> From, To;
    std::optional<bool> InputTm2, TargetTm2;
    std::optional<double> CentralMeridian;  // given with -m
    std::string CentralMeridianText;        // as given, for messages
    bool AutoZone = false;
};
// Returns the central meridian the codes fix, if any.
std::optional<double> ApplyEpsgSystems(SystemChoice& choice);

// The options' help text.
const char* TableUsageText();

}  // namespace kestrome::cli
