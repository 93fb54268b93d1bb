/*
 * Decides whether a set of table options can go together, then turns the requested columns into
 * zero-based positions in one file's first record. CheckTableOptions looks only at the options and
 * the run's formats and throws UsageConflict. FindTableLayout needs the file's first record and
 * returns its message as text, empty on success. Both take coordinate columns from the same list
 * and treat the zone column as one more after them. Nothing is kept between calls, so each file
 * gets its own layout.
 */
#include "table/table_columns.h"

#include <algorithm>
#include <string_view>

#include "geodesy/errors.h"

namespace kestrome {
namespace {

// Only ASCII digits count, so "+2", "2.0" and an empty text are names, while "0" is a number by
// form although no column has it.
bool IsColumnNumber(const std::string& spec) {
    return !spec.empty() && spec.find_first_not_of("0123456789") == std::string::npos;
}

// The fields at `positions` of a header, such as "'E' (column 2), 'E' (column 5)".
std::string ColumnList(const std::vector<std::string>& fields,
                       const std::vector<size_t>& positions) {
    // Positions are zero-based inside and one-based in messages, so position 1 is shown as column
    // 2, the number a user can give back.
    std::string list;
    for (const size_t k : positions)
        list +=
            (list.empty() ? "'" : ", '") + fields[k] + "' (column " + std::to_string(k + 1) + ")";
    return list;
}

}  // namespace

bool SameColumn(const std::string& a, const std::string& b) {
    if (IsColumnNumber(a) && IsColumnNumber(b)) {
        // Leading zeros are skipped and the rest compared as text, so a long run of digits cannot
        // overflow. "02" and "2" both leave "2"; for "00" the search finds nothing, and the cap at
        // the size leaves an empty text, equal to that of "0".
        const size_t na = a.find_first_not_of('0'), nb = b.find_first_not_of('0');
        return a.substr(std::min(na, a.size())) == b.substr(std::min(nb, b.size()));
    }
    // A number and a name are not equal here, though they may turn out to be one column once a
    // header is read; FindTableLayout catches that by position.
    return !IsColumnNumber(a) && !IsColumnNumber(b) && SameColumnName(a, b);
}

void CheckTableOptions(const TableOptions& t, const TableRun& run) {
    // Without coordinate columns the run is in plain mode. The message names one option only: the
    // first one set in the order of this chain.
    if (t.Columns.empty()) {
        const char* tableOnly = t.Delimiter        ? "--delimiter"
                                : t.Header         ? "--header"
                                : t.Append         ? "--append"
                                : t.Encoding       ? "--encoding"
                                : t.OutputEncoding ? "--output-encoding"
                                : t.Decimals >= 0  ? "--decimals"
                                : t.Failed         ? "--failed"
                                                   : nullptr;
        // Tested last and overwrites the choice above, so the zone column is the one named when
        // several are set.
        if (!t.ZoneColumn.empty()) tableOnly = "--zone-column";
        if (tableOnly)
            throw UsageConflict(std::string(tableOnly) + " needs --columns (table mode)");
    }
    if (run.Stages && !t.Columns.empty()) throw UsageConflict("--stages is for plain mode only");
    if (run.PlaneMethod && (t.AutoZone || t.LatitudeFirst || t.Angles != AngleStyle::Degrees))
        throw UsageConflict(
            "--method plane4 and --transform work on TM2 coordinates: no -m auto, --angle or "
            "--lat-first");
    if (run.Stages && (t.AutoZone || t.LatitudeFirst || t.Angles != AngleStyle::Degrees))
        throw UsageConflict(
            "--stages writes the chain as it is: no -m auto, --angle or --lat-first");
    if (t.AutoZone && run.ReadsGrid)
        throw UsageConflict(
            "-m auto needs longitude/latitude input (-i lonlat or WGS84); TM2 "
            "values keep the central meridian they were projected with");
    if (!t.ZoneColumn.empty() && !run.ReadsGrid)
        throw UsageConflict(
            "--zone-column is for TM2 input; longitude/latitude values have no zone");
    // With TM2 output this rule is passed over, and the next one reports the angle style instead.
    if (t.Decimals >= 0 && t.Angles != AngleStyle::Degrees && !run.WritesGrid)
        throw UsageConflict("--decimals is for TM2 and decimal degrees, not --angle dm or dms");
    if (t.Angles != AngleStyle::Degrees && run.WritesGrid)
        throw UsageConflict(
            "--angle is for longitude/latitude output, and the output is TM2 "
            "(-t lonlat writes longitude/latitude)");
}

// On failure the layout may be partly filled and `header` is left untouched, so use them only when
// the returned text is empty.
std::string FindTableLayout(const TableOptions& t, const std::vector<std::string>& first,
                            const PointCodec& codec, const std::string& name, TableLayout& layout,
                            bool& header) {
    layout.Append = t.Append;
    layout.Failed = t.Failed.value_or(FailedRows::Keep);
    // A zone column's zone is written back only beside TM2 results.
    layout.AppendZone = t.Append && (t.AutoZone || (!t.ZoneColumn.empty() && codec.WritesGrid()));
    if (!t.ZoneColumn.empty()) layout.ZoneName = codec.ZoneName();
    // The coordinate columns, then the zone column.
    std::vector<std::string> specs = t.Columns;
    if (!t.ZoneColumn.empty()) specs.push_back(t.ZoneColumn);
    bool named = false;
    // Room for three coordinate columns and the zone column; more entries in Columns would write
    // past the end.
    size_t positions[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < specs.size(); ++i) {
        const std::string& spec = specs[i];
        // The length test comes before the conversion, so std::stoul sees at most five digits and
        // cannot throw. "3" gives position 2; "0" or "123456" falls through and is looked up as a
        // header name.
        if (IsColumnNumber(spec) && spec.size() < 6 && std::stoul(spec) >= 1) {
            positions[i] = std::stoul(spec) - 1;
            continue;
        }
        named = true;
        // The name as written first; letter case ignored only where that finds one field.
        std::vector<size_t> exact, anyCase;
        for (size_t k = 0; k < first.size(); ++k) {
            if (!SameColumnName(first[k], spec)) continue;
            anyCase.push_back(k);
            if (SameColumnName(first[k], spec, false)) exact.push_back(k);
        }
        // An unset Header does not equal false, so this applies only when the user ruled a header
        // out.
        if (t.Header == false)
            return "file " + name + " has no header field named '" + spec + "' (--header no)";
        if (anyCase.empty()) {
            std::string fields;
            for (const std::string& f : first) fields += (fields.empty() ? "'" : ", '") + f + "'";
            return "file " + name + " has no header field named '" + spec + "'; its fields are " +
                   fields;
        }
        if (exact.size() > 1)
            return "file " + name + " has more than one field named '" + spec +
                   "': " + ColumnList(first, exact) + "; give the column's number";
        if (exact.empty() && anyCase.size() > 1)
            return "file " + name + " has more than one field named '" + spec +
                   "' when letter case is ignored: " + ColumnList(first, anyCase) +
                   "; give the name as the header writes it, or the column's number";
        // For "e", a header "E,e" gives position 1 through the exact match, and a header "E,N"
        // gives position 0 through the single match without case.
        positions[i] = exact.empty() ? anyCase[0] : exact[0];
    }
    // Positions are compared, not the texts: with the header "id,E,N", "E" and "2" both give
    // position 1. The zone column is last in specs, so an index of Columns.size() selects its
    // message.
    for (size_t i = 1; i < specs.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (positions[i] == positions[j])
                return i < t.Columns.size()
                           ? "--columns: '" + specs[j] + "' and '" + specs[i] +
                                 "' are the same column of file " + name
                           : "--zone-column: '" + specs[i] + "' is also the coordinate column '" +
                                 specs[j] + "' of file " + name;
    // A numbered column has not been compared with the width of this record, so a position may lie
    // past its end.
    layout.First = positions[0];
    layout.Second = positions[1];
    if (t.Columns.size() > 2) layout.Height = positions[2];
    if (!t.ZoneColumn.empty()) layout.Zone = positions[t.Columns.size()];
    header = t.Header.value_or(named);
    // Only numbers were given and no header option, so the coordinate values themselves decide. A
    // record too short to hold both columns keeps `header` false.
    if (!t.Header && !named && layout.First < first.size() && layout.Second < first.size()) {
        const std::string_view coordinates[] = {first[layout.First], first[layout.Second]};
        header = IsHeaderRow(coordinates, codec.ReadsLongitudeLatitude());
    }
    if (header && t.Append) {
        // A file written with --append already: its results would come twice.
        std::vector<std::string> added{codec.FirstName(), codec.SecondName()};
        if (codec.WritesThree()) added.push_back(codec.ThirdName());
        if (layout.AppendZone) added.push_back(layout.ZoneName);
        std::string twice;
        for (const std::string& a : added)
            for (const std::string& field : first)
                if (SameColumnName(field, a)) {
                    twice += (twice.empty() ? "" : ", ") + a;
                    break;
                }
        if (!twice.empty())
            return "file " + name + " already has the fields " + twice + " that --append adds";
    }
    return {};
}

}  // namespace kestrome
