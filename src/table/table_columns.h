#pragma once
// Table mode's choices: the coordinate columns by position or header name, each row's zone
// column, whether a first row is a header, and which of these go with the run's formats.
#include <optional>
#include <string>
#include <vector>

#include "table/angle.h"
#include "table/encoding.h"
#include "table/point_codec.h"
#include "table/table_rows.h"

namespace kestrome {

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
    std::optional<FailedRows> Failed;       // --failed: empty: kept as they were
    // Also in plain mode:
    AngleStyle Angles = AngleStyle::Degrees;
    bool LatitudeFirst = false;
    bool AutoZone = false;  // -m auto
};

// Whether two parts of --columns name the same column: equal numbers ("02" is 2), or names
// that a header would match alike.
bool SameColumn(const std::string& a, const std::string& b);

// What the run does, as the table options' rules need it.
struct TableRun {
    bool ReadsGrid = false;    // TM2 input
    bool WritesGrid = false;   // TM2 output
    bool Stages = false;       // --stages
    bool PlaneMethod = false;  // --method plane4 or --transform: TM2 on the plane
};
// Options that do not go together (table-mode options without --columns, -m auto with TM2
// input...): a UsageConflict.
void CheckTableOptions(const TableOptions& options, const TableRun& run);

// Finds one file's layout from the values of its first record: the coordinate columns and the
// zone column by position or header name, and whether that record is a header. `codec`
// converts the run's points. The message when the columns are not found (`fileName` names the
// file in it), else empty.
std::string FindTableLayout(const TableOptions& options, const std::vector<std::string>& first,
                            const PointCodec& codec, const std::string& fileName,
                            TableLayout& layout, bool& header);

}  // namespace kestrome
