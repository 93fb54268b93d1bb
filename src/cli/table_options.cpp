/*
 * Turns the table-mode command-line options into settings and refuses combinations that cannot
 * work together. Parsing goes one option at a time and judges only that option's own value. EPSG
 * codes are then reconciled with what -i, -t and -m said, and a last check compares the collected
 * settings with each other and with the datums and formats. That last check reads settings that
 * any argument may change, so it belongs after all of them are in place. Bad input leaves as a
 * thrown UsageError whose text names the option at fault.
 */
#include "cli/table_options.h"

#include <algorithm>
#include <cctype>

#include "cli/options.h"
#include "table/fields.h"
#include "table/table_rows.h"

namespace kestrome::cli {
namespace {

// The range 0-15 is also written out by hand in the usage text below, so a change here needs one
// there.
constexpr int kMaxDecimals = 15;

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes of
// non-ASCII text can be where char is signed. Callers compare the lowered copy but quote the
// original text in their messages.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Keeps empty parts, so that the caller can refuse them: "2,,3" gives "2", "" and "3", a trailing
// comma gives a last empty part, and empty text gives one empty part.
std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        parts.push_back(text.substr(start, comma - start));
    parts.push_back(text.substr(start));
    return parts;
}

// `option` serves only the message, since --encoding and --output-encoding share this parser.
Charset ParseEncoding(const std::string& option, const std::string& text) {
    const std::string name = Lower(text);
    if (name == "utf-8" || name == "utf8") return Charset::Utf8;
    if (name == "big5" || name == "cp950") return Charset::Big5;
    throw UsageError(option + ": '" + text + "' is neither utf-8 nor big5");
}

// std::to_string writes six decimals, so 121 starts as "121.000000", is cut to "121." and ends as
// "121", while 120.5 ends as "120.5". The decimal point stops the trimming, so zeros of the whole
// part survive, as in "120".
std::string MeridianText(double value) {
    std::string s = std::to_string(value);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
}

// Digits alone make a column position; a sign, a blank or a letter makes the text a header name.
bool IsColumnNumber(const std::string& spec) {
    return !spec.empty() && spec.find_first_not_of("0123456789") == std::string::npos;
}

// Whether two parts of --columns name the same column: equal numbers ("02" is 2), or names
// that a header would match alike.
bool SameColumn(const std::string& a, const std::string& b) {
    if (IsColumnNumber(a) && IsColumnNumber(b)) {
        // Compares without leading zeros and as text, so no length of digits can overflow. For all
        // zeros the search gives npos, which std::min turns into the size: "0" and "00" both
        // become empty and count as equal.
        const size_t na = a.find_first_not_of('0'), nb = b.find_first_not_of('0');
        return a.substr(std::min(na, a.size())) == b.substr(std::min(nb, b.size()));
    }
    // A position and a name are never taken as equal here, because no header is at hand to tell
    // where the name stands.
    return !IsColumnNumber(a) && !IsColumnNumber(b) && SameColumnName(a, b);
}

}  // namespace

// Returns false for a name it does not know, without having called `value` or `flag`, so the
// caller can still try the option elsewhere. `value` is called once, and only in the branch that
// matched.
bool ParseTableOption(const std::string& name, const std::function<std::string()>& value,
                      const std::function<void()>& flag, TableOptions& o) {
    if (name == "--columns") {
        const std::string text = value();
        o.Columns = SplitCommas(text);
        const bool empty = std::any_of(o.Columns.begin(), o.Columns.end(),
                                       [](const std::string& c) { return c.empty(); });
        if (o.Columns.size() < 2 || o.Columns.size() > 3 || empty)
            throw UsageError(name + ": '" + text +
                             "' is not two or three column numbers or names, such as 2,3 or X,Y,H");
        // Compares each pair once. For "2,3,02" the first and third parts match, and the message
        // names '02', the later one.
        for (size_t i = 0; i < o.Columns.size(); ++i)
            for (size_t j = i + 1; j < o.Columns.size(); ++j)
                if (SameColumn(o.Columns[i], o.Columns[j]))
                    throw UsageError(name + ": '" + text + "' names column '" + o.Columns[j] +
                                     "' twice; give two or three different columns");
    } else if (name == "--zone-column") {
        o.ZoneColumn = value();
        if (o.ZoneColumn.empty())
            throw UsageError(name + " needs a column number or name, such as 4 or Zone");
    } else if (name == "--delimiter") {
        const std::string text = value();
        const std::string lower = Lower(text);
        // A comma, semicolon or real tab character is taken literally; tab and space may also be
        // given as words, in any case.
        if (text == "," || text == ";") {
            o.Delimiter = text[0];
        } else if (lower == "tab" || text == "\t") {
            o.Delimiter = '\t';
        } else if (lower == "space") {
            o.Delimiter = kBlankRuns;
        } else {
            throw UsageError(name + ": '" + text + "' is not ',', ';', tab or space");
        }
    } else if (name == "--header") {
        const std::string text = Lower(value());
        if (text != "yes" && text != "no") throw UsageError(name + ": say yes or no");
        o.Header = text == "yes";
    } else if (name == "--append") {
        flag();
        o.Append = true;
    } else if (name == "--encoding") {
        o.Encoding = ParseEncoding(name, value());
    } else if (name == "--output-encoding") {
        const std::string text = value();
        // Set on every use, so a later --output-encoding big5 also takes back the mark that an
        // earlier utf-8-bom asked for.
        o.OutputByteOrderMark = Lower(text) == "utf-8-bom" || Lower(text) == "utf8-bom";
        if (o.OutputByteOrderMark) {
            o.OutputEncoding = Charset::Utf8;
        } else {
            // Checked ahead of ParseEncoding so that the message can offer utf-8-bom, which
            // --encoding does not accept. The names here must match those ParseEncoding knows.
            const std::string lower = Lower(text);
            if (lower != "utf-8" && lower != "utf8" && lower != "big5" && lower != "cp950")
                throw UsageError(name + ": '" + text + "' is none of utf-8, utf-8-bom, big5");
            o.OutputEncoding = ParseEncoding(name, text);
        }
    } else if (name == "--decimals") {
        const std::string text = value();
        // Two digits at most keep std::stoi from overflowing, and the test for digits keeps it
        // from throwing: "05" gives 5, "16" fails the range check, and "-1" or "007" fail here.
        const bool digits = !text.empty() && text.size() <= 2 &&
                            text.find_first_not_of("0123456789") == std::string::npos;
        if (!digits || std::stoi(text) > kMaxDecimals)
            throw UsageError(name + ": '" + text + "' is not a whole number from 0 to " +
                             std::to_string(kMaxDecimals));
        o.Decimals = std::stoi(text);
    } else if (name == "--angle") {
        const std::string text = Lower(value());
        if (text == "deg") {
            o.Angles = AngleStyle::Degrees;
        } else if (text == "dm") {
            o.Angles = AngleStyle::DegreesMinutes;
        } else if (text == "dms") {
            o.Angles = AngleStyle::DegreesMinutesSeconds;
        } else {
            throw UsageError(name + ": '" + text + "' is not deg, dm or dms");
        }
    } else if (name == "--lat-first") {
        flag();
        o.LatitudeFirst = true;
    } else {
        return false;
    }
    return true;
}

// Returns the central meridian that the TM2 codes fix, or nothing when neither side is a TM2 code.
// The meridian is not stored in `c`; using the result is up to the caller.
std::optional<double> ApplyEpsgSystems(SystemChoice& c) {
    auto contradiction = [](const std::string& option, const EpsgSystem& s,
                            const std::string& why) {
        return UsageError(option + " contradicts " + DescribeEpsg(s) + ", " + why);
    };
    // Must run before InputTm2 is overwritten below, or the contradiction would be lost. With
    // EPSG:3824 as the source, -i tm2 is refused, while -i lonlat merely repeats what the code
    // says.
    if (c.From && c.InputTm2 && *c.InputTm2 != c.From->Grid) {
        throw contradiction(*c.InputTm2 ? "-i tm2" : "-i lonlat", *c.From,
                            c.From->Grid ? "whose values are TM2" : "whose values are lonlat");
    }
    if (c.To && c.TargetTm2 && *c.TargetTm2 != c.To->Grid) {
        throw contradiction(*c.TargetTm2 ? "-t tm2" : "-t lonlat", *c.To,
                            c.To->Grid ? "whose values are TM2" : "whose values are lonlat");
    }
    if (c.From) c.InputTm2 = c.From->Grid;
    if (c.To) c.TargetTm2 = c.To->Grid;

    std::optional<double> meridian;
    const EpsgSystem* fixing = nullptr;
    // Longitude/latitude codes are passed over, as they fix no meridian. EPSG:3828 to EPSG:3826
    // agree on 121, EPSG:3824 to EPSG:3825 gives 119, and EPSG:3826 to EPSG:3825 is refused for
    // 121 against 119.
    for (const std::optional<EpsgSystem>* s : {&c.From, &c.To}) {
        if (!*s || !(*s)->Grid) continue;
        if (meridian && *meridian != (*s)->CentralMeridian) {
            throw UsageError(DescribeEpsg(*fixing) + " and " + DescribeEpsg(**s) +
                             " lie in different TM2 zones, which cannot share one central "
                             "meridian; convert through longitude/latitude in two runs");
        }
        meridian = (*s)->CentralMeridian;
        // Points into `c`, so its From and To must not be reassigned while the messages below
        // still need it.
        fixing = &**s;
    }
    if (meridian && c.CentralMeridian && *c.CentralMeridian != *meridian) {
        // Prefers the user's own spelling of the -m value, and formats the number only when that
        // text is empty.
        const std::string given = c.CentralMeridianText.empty() ? MeridianText(*c.CentralMeridian)
                                                                : c.CentralMeridianText;
        throw contradiction("-m " + given, *fixing,
                            "whose central meridian is " + MeridianText(*meridian));
    }
    if (meridian && c.AutoZone)
        throw contradiction("-m auto", *fixing, "which fixes the central meridian");
    return meridian;
}

const char* TableUsageText() {
    return "Table mode (point numbers, notes and other columns kept):\n"
           "      --columns SPEC         the coordinate columns: two or three 1-based positions\n"
           "                             or header names (X,Y[,H]); switches table mode on\n"
           "      --zone-column SPEC     TM2 input: the column (1-based position or header\n"
           "                             name) giving each row's central meridian, 119 or 121\n"
           "      --delimiter ','|';'|tab|space   default: detected from the first lines\n"
           "      --header yes|no        default: a first row whose coordinates read as names\n"
           "      --append               add the results as new fields instead of replacing\n"
           "      --encoding utf-8|big5  default: detected (UTF-16 by its byte order mark)\n"
           "      --output-encoding utf-8  default: that of the input; utf-8-bom: UTF-8 starting\n"
           "                             with a byte order mark (for Excel)\n"
           "      --decimals N           N decimals (0-15) for TM2 and degrees, for aligned\n"
           "                             columns (default: the general format of plain lines)\n"
           "A row that cannot be converted is written unchanged (exit status 1).\n"
           "Angles and zones (both modes):\n"
           "      --angle deg|dm|dms     how longitudes and latitudes are written (default deg);\n"
           "                             read in any of these forms, with N/S/E/W\n"
           "      --lat-first            latitude before longitude, read and written\n"
           "  -m auto                    central meridian 119 west of 120E, else 121, per point\n"
           "                             (longitude/latitude input)\n"
           "FROM and TO may also be EPSG codes:\n"
           "  EPSG:3821 TWD67 lonlat       EPSG:3828 TWD67 TM2 121    EPSG:3827 TWD67 TM2 119\n"
           "  EPSG:3824 TWD97 lonlat       EPSG:3826 TWD97 TM2 121    EPSG:3825 TWD97 TM2 119\n"
           "  EPSG:4326 WGS84 lonlat\n";
}

}  // namespace kestrome::cli

namespace kestrome::cli {

// Throws for the first conflict found, so the order of the checks decides which message the user
// sees.
void CheckTableOptions(const Options& o) {
    const TableOptions& t = o.Table;
    if (t.Columns.empty()) {
        // Without --columns there is no table mode, so an option that only table mode uses is
        // refused instead of being silently ignored. Decimals below 0 means not given, as parsing
        // yields only 0 to 15.
        const char* tableOnly = t.Delimiter        ? "--delimiter"
                                : t.Header         ? "--header"
                                : t.Append         ? "--append"
                                : t.Encoding       ? "--encoding"
                                : t.OutputEncoding ? "--output-encoding"
                                : t.Decimals >= 0  ? "--decimals"
                                                   : nullptr;
        if (!t.ZoneColumn.empty()) tableOnly = "--zone-column";
        if (tableOnly) throw UsageError(std::string(tableOnly) + " needs --columns (table mode)");
    }
    if (o.Stages && !t.Columns.empty()) throw UsageError("--stages is for plain mode only");
    const bool planeMethod = o.Plane4 || !o.TransformFile.empty();
    // An explicit --angle deg equals the default and therefore passes.
    if (planeMethod && (t.AutoZone || t.LatitudeFirst || t.Angles != AngleStyle::Degrees))
        throw UsageError(
            "--method plane4 and --transform work on TM2 coordinates: no -m auto, --angle or "
            "--lat-first");
    if (o.Stages && (t.AutoZone || t.LatitudeFirst || t.Angles != AngleStyle::Degrees))
        throw UsageError("--stages writes the chain as it is: no -m auto, --angle or --lat-first");
    // WGS84 input counts as longitude/latitude whatever Input says. As -m auto is refused when
    // this is true and --zone-column when it is false, the two can never pass together.
    const bool readsGrid = o.From != Datum::Wgs84 && o.Input == InputFormat::Tm2;
    if (t.AutoZone && readsGrid)
        throw UsageError(
            "-m auto needs longitude/latitude input (-i lonlat or WGS84); TM2 "
            "values keep the central meridian they were projected with");
    if (!t.ZoneColumn.empty() && !readsGrid)
        throw UsageError("--zone-column is for TM2 input; longitude/latitude values have no zone");
    const bool writesGrid = o.To != Datum::Wgs84 && o.GridOutput;
    // TM2 output is left to the next check: --decimals 3 --angle dms with TM2 output gets the
    // message about --angle, the real obstacle there.
    if (t.Decimals >= 0 && t.Angles != AngleStyle::Degrees && !writesGrid)
        throw UsageError("--decimals is for TM2 and decimal degrees, not --angle dm or dms");
    if (t.Angles != AngleStyle::Degrees && writesGrid)
        throw UsageError(
            "--angle is for longitude/latitude output, and the output is TM2 "
            "(-t lonlat writes longitude/latitude)");
}

}  // namespace kestrome::cli
