/*
 * Turns the options of table mode into fields of a TableOptions, one option per call, and builds
 * their help text. ParseTableOption walks a chain of name comparisons and asks for the value, or
 * checks the flag, only inside the branch that matched, so an unknown name leaves the arguments
 * and the options as they were. Values are checked for form alone and a bad one throws a
 * UsageError quoting it as typed; whether a named column exists is found out later, from the first
 * record of each file. Options not given keep their defaults, which for the delimiter and the
 * encoding means detection from the text.
 */
#include "jobs/table_options.h"

#include <algorithm>
#include <cctype>

#include "jobs/options.h"
#include "table/epsg.h"
#include "table/fields.h"
#include "table/table_rows.h"

namespace kestrome::jobs {
namespace {

// The help text below spells this limit out as 0-15, so the two have to change together.
constexpr int kMaxDecimals = 15;

// Works byte by byte. The unsigned char parameter matters: std::tolower is undefined for negative
// values, which bytes above 127 become where char is signed.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Empty parts are kept, so that the caller can reject them: "2,,3" gives "2", "" and "3", "2,3,"
// ends with an empty part, and an empty text gives one empty part. A comma always separates, so a
// header name that holds one has to be given by its position.
std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        parts.push_back(text.substr(start, comma - start));
    parts.push_back(text.substr(start));
    return parts;
}

// Case does not matter, and cp950 is taken as another name for Big5. `option` is used only to
// begin the message.
Charset ParseEncoding(const std::string& option, const std::string& text) {
    const std::string name = Lower(text);
    if (name == "utf-8" || name == "utf8") return Charset::Utf8;
    if (name == "big5" || name == "cp950") return Charset::Big5;
    throw UsageError(option + ": '" + text + "' is neither utf-8 nor big5");
}

// The cast drops the fraction digits that std::to_string writes for a double: 121.0 becomes "121",
// not "121.000000".
std::string ZoneText(double meridian) { return std::to_string(static_cast<int>(meridian)); }

}  // namespace

// A repeated option replaces what the earlier one set. Some branches store the value before
// checking it, so after a UsageError `o` may hold the rejected value and is not to be used.
bool ParseTableOption(const std::string& name, const std::function<std::string()>& value,
                      const std::function<void()>& flag, TableOptions& o) {
    if (name == "--columns") {
        const std::string text = value();
        o.Columns = SplitCommas(text);
        const bool empty = std::any_of(o.Columns.begin(), o.Columns.end(),
                                       [](const std::string& c) { return c.empty(); });
        // "X" fails with one part, "X,Y,H,Z" with four, and "2,,3" has three parts but one of them
        // is empty.
        if (o.Columns.size() < 2 || o.Columns.size() > 3 || empty)
            throw UsageError(name + ": '" + text +
                             "' is not two or three column numbers or names, such as 2,3 or X,Y,H");
        // Compares each pair once: for three columns 0-1, 0-2 and 1-2. The size was checked above,
        // so there are never more than three comparisons.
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
        // Compared whole, so ",," is refused and text[0] is the entire value.
        if (text == "," || text == ";") {
            o.Delimiter = text[0];
        } else if (lower == "tab" || text == "\t") {
            // Either the word or a real tab character, as a shell can pass one.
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
        // The check comes first: a value given by mistake throws before the option takes effect.
        flag();
        o.Append = true;
    } else if (name == "--failed") {
        const std::string text = Lower(value());
        if (text == "keep") {
            o.Failed = FailedRows::Keep;
        } else if (text == "blank") {
            o.Failed = FailedRows::Blank;
        } else if (text == "drop") {
            o.Failed = FailedRows::Drop;
        } else {
            throw UsageError(name + ": '" + text + "' is not keep, blank or drop");
        }
    } else if (name == "--encoding") {
        // This replaces detection from the text, but an input recognised as UTF-16 is still read
        // as UTF-16.
        o.Encoding = ParseEncoding(name, value());
    } else if (name == "--output-encoding") {
        const std::string text = value();
        // Set on every use, so a later "--output-encoding utf-8" takes back the mark an earlier
        // "utf-8-bom" asked for.
        o.OutputByteOrderMark = Lower(text) == "utf-8-bom" || Lower(text) == "utf8-bom";
        if (o.OutputByteOrderMark) {
            o.OutputEncoding = Charset::Utf8;
        } else {
            const std::string lower = Lower(text);
            // Checked before ParseEncoding, whose own message would leave out utf-8-bom.
            if (lower != "utf-8" && lower != "utf8" && lower != "big5" && lower != "cp950")
                throw UsageError(name + ": '" + text + "' is none of utf-8, utf-8-bom, big5");
            o.OutputEncoding = ParseEncoding(name, text);
        }
    } else if (name == "--decimals") {
        const std::string text = value();
        // Two digits at most keep std::stoi far from overflow, and a sign is no digit: "07" gives
        // 7, while "-1", "007" and an empty text are refused.
        const bool digits = !text.empty() && text.size() <= 2 &&
                            text.find_first_not_of("0123456789") == std::string::npos;
        // The order matters: std::stoi runs only on digits, since on other text it could throw an
        // exception that is not a UsageError.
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

// The text is put together on the first call and kept in a static, so the returned pointer stays
// valid until the program ends. The zone numbers, their areas and the EPSG lines come from the
// functions and constants of the conversion itself; the other lines are literals to be kept in
// step with ParseTableOption by hand.
const char* TableUsageText() {
    static const std::string text =
        std::string(
            "Table mode (point numbers, notes and other columns kept):\n"
            "      --columns SPEC         the coordinate columns: two or three 1-based positions\n"
            "                             or header names (X,Y[,H]); switches table mode on\n"
            "      --zone-column SPEC     TM2 input: the column (1-based position or header\n"
            "                             name) giving each row's central meridian, 119 or 121\n"
            "      --delimiter ','|';'|tab|space   default: detected from the first lines\n"
            "      --header yes|no        default: a first row whose coordinates read as names\n"
            "      --append               add the results as new fields instead of replacing\n"
            "      --encoding utf-8|big5  default: detected (UTF-16 by its byte order mark)\n"
            "      --output-encoding utf-8|big5  default: that of the input; utf-8-bom: UTF-8\n"
            "                             starting with a byte order mark (for Excel)\n"
            "      --decimals N           N decimals (0-15) for TM2 and degrees, for aligned\n"
            "                             columns (default: the general format of plain lines);\n"
            "                             fewer than 6 on degrees (0.1 m) are warned about\n"
            "      --failed keep|blank|drop  a row that cannot be converted: written unchanged\n"
            "                             (default), with its coordinate fields emptied, or\n"
            "                             left out; each is reported (exit status 1)\n"
            "A row that cannot be converted is written unchanged (exit status 1).\n"
            "Angles and zones (both modes):\n"
            "      --angle deg|dm|dms     how longitudes and latitudes are written (default deg);\n"
            "                             read in any of these forms, with N/S/E/W\n"
            "      --lat-first            latitude before longitude, read and written\n") +
        "  -m auto                    central meridian per point (longitude/latitude input): " +
        ZoneText(kWestTm2Zone) + " in\n                             " +
        ZoneAreaGroups(kWestTm2Zone, "and") + ", " + ZoneText(kEastTm2Zone) + " in " +
        ZoneAreaGroups(kEastTm2Zone, "and") + "; elsewhere " + ZoneText(kWestTm2Zone) +
        "\n                             west of " + ZoneText(kAutoZoneSplit) + "E, else " +
        ZoneText(kEastTm2Zone) + "\nFROM and TO may also be EPSG codes:\n" + EpsgHelpLines();
    return text.c_str();
}

}  // namespace kestrome::jobs
