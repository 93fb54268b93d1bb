/*
 * Turns the command line's words into one checked Options value, or throws a UsageError that says
 * what is wrong. ReadOptions works in two stages. A loop first reads the words in any order into
 * Options, the positional list and a SystemChoice, which notes what was said about forms and
 * meridians. Only then are the datums and EPSG codes resolved, because a code may fix or
 * contradict a form or zone given elsewhere on the line. Requests with a UTM or X, Y, Z side
 * finish in CheckOuterForms; the others go through the remaining conflict checks, which may also
 * add warnings.
 */
#include "jobs/options.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "geodesy/bounds.h"
#include "geodesy/errors.h"
#include "geodesy/shift_sets.h"
#include "geodesy/transverse_mercator.h"
#include "table/epsg_choice.h"
#include "table/table_columns.h"
#include "text/number_text.h"

namespace kestrome::jobs {
namespace {

// The lambda takes an unsigned char because tolower is undefined for negative values, which the
// bytes of non-ASCII text can be where char is signed.
std::string Lower(std::string_view s) {
    std::string r(s);
    std::transform(r.begin(), r.end(), r.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return r;
}

// Only the typed text is lowered, so names and aliases in the datum table must be lower case to be
// found. The error lists the table's own words, so a datum added there shows up in it.
Datum ParseDatum(std::string_view text) {
    const std::string name = Lower(text);
    std::vector<const char*> words;  // each datum's name, then its alias
    for (const Datum d : kDatums) {
        const DatumFacts& f = FactsOf(d);
        if (name == f.Name || (f.Alias && name == f.Alias)) return d;
        words.push_back(f.Name);
        if (f.Alias) words.push_back(f.Alias);
    }
    std::string known;
    // Three words A, B and C become "A, B or C".
    for (size_t i = 0; i < words.size(); ++i)
        known += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + std::string(words[i]);
    throw UsageError("unknown datum '" + std::string(text) + "' (" + known + ")");
}

// `option` is the spelling the user typed, -i or --input, so that the error quotes it back.
Form ParseFormat(const std::string& option, std::string_view text) {
    const std::string name = Lower(text);
    if (name == "tm2") return Form::Tm2;
    if (name == "lonlat") return Form::LonLat;
    if (name == "utm") return Form::Utm;
    if (name == "xyz") return Form::Xyz;
    throw UsageError(option + ": '" + std::string(text) + "' is none of tm2, lonlat, utm, xyz");
}

// These words must stay the ones ParseFormat accepts, as error messages quote them to the user.
const char* FormWord(Form form) {
    switch (form) {
        case Form::Tm2:
            return "tm2";
        case Form::LonLat:
            return "lonlat";
        case Form::Utm:
            return "utm";
        case Form::Xyz:
            return "xyz";
    }
    return "";
}

// The UTM zone -m gives: 50 or 51, or their meridians 117 and 123.
int UtmZoneOfMeridian(double m) {
    // Exact comparison is enough, since whole numbers are exact in a double: 50 and 117 both give
    // zone 50, while 117.5 gives 0 and is refused.
    const int zone = m == kWestUtmZone || m == UtmCentralMeridian(kWestUtmZone)   ? kWestUtmZone
                     : m == kEastUtmZone || m == UtmCentralMeridian(kEastUtmZone) ? kEastUtmZone
                                                                                  : 0;
    if (zone == 0)
        throw UsageError("-m: UTM zone 50 or 51 (central meridian 117 or 123), not " +
                         FloatToStr(m));
    return zone;
}

// UTM and X, Y, Z: the UTM zone (-m 50 or 51, or their meridians 117 and 123, or a UTM code's;
// a UTM target without either takes each point's zone from its longitude) and what these forms
// leave out.
void CheckOuterForms(Options& o, const SystemChoice& systems, bool sourceZoneFixed,
                     bool targetZoneFixed) {
    // Both sides are checked in one loop, each with the option that names it in the error.
    for (const auto& [form, datum, option] :
         {std::tuple{o.Input, o.From, "-i"}, std::tuple{o.Target, o.To, "-t"}})
        if (form == Form::Utm && datum != Datum::Wgs84)
            throw UsageError(std::string(option) +
                             " utm: UTM zones 50N and 51N are on WGS84, not " + DatumLabel(datum));
    const std::optional<double> meridian = systems.CentralMeridian;
    if (o.Input == Form::Utm || o.Target == Form::Utm) {
        if (o.Table.AutoZone)
            throw UsageError(
                "-m auto chooses a TM2 zone; for UTM give -m 50 or 51, or leave it "
                "out for a UTM target");
        // A UTM code names its zone: -m may say the same, nothing else.
        const std::optional<EpsgSystem>& zoneCode =
            systems.From && systems.From->Form == Form::Utm ? systems.From : systems.To;
        // When FROM has no UTM code, zoneCode refers to TO's system, which may be empty or of
        // another form, so it has to be tested again.
        const bool codeZone = zoneCode && zoneCode->Form == Form::Utm;
        if (meridian) {
            // For a UTM code the field CentralMeridian holds the zone number, not degrees, and is
            // compared with the zone and not with -m itself. So -m 117 agrees with a code for zone
            // 50, as both come to 50.
            o.UtmZone = UtmZoneOfMeridian(*meridian);
            if (codeZone && o.UtmZone != static_cast<int>(zoneCode->CentralMeridian))
                throw UsageError("-m " + systems.CentralMeridianText + " contradicts " +
                                 DescribeEpsg(*zoneCode) + ", whose zone is " +
                                 FloatToStr(zoneCode->CentralMeridian));
            // -m was the UTM zone: a TM2 side keeps zone 121 unless its EPSG code says 119.
            if (!sourceZoneFixed) o.CentralMeridian = kEastTm2Zone;
            if (!targetZoneFixed) o.TargetCentralMeridian = kEastTm2Zone;
        } else if (o.Input == Form::Utm && !(systems.From && systems.From->Form == Form::Utm)) {
            // Only a source needs the zone up front: an easting and northing do not tell which
            // zone they are in, whereas a target zone can be found from each point's longitude.
            throw UsageError("-i utm needs the zone: -m 50 or -m 51");
        }
        // Each side's code fills its own field, so codes for zones 50 and 51 give UtmZone 50 and
        // TargetUtmZone 51, a conversion from one zone to the other.
        if (systems.From && systems.From->Form == Form::Utm)
            o.UtmZone = static_cast<int>(systems.From->CentralMeridian);
        if (systems.To && systems.To->Form == Form::Utm)
            o.TargetUtmZone = static_cast<int>(systems.To->CentralMeridian);
    }
    // UTM is exempt because its two sides may lie in different zones. As this function is called
    // only when a side is UTM or X, Y, Z, the test catches X, Y, Z to X, Y, Z on one datum.
    if (o.From == o.To && o.Input == o.Target && o.Input != Form::Utm)
        throw UsageError(
            std::string("FROM and TO are the same datum and form: nothing to convert"));
    if (o.Stages || o.Plane4 || !o.TransformFile.empty())
        throw UsageError(
            "utm and xyz convert through the chain: leave out --stages, --method plane4 and "
            "--transform");
    if (!o.Table.Columns.empty()) {
        // A table's X, Y, Z are three columns, read or written in place of three.
        if (o.Input == Form::Xyz && o.Table.Columns.size() < 3)
            throw UsageError("-i xyz reads X, Y and Z: name three columns in --columns");
        // With --append a short column list is accepted, because the results are not written in
        // place of the named columns.
        if (o.Target == Form::Xyz && o.Table.Columns.size() < 3 && !o.Table.Append)
            throw UsageError(
                "-t xyz writes X, Y and Z: name a third column (the height) in --columns, or "
                "give --append");
        if (!o.Table.ZoneColumn.empty())
            throw UsageError("--zone-column is for TM2 rows, not utm or xyz");
        if (o.Table.AutoZone)
            throw UsageError("-m auto chooses a TM2 zone by each point: not with utm or xyz");
    }
    CheckTableOptions(o.Table, {.ReadsGrid = o.From != Datum::Wgs84 && o.Input == Form::Tm2,
                                .WritesGrid = o.Target != Form::LonLat});
}

// A number as the parameter bar reads it: StrToFloat with '.', stored as a 64-bit float, within
// the parameter's bounds.
double ParseParameter(const std::string& option, std::string_view text, Parameter parameter) {
    try {
        const double value = static_cast<double>(StrToFloat(text, '.'));
        // A text whose value is too large for a double ends up infinite; it is refused here as
        // unreadable, before the bounds are looked at.
        if (!std::isfinite(value)) throw ConversionError(text);
        return CheckedParameter(parameter, value);
    } catch (const Error& e) {
        // Errors from reading and from the bounds both leave with the option's name in front, as
        // the inner functions do not know which option they serve.
        throw UsageError(option + ": " + e.what());
    }
}

// Reads plain digits only, so a sign, a blank or a decimal point is refused; leading zeros pass,
// and "007" gives 7.
int ParseCount(const std::string& option, std::string_view text, int low, int high) {
    int value = 0;
    // Six digits at most keep the value at or below 999999, so the multiplication below cannot
    // overflow an int.
    bool ok = !text.empty() && text.size() <= 6;
    for (char c : text) {
        ok = ok && c >= '0' && c <= '9';
        if (ok) value = value * 10 + (c - '0');
    }
    if (!ok || value < low || value > high)
        throw UsageError(option + ": '" + std::string(text) + "' is not a whole number from " +
                         std::to_string(low) + " to " + std::to_string(high));
    return value;
}

// The defaults and limits in this text are typed by hand and must be changed along with the
// parser, such as the 1-18 of -p, which repeats the bounds passed to ParseCount.
const char* PlainUsageText() {
    return "usage: kestrome-convert FROM TO [options] [FILE ...]   (no FILE or \"-\": standard "
           "input)\n"
           "       kestrome-convert fit COMMON_FILE [options]   (see fit --help)\n"
           "       kestrome-convert describe FROM TO [options]   (the conversion for PROJ,\n"
           "                                    proj4js or WKT2; see describe --help)\n"
           "       kestrome-convert layers FILE   (a GIS layer file's layers, CRS and feature\n"
           "                                    counts)\n"
           "  FROM, TO                   wgs84 | grs67 | twd97 (twd67 is accepted for grs67)\n"
           "                             FROM = TO: TM2 <-> lonlat, or one zone to the other\n"
           "  -i, --input tm2|lonlat|utm|xyz\n"
           "                             what a source line holds (default tm2, WGS84 lonlat);\n"
           "                             utm: WGS84 zone 50N or 51N (-m), xyz: geocentric X Y Z\n"
           "  -t, --target tm2|lonlat|utm|xyz\n"
           "                             what to write (default tm2, WGS84 lonlat); utm: zone\n"
           "                             -m, else each point's zone by its longitude\n"
           "  -m, --central-meridian DEG default 121 (-180 to 180); for utm the zone, 50 or 51\n"
           "                             (or its meridian, 117 or 123)\n"
           "      --target-meridian DEG  the TM2 target's zone (119 or 121) when it is not -m's\n"
           "  -s, --shift DX,DY,DZ|NAME  default -752,-358,-179; metres, each -10000 to\n"
           "                             10000; NAME: a published set (default\n"
           "                             garmin-taiwan garmin-penghu 1990; see --help); warned\n"
           "                             about where no grs67 shift is used\n"
           "      --method chain|plane4  plane4: the published plane formula between GRS67 and\n"
           "                             TWD97 TM2 on central meridian 121 instead of the chain\n"
           "      --transform PARAMS     parameters written by fit --output\n"
           "  -p, --precision N          N significant digits (1-18) for every number written\n"
           "      --stages               write the whole chain: X Y Z longitude latitude, then\n"
           "                             easting northing for a GRS67 or TWD97 target, 15\n"
           "                             significant digits each\n"
           "  -j, --jobs N               worker threads (default: all cores); output order is\n"
           "                             input order\n"
           "  -o, --output FILE          default standard output\n"
           "      --progress             report on stderr, as lines \"progress DONE TOTAL "
           "bytes\",\n"
           "                             the input read (files only, once per percent; not\n"
           "                             for GIS layers)\n"
           "  -h, --help, --version\n"
           "Each line holds two values and optionally the height in metres, separated by\n"
           "blanks or commas, with \".\" as decimal point; each gives one output line.\n"
           "Unlike the window's batch pages, which ignore a third value, the command line\n"
           "reads it as the height: a third value that is not a number is an error.\n"
           "A line with text but not two values (one value, other separators, decimal\n"
           "commas) is an error for that line.\n"
           "A NUL byte ends a file; text after it is reported (FILE:LINE, exit 1). A file\n"
           "starting with a UTF-16 byte order mark is read as UTF-16.\n"
           "Exit status: 0 done, 1 some lines could not be converted (their lines are empty),\n"
           "2 bad command line or a file that cannot be read or written.\n";
}

}  // namespace

const char* UsageText() {
    // Built on the first call and kept for the life of the program, so the returned pointer stays
    // valid.
    static const std::string text =
        std::string(PlainUsageText()) + TableUsageText() + LayerUsageText();
    return text.c_str();
}

std::string UsageErrorText(const std::string& message, const std::string& program) {
    return program + ": " + message + "\nTry '" + program + " --help'.\n";
}

namespace {

// Six decimals of a degree are 0.11 m of latitude: fewer lose what a survey measures.
constexpr int kDegreeDecimals = 6;

// `decimals` indexes the table directly and must be 0 to 5; ReadOptions checks that before
// calling. For 3 the text speaks of 0.001 degree, about 111 m. A larger kDegreeDecimals needs a
// further entry for each added step, or the new ones would be null.
std::string DegreeDecimalsWarning(int decimals) {
    static const char* const kSteps[kDegreeDecimals] = {
        "1 degree (about 111 km)",    "0.1 degree (about 11 km)",   "0.01 degree (about 1.1 km)",
        "0.001 degree (about 111 m)", "0.0001 degree (about 11 m)", "0.00001 degree (about 1.1 m)"};
    return "--decimals " + std::to_string(decimals) + " rounds degrees to " + kSteps[decimals] +
           "; give " + std::to_string(kDegreeDecimals) + " or more for 0.1 m";
}

// The options; the library's rules report a conflict as a UsageConflict.
Options ReadOptions(const std::vector<std::string>& args) {
    Options o;
    std::vector<std::string> positional;
    SystemChoice systems;
    // Empty means that no form was given, which differs from an explicit tm2: an EPSG code or the
    // datum may still decide.
    std::optional<Form> inputForm, targetForm;
    bool optionsEnded = false;

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" is a file name here, for standard input, and an empty argument is positional
        // too. A second "--" also lands here, since optionsEnded is tested first.
        if (optionsEnded || arg == "-" || arg.size() < 2 || arg[0] != '-') {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // The option's name and its value: "--name=value", "--name value", "-xvalue", "-x value".
        std::string name = arg;
        std::optional<std::string> attached;
        if (arg.rfind("--", 0) == 0) {
            // The first equals sign splits, so "--output=a=b" names the file "a=b". With nothing
            // after the sign, `attached` holds an empty string, which still counts as a value.
            const size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                name = arg.substr(0, eq);
                attached = arg.substr(eq + 1);
            }
        } else if (arg.size() > 2) {
            // Short options cannot be bundled: "-m119" is -m with 119, and "-hi" is -h with the
            // value "i", which flag() then refuses.
            name = arg.substr(0, 2);
            attached = arg.substr(2);
        }
        auto flag = [&]() {
            if (attached) throw UsageError(name + " takes no value");
        };
        auto value = [&]() -> std::string {
            if (attached) return *attached;
            if (i + 1 >= args.size()) throw UsageError(name + " needs a value");
            // Takes the next argument even when it starts with a dash, as "-s -752,-358,-179"
            // requires. This moves the loop's index, so a branch may call value() only once; a
            // second call would swallow another argument.
            return args[++i];
        };

        if (name == "-h" || name == "--help") {
            flag();
            o.Help = true;
        } else if (name == "--version") {
            flag();
            o.Version = true;
        } else if (name == "--stages") {
            flag();
            o.Stages = true;
        } else if (name == "--progress") {
            flag();
            o.Progress = true;
        } else if (name == "-i" || name == "--input") {
            inputForm = ParseFormat(name, value());
            // SystemChoice only knows TM2 or not, so utm and xyz are left out of it and wait in
            // inputForm until the loop is done.
            if (!IsOuterForm(*inputForm)) systems.InputTm2 = *inputForm == Form::Tm2;
        } else if (name == "-t" || name == "--target") {
            targetForm = ParseFormat(name, value());
            if (!IsOuterForm(*targetForm)) systems.TargetTm2 = *targetForm == Form::Tm2;
        } else if (name == "-m" || name == "--central-meridian") {
            const std::string text = value();
            if (Lower(text) == "auto") {
                o.Table.AutoZone = systems.AutoZone = true;
            } else {
                o.CentralMeridian = ParseParameter(name, text, Parameter::CentralMeridian);
                systems.CentralMeridian = o.CentralMeridian;
                // The typed text is kept beside the number so that a later contradiction can quote
                // what the user wrote.
                systems.CentralMeridianText = text;
            }
        } else if (name == "--target-meridian") {
            const std::string text = value();
            const double meridian = ParseParameter(name, text, Parameter::CentralMeridian);
            const std::vector<double> zones = Tm2Zones();
            if (std::find(zones.begin(), zones.end(), meridian) == zones.end())
                throw UsageError(name + ": '" + text + "' is not a TM2 zone (" + Tm2ZonesText() +
                                 ")");
            systems.TargetMeridian = meridian;
            systems.TargetMeridianText = text;
        } else if (name == "-s" || name == "--shift") {
            const std::string text = value();
            // The parts are views into `text`, which must therefore outlive the parsing below.
            // Splitting keeps empty parts, so "1,,3" has three.
            std::vector<std::string_view> parts;
            std::string_view rest = text;
            for (size_t comma; (comma = rest.find(',')) != std::string_view::npos;) {
                parts.push_back(rest.substr(0, comma));
                rest.remove_prefix(comma + 1);
            }
            parts.push_back(rest);
            // A name is looked up only when there is no comma. The set's own texts then take the
            // place of the parts, so a named set passes through the same parsing and bounds as
            // typed numbers.
            if (const ShiftSet* set = parts.size() == 1 ? FindShiftSet(text) : nullptr)
                parts = {set->DX, set->DY, set->DZ};
            if (parts.size() == 1)
                throw UsageError(name + ": '" + text + "' is neither DX,DY,DZ nor a named set " +
                                 "(default, garmin-taiwan, garmin-penghu, 1990)");
            if (parts.size() != 3) throw UsageError(name + ": '" + text + "' is not DX,DY,DZ");
            o.ShiftGiven = true;
            o.DX = ParseParameter(name, parts[0], Parameter::DX);
            o.DY = ParseParameter(name, parts[1], Parameter::DY);
            o.DZ = ParseParameter(name, parts[2], Parameter::DZ);
        } else if (name == "--method") {
            const std::string method = Lower(value());
            if (method != "chain" && method != "plane4")
                throw UsageError(name + ": '" + method + "' is neither chain nor plane4");
            // When --method is repeated the last one wins, and chain undoes an earlier plane4.
            o.Plane4 = method == "plane4";
        } else if (name == "--transform") {
            o.TransformFile = value();
            if (o.TransformFile.empty()) throw UsageError(name + " needs a file name");
        } else if (name == "-p" || name == "--precision") {
            o.Precision = ParseCount(name, value(), 1, 18);
        } else if (name == "-j" || name == "--jobs") {
            o.Jobs = static_cast<unsigned>(ParseCount(name, value(), 1, 1024));
        } else if (ParseLayerOption(name, o.Layers, flag, value)) {
        } else if (name == "-o" || name == "--output") {
            o.Output = value();
            if (o.Output.empty()) throw UsageError(name + " needs a file name");
        } else if (!ParseTableOption(name, value, flag, o.Table)) {
            // ParseTableOption is asked last, after the plain and the layer options, so its false
            // means that nobody knows the name.
            throw UsageError("unknown option '" + arg + "'");
        }
    }
    // Returns before the datums are required, so --help works alone. The loop has read every
    // argument by then, so a bad option elsewhere on the line is still an error.
    if (o.Help || o.Version) return o;

    if (positional.size() < 2) throw UsageError("FROM and TO datums are needed");
    o.Layers.FromAuto = Lower(positional[0]) == "auto";  // GIS layers: each layer's CRS decides
    try {
        if (!o.Layers.FromAuto) systems.From = FindEpsgSystem(positional[0]);
        systems.To = FindEpsgSystem(positional[1]);
    } catch (const Error& e) {
        throw UsageError(e.what());
    }
    o.To = systems.To ? systems.To->Datum : ParseDatum(positional[1]);
    // With FROM auto the datum is not known yet and TO's is used, which makes the two look equal.
    // Checks below that rely on the source's datum therefore ask FromAuto first.
    o.From = o.Layers.FromAuto ? o.To
             : systems.From    ? systems.From->Datum
                               : ParseDatum(positional[0]);
    o.Files.assign(positional.begin() + 2, positional.end());
    // True for a TM2 source whose zone no code names. It has to be set before ApplyEpsgSystems,
    // which is given `systems` as its input.
    systems.SourceGrid = !o.Layers.FromAuto && o.From != Datum::Wgs84 && !systems.From &&
                         inputForm.value_or(Form::Tm2) == Form::Tm2;
    // A UTM or X, Y, Z code fixes the form of its side as -i or -t does.
    for (const auto& [code, form, option] : {std::tuple{&systems.From, &inputForm, "-i"},
                                             std::tuple{&systems.To, &targetForm, "-t"}}) {
        // `form` points at inputForm or targetForm, so the assignment at the end of the loop
        // changes the variable itself. A code for tm2 or lonlat is skipped here and handled after
        // ApplyEpsgSystems.
        if (!*code || !IsOuterForm((*code)->Form)) continue;
        if (*form && **form != (*code)->Form)
            throw UsageError(std::string(option) + " " + FormWord(**form) + " contradicts " +
                             DescribeEpsg(**code) + ", whose values are " +
                             FormWord((*code)->Form));
        *form = (*code)->Form;
    }
    const FixedMeridians fixed = ApplyEpsgSystems(systems);
    // An EPSG code fixes the form of its side as -i or -t would.
    if (!inputForm && systems.InputTm2) inputForm = *systems.InputTm2 ? Form::Tm2 : Form::LonLat;
    if (!targetForm && systems.TargetTm2)
        targetForm = *systems.TargetTm2 ? Form::Tm2 : Form::LonLat;
    // A zone column gives each row's central meridian: nothing else may give one.
    if (!o.Table.ZoneColumn.empty()) CheckZoneColumnChoice(systems, o.Table.ZoneColumn);
    // FROM's code, else -m, else TO's code (as one meridian for both), else the default.
    if (fixed.Source)
        o.CentralMeridian = *fixed.Source;
    else if (!systems.CentralMeridian && fixed.Target)
        o.CentralMeridian = *fixed.Target;
    // Falls back on the source's meridian, which must already be settled above: -m 119 alone puts
    // both sides on 119, and adding --target-meridian 121 moves only the target.
    o.TargetCentralMeridian = fixed.Target             ? *fixed.Target
                              : systems.TargetMeridian ? *systems.TargetMeridian
                                                       : o.CentralMeridian;
    // The flags go along with the meridians because the number alone cannot tell a chosen 121 from
    // the default.
    o.Layers.CentralMeridianGiven = fixed.Source || fixed.Target || systems.CentralMeridian;
    o.Layers.TargetMeridianGiven = fixed.Target || systems.TargetMeridian;
    o.TargetMeridianChosen = systems.TargetMeridian.has_value();
    o.Layers.InputGiven = inputForm.has_value();

    if (inputForm) {
        if (o.From == Datum::Wgs84 && *inputForm == Form::Tm2 && !o.Layers.FromAuto)
            throw UsageError("a WGS84 source line holds longitude and latitude, not tm2");
        o.Input = *inputForm;
    }
    if (targetForm) {
        if (o.To == Datum::Wgs84 && *targetForm == Form::Tm2)
            throw UsageError("WGS84 has no tm2 coordinates; its target is lonlat");
        o.GridOutput = *targetForm == Form::Tm2;
    }
    o.Target = o.To == Datum::Wgs84 && !targetForm ? Form::LonLat : targetForm.value_or(Form::Tm2);
    if (IsOuterForm(o.Input) || IsOuterForm(o.Target)) {
        if (o.Layers.FromAuto) throw UsageError("utm and xyz are for point files, not FROM auto");
        // CheckOuterForms looks at o.Input, so the form that WGS84 implies must be filled in
        // before the call.
        if (o.From == Datum::Wgs84 && !inputForm) o.Input = Form::LonLat;
        CheckOuterForms(o, systems, fixed.Source.has_value(), fixed.Target.has_value());
        return o;
    }
    // GridOutput alone does not settle this: with no target form given it keeps its default, even
    // for WGS84.
    const bool targetGrid = o.To != Datum::Wgs84 && o.GridOutput;
    if (systems.TargetMeridian && !targetGrid)
        throw UsageError("--target-meridian is for a TM2 target, and the target is " +
                         std::string(o.To == Datum::Wgs84 ? "WGS84 " : "") + "longitude/latitude");
    if (systems.TargetMeridian && systems.AutoZone)
        throw UsageError("--target-meridian and -m auto both choose the target's zone; give one");
    // The meridians are passed too, because two TM2 sides on one datum can differ by their zone
    // alone.
    if (o.From == o.To && !o.Layers.FromAuto)
        CheckSameDatum(o.From, {o.From, o.Input, o.CentralMeridian},
                       {o.To, o.GridOutput ? Form::Tm2 : Form::LonLat, o.TargetCentralMeridian});
    if (!o.TransformFile.empty() && (o.Plane4 || o.ShiftGiven))
        throw UsageError("--transform brings its own parameters; leave out --method plane4 and -s");
    if (o.Plane4 && o.ShiftGiven)
        throw UsageError("--method plane4 brings its own parameters; leave out -s");
    // The window's table page passes its shift along whatever the datums: said, not refused.
    if (o.ShiftGiven && !o.Layers.FromAuto &&
        (o.From == o.To || (o.From != Datum::Grs67 && o.To != Datum::Grs67)))
        o.Warnings.push_back(
            std::string("-s is not used: the shift links grs67 with wgs84 or "
                        "twd97, and ") +
            (o.From == o.To ? "FROM and TO are the same datum" : "neither FROM nor TO is grs67"));
    // A negative Decimals means that none were asked for, and ruling it out also protects the
    // table index. Towards longitude and latitude 5 decimals are warned about and 6 are not; for a
    // TM2 target they are decimals of a metre and pass.
    if (o.Table.Decimals >= 0 && o.Table.Decimals < kDegreeDecimals && !targetGrid)
        o.Warnings.push_back(DegreeDecimalsWarning(o.Table.Decimals));
    // A --transform file counts as a plane method whatever parameters it holds, since it is not
    // opened at this point.
    CheckTableOptions(o.Table, {.ReadsGrid = o.From != Datum::Wgs84 && o.Input == InputFormat::Tm2,
                                .WritesGrid = o.To != Datum::Wgs84 && o.GridOutput,
                                .Stages = o.Stages,
                                .PlaneMethod = o.Plane4 || !o.TransformFile.empty()});
    return o;
}

}  // namespace

// Converts the library's UsageConflict into a UsageError, so that callers have one type to catch
// for a bad command line.
Options ParseOptions(const std::vector<std::string>& args) {
    try {
        return ReadOptions(args);
    } catch (const UsageConflict& e) {
        throw UsageError(e);
    }
}

}  // namespace kestrome::jobs
