/*
 * Turns a conversion command line into a text description of the same conversion, and converts no
 * points. The arguments are split first: --as and help are handled here, and the rest goes through
 * the ordinary option parser, so both commands read the options alike. Options that don't belong
 * to a description are then refused, the Transformer is prepared, and its value is written in the
 * chosen form. The description alone goes to standard output; warnings and errors go to standard
 * error, and failures give status 2.
 */
#include "cli/describe.h"

#include <cstdio>
#include <optional>

#include "jobs/options.h"
#include "cli/transform_setup.h"
#include "geodesy/crs_description.h"
#include "geodesy/errors.h"
#include "jobs/options.h"

namespace kestrome::cli {
namespace {

using jobs::ParseOptions;
using jobs::UsageErrorText;

const char* const kUsage =
    "usage: kestrome-convert describe FROM TO [-i FORM] [-t FORM] [-m DEG|ZONE]\n"
    "         [--target-meridian DEG] [-s DX,DY,DZ|NAME | --method plane4 | --transform PARAMS]\n"
    "         --as proj|proj4js|wkt2\n"
    "Writes the conversion that kestrome-convert FROM TO would run with these options:\n"
    "  proj     one PROJ pipeline, for cct (values in the order and units of the lines:\n"
    "           longitude latitude [height], or easting northing [height])\n"
    "  proj4js  two proj4js definitions (FROM, then TO), each linked to WGS84\n"
    "  wkt2     two WKT2 CRSs (FROM, then TO), one per line, GRS67 and TWD97 as a BoundCRS\n"
    "           carrying the link to WGS84, for projinfo, cs2cs, GDAL and QGIS\n"
    "A plane transformation between the TM2 grids (--method plane4, a plane4 or affine6\n"
    "PARAMS file) has only the proj form.\n";

// Matches the exact lower-case names only; "WKT2" or an empty text, as from "--as=", throws.
DescriptionForm ParseForm(const std::string& text) {
    if (text == "proj") return DescriptionForm::Proj;
    if (text == "proj4js") return DescriptionForm::Proj4js;
    if (text == "wkt2") return DescriptionForm::Wkt2;
    throw UsageError("--as: '" + text + "' is none of proj, proj4js, wkt2");
}

}  // namespace

int RunDescribe(const std::vector<std::string>& args) {
    try {
        std::vector<std::string> rest;
        std::optional<DescriptionForm> form;
        bool help = false;
        for (size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            if (a == "--as") {
                if (i + 1 >= args.size()) throw UsageError("--as needs a value");
                // The value is consumed whatever it looks like, so "--as -h" is refused as a form
                // and shows no help. A repeated --as replaces the earlier one.
                form = ParseForm(args[++i]);
            } else if (a.rfind("--as=", 0) == 0) {
                form = ParseForm(a.substr(5));
            } else if (a == "-h" || a == "--help") {
                help = true;
            } else {
                rest.push_back(a);
            }
        }
        // Tested after the loop, so a bad --as value anywhere on the line is reported before help
        // is given.
        if (help) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        Options o = ParseOptions(rest);
        // Each layer's CRS decides an auto source: there is no one conversion to describe.
        if (o.Layers.FromAuto) throw UsageError("FROM auto is for GIS layer files only");
        // Default options, kept only to tell whether the angle style was changed from its default.
        const Options plain;
        if (!o.Files.empty()) throw UsageError("no files to read here ('" + o.Files[0] + "')");
        if (o.Table.AutoZone) throw UsageError("one central meridian is needed, not -m auto");
        // These options would have no effect on a description, so they are refused instead of
        // being silently ignored.
        if (o.Stages || o.Precision || o.Jobs || !o.Output.empty() || !o.Table.Columns.empty() ||
            o.Table.LatitudeFirst || o.Table.Angles != plain.Table.Angles)
            throw UsageError("FROM TO, -i, -t, -m, -s, --method, --transform and --as only");
        if (!form) throw UsageError("--as proj, proj4js or wkt2 is needed");
        // The conversion the command would run, with the same checks.
        const Transformer transformer = PrepareConversion(o);
        for (const std::string& warning : o.Warnings)
            std::fprintf(stderr, "kestrome-convert describe: warning: %s\n", warning.c_str());
        // The whole text is built before any of it is written: a conversion that can't be
        // described in this form throws and leaves standard output empty.
        const std::string text = DescribeConversion(transformer.Value(), *form);
        std::fputs(text.c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 2;
    } catch (const UsageError& e) {
        std::fputs(UsageErrorText(e.what(), "kestrome-convert describe").c_str(), stderr);
        return 2;
    } catch (const NotDescribable& e) {
        std::fprintf(stderr, "kestrome-convert describe: %s\n", e.what());
        return 2;
    } catch (const Error& e) {
        std::fprintf(stderr, "kestrome-convert describe: %s\n", e.what());
        return 2;
    }
}

}  // namespace kestrome::cli
