/*
 * Fits a datum transformation to common points and reports how well it holds. ParseFitOptions
 * turns the arguments into FitOptions, and RunFitJob reads the point file, sets the excluded
 * points aside, fits the rest, writes the parameters if asked and has Report compose the text.
 * Report pairs points with residuals by index, so the list it gets must be the very one that was
 * fitted, in the same order. The file is read whole and compared with the output before anything
 * is written.
 */
#include "jobs/fit_job.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <optional>
#include <span>
#include <stdexcept>

#include "adjust/common_points.h"
#include "adjust/fit.h"
#include "geodesy/bounds.h"
#include "geodesy/ellipsoid.h"
#include "jobs/options.h"
#include "text/atomic_output.h"
#include "text/file_text.h"
#include "text/number_text.h"
#include "text/text_encoding.h"

namespace kestrome::jobs {

// Walks the arguments once, throwing FitUsageError at the first one it cannot use. A repeated
// option replaces its earlier value, except --exclude, which adds to the list.
FitOptions ParseFitOptions(const std::vector<std::string>& args) {
    FitOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Moves i on to the value, so the loop does not see it as an argument of its own and a
        // value may begin with "-", as a negative meridian does. arg was bound before the move and
        // still names the option in messages.
        const auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) throw FitUsageError(arg + " needs a value");
            return args[++i];
        };
        if (arg == "--model") {
            try {
                o.Kind = ParseModel(value());
            } catch (const Error& e) {
                throw FitUsageError(std::string("--model: ") + e.what());
            }
        } else if (arg == "-i" || arg == "--input") {
            const std::string format = value();
            if (format != "tm2" && format != "lonlat")
                throw FitUsageError(arg + ": '" + format + "' is neither tm2 nor lonlat");
            o.Format = format == "tm2" ? InputFormat::Tm2 : InputFormat::LonLat;
        } else if (arg == "-m" || arg == "--central-meridian") {
            const std::string text = value();
            try {
                o.CentralMeridian = CheckedParameter(Parameter::CentralMeridian,
                                                     static_cast<double>(StrToFloat(text, '.')));
            } catch (const Error& e) {
                throw FitUsageError(arg + ": " + e.what());
            }
        } else if (arg == "-o" || arg == "--output") {
            o.Output = value();
        } else if (arg == "--exclude") {
            const std::string names = value();
            // With "P1,P2" the first comma is at 2, giving "P1" and a new start of 3; no other
            // comma is found, so min yields the size 5, "P2" is added and the loop ends. A
            // trailing comma, as in "P1,", leaves an empty last name and is refused.
            for (size_t start = 0;;) {
                const size_t comma = std::min(names.find(',', start), names.size());
                const std::string name = names.substr(start, comma - start);
                if (name.empty()) throw FitUsageError("--exclude: an empty point name");
                o.Excluded.push_back(name);
                if (comma == names.size()) break;
                start = comma + 1;
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" does not count as an option; it goes on to the file name branch.
            throw FitUsageError("unknown option '" + arg + "'");
        } else if (o.File.empty()) {
            o.File = arg;
        } else {
            throw FitUsageError("one COMMON_FILE only");
        }
    }
    if (o.File.empty()) throw FitUsageError("COMMON_FILE is needed");
    return o;
}

namespace {

// snprintf cuts text that outgrows the buffer instead of overrunning it.
std::string Fixed(double v, int decimals = 4) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// Pads with blanks on the left, or on the right when `right` is false, counting bytes. Text
// already at the width or beyond it is returned whole, so a long value shifts its row rather than
// losing digits. "-0.0123" in a column of 11 gets four blanks.
std::string Column(const std::string& text, size_t width, bool right = true) {
    if (text.size() >= width) return text;
    return right ? std::string(width - text.size(), ' ') + text
                 : text + std::string(width - text.size(), ' ');
}

// Needs at least one point, since the maximum is looked up even when the loop has run zero times.
// leftOut may be empty, and its section is then omitted.
std::string Report(const FitOptions& o, std::span<const CommonPoint> points, const FitResult& r,
                   std::span<const CommonPoint> leftOut) {
    const Model model = o.Kind;
    std::string s;
    s += "Fit: " + std::string(ModelName(model)) + " from " + std::to_string(points.size()) +
         " common points in " + o.File + " (TWD67 to TWD97, TM2 on central meridian " +
         FloatToStr(o.CentralMeridian) + ")\n";
    s += IsPlaneModel(model) ? "Parameters (on the TM2 plane):\n"
                             : "Parameters (GRS67 frame to WGS84 frame, in place of the shift"
                               "; rotations coordinate-frame):\n";
    const auto keys = ParameterKeys(model);
    const auto units = ParameterUnits(model);
    // Keys, units, values and standard errors are parallel lists in the model's parameter order.
    for (size_t j = 0; j < keys.size(); ++j) {
        s += "  " + Column(keys[j], 4, false) + Column(FloatToStrF(r.Values[j], 12), 20) + " " +
             Column(units[j], 4, false) + "  +/- " + FloatToStrF(r.StandardErrors[j], 3) + "\n";
    }
    s += "Standard error of one coordinate: " + Fixed(r.Sigma0) + " m (redundancy " +
         std::to_string(r.Redundancy) + ", condition number " + FloatToStrF(r.ConditionNumber, 3) +
         ")\n\n";

    s += "Residuals, fitted minus given TWD97 TM2 (m); leave-one-out: fitted without the point\n";
    size_t nameWidth = 6;
    // One more than the longest name keeps a blank before the next column: an 8-byte name makes
    // the column 9 wide.
    for (const CommonPoint& p : points) nameWidth = std::max(nameWidth, p.Name.size() + 1);
    s += Column("name", nameWidth, false);
    for (const char* h : {"dE", "dN", "length", "LOO dE", "LOO dN", "LOO length"})
        s += Column(h, 11);
    s += "\n";
    double sumE = 0, sumN = 0, sumLooSq = 0;
    // looMaxAt equal to points.size() means that no leave-one-out value has been seen yet. It must
    // not index Residuals before looCount is above 0.
    size_t looCount = 0, maxAt = 0, looMaxAt = points.size();
    for (size_t i = 0; i < points.size(); ++i) {
        const PointResidual& v = r.Residuals[i];
        s += Column(points[i].Name, nameWidth, false) + Column(Fixed(v.E), 11) +
             Column(Fixed(v.N), 11) + Column(Fixed(v.Length), 11);
        if (v.HasLeaveOneOut) {
            s += Column(Fixed(v.LooE), 11) + Column(Fixed(v.LooN), 11) +
                 Column(Fixed(v.LooLength), 11);
            sumLooSq += v.LooLength * v.LooLength;
            ++looCount;
            // The first point with a value is taken whatever its length; after that only a
            // strictly larger one replaces it, so the earliest of equals is named.
            if (looMaxAt == points.size() || v.LooLength > r.Residuals[looMaxAt].LooLength)
                looMaxAt = i;
        } else {
            s += Column("-", 11) + Column("-", 11) + Column("-", 11);
        }
        s += "\n";
        sumE += v.E * v.E;
        sumN += v.N * v.N;
        if (v.Length > r.Residuals[maxAt].Length) maxAt = i;
    }
    const double n = static_cast<double>(points.size());
    // Divides by the number of points, not by the redundancy. Residuals dE of 0.03 and -0.04 give
    // sqrt(0.0025 / 2), printed as 0.0354.
    s += Column("RMS", nameWidth, false) + Column(Fixed(std::sqrt(sumE / n)), 11) +
         Column(Fixed(std::sqrt(sumN / n)), 11) + Column(Fixed(std::sqrt((sumE + sumN) / n)), 11);
    // The 22 blanks span the LOO dE and LOO dN columns, which puts the value under LOO length. Its
    // mean covers only the points that have a leave-one-out residual.
    if (looCount > 0) s += Column("", 22) + Column(Fixed(std::sqrt(sumLooSq / looCount)), 11);
    s += "\nMaximum: " + Fixed(r.Residuals[maxAt].Length) + " m at " + points[maxAt].Name;
    if (looCount > 0)
        s += "; leave-one-out " + Fixed(r.Residuals[looMaxAt].LooLength) + " m at " +
             points[looMaxAt].Name;
    s += "\n";
    if (looCount < points.size())
        s += "(-: the other points do not determine the model without this one)\n";
    if (!leftOut.empty()) {
        s += "\nLeft out of the fit (--exclude), fitted minus given TWD97 TM2 (m)\n";
        for (const CommonPoint& p : leftOut) {
            // These points had no part in the fit, so their residuals test it independently.
            const PointResidual v = ResidualOf(r.Fitted, p);
            s += Column(p.Name, nameWidth, false) + Column(Fixed(v.E), 11) +
                 Column(Fixed(v.N), 11) + Column(Fixed(v.Length), 11) + "\n";
        }
    }

    s += "\nTo apply:";
    // A geocentric shift can be given directly with -s, so this model shows two commands; the
    // "or:" leads into the --transform one below.
    if (model == Model::Shift3) {
        s += " kestrome-convert grs67 twd97 -s " + FloatToStrF(r.Values[0], 17) + "," +
             FloatToStrF(r.Values[1], 17) + "," + FloatToStrF(r.Values[2], 17) + "\n   or:";
    }
    // Without --output there is no file to name, so the command shows a placeholder. Only a plane
    // model depends on the meridian it was fitted on: a fit on 119 adds -m, one on 121 does not.
    s += " kestrome-convert grs67 twd97 --transform " +
         (o.Output.empty() ? std::string("PARAMS (written by --output PARAMS)") : o.Output) +
         (IsPlaneModel(model) && o.CentralMeridian != 121.0 ? " -m " + FloatToStr(o.CentralMeridian)
                                                            : std::string()) +
         "\n";
    return s;
}

}  // namespace

const char* FitUsageText() {
    return "usage: kestrome-convert fit COMMON_FILE [--model shift3|helmert7|plane4|affine6]\n"
           "                           [-i tm2|lonlat] [-m DEG] [-o|--output PARAMS]\n"
           "                           [--exclude NAME[,NAME...]]\n"
           "  COMMON_FILE    one common point per line: name, TWD67 E N, TWD97 E N (or with\n"
           "                 -i lonlat: name, TWD67 longitude latitude, TWD97 longitude\n"
           "                 latitude), separated by blanks or commas; # starts a comment\n"
           "  --model        shift3 (default): geocentric dX,dY,dZ for -s; helmert7: seven\n"
           "                 parameters, coordinate frame; plane4: similarity on TM2;\n"
           "                 affine6: affine transformation on TM2\n"
           "  -m DEG         central meridian of the TM2 coordinates (default 121)\n"
           "  -o, --output   write the parameters for kestrome-convert --transform PARAMS\n"
           "  --exclude      leave these points out of the fit (their residuals are still\n"
           "                 reported); repeat it or separate the names with commas\n";
}

// Returns 0 when the fit is done, 1 when the points cannot be interpreted or fitted, and 2 for a
// usage error or a file that cannot be read or written. The report and the converted count are set
// only on success.
int RunFitJob(const FitOptions& o, JobContext& context, std::string& report) {
    auto UsageFailure = [&](const std::string& message) {
        context.Say(MessageKind::Usage, message);
        return 2;
    };
    // The common points are read whole before the parameters are written, from the descriptor
    // whose identity is checked against the output.
    std::string text;
    std::optional<FileId> input;
    {
        const int fd = OpenForReading(o.File);
        // Saved at once, because the calls that follow may change errno.
        int error = errno;
        const FileKind kind = fd >= 0 ? KindOf(fd) : FileKind::Missing;
        bool read = kind != FileKind::Missing && kind != FileKind::Directory;
        // Opening a directory can succeed, which leaves no useful errno, so the reason is set by
        // hand.
        if (kind == FileKind::Directory) error = EISDIR;
        if (read) {
            input = FileIdOf(fd);
            ssize_t n;
            // The loop ends with 0 at the end of the file and a negative count on a failed read,
            // which is how the two are told apart below.
            while ((n = ReadBlock(fd, text, 64 * 1024)) > 0) {
            }
            read = n == 0;
            // Taken before CloseFile, which could overwrite the reason for a failed read.
            error = errno;
        }
        if (fd >= 0) CloseFile(fd);
        if (!read) {
            context.Say(MessageKind::Error, FileError(o.File).what() + (": " + ErrorText(error)));
            return 2;
        }
    }
    // Compares file identities, not names, so another path to the same file is caught too.
    // Otherwise the parameters would replace the common points.
    if (!o.Output.empty() && input && InputReplacedBy(o.Output, std::span(&*input, 1))) {
        return UsageFailure("output file " + o.Output + " is also input file " + o.File);
    }

    std::vector<CommonPoint> points, leftOut;
    std::vector<std::string> leftOutNames;  // in the file's order
    FitResult result;
    try {
        points = ReadCommonPoints(TextOfFile(text), o.File, o.Format, o.CentralMeridian);
        // A misspelt name stops the run; ignored, it would leave the unwanted point in the fit
        // unnoticed.
        for (const std::string& name : o.Excluded) {
            if (std::none_of(points.begin(), points.end(),
                             [&](const CommonPoint& p) { return p.Name == name; })) {
                return UsageFailure("--exclude: no common point named '" + name + "' in " + o.File);
            }
        }
        std::vector<CommonPoint> kept;
        for (CommonPoint& p : points) {
            if (std::find(o.Excluded.begin(), o.Excluded.end(), p.Name) == o.Excluded.end()) {
                kept.push_back(std::move(p));
            } else {
                // The name is copied before the point is moved from, as the move may empty it.
                // Going through the points gives the file's order: --exclude C,A on a file with A,
                // B, C lists A, C.
                leftOutNames.push_back(p.Name);
                leftOut.push_back(std::move(p));
            }
        }
        // From here on points holds only the fitted ones, which the residuals, the counts and the
        // report rely on.
        points = std::move(kept);
        result = FitTransformation(o.Kind, points, o.CentralMeridian);
    } catch (const DegreesAsGridError& e) {
        // Ends with status 2 and names the option to add, while the other errors of reading and
        // fitting end with 1.
        return UsageFailure(e.what() + std::string(": give -i lonlat"));
    } catch (const Error& e) {
        context.Say(MessageKind::Error, e.what());
        return 1;
    }
    std::string reason;
    // Written before the report is composed, so a failed write never yields a report that tells
    // the user to apply the file.
    if (!o.Output.empty() &&
        !WriteParametersFile(
            o.Output, FittedParametersText(result, points.size(), o.File, leftOutNames), &reason)) {
        context.Say(MessageKind::Error, "Cannot create file " + o.Output + ": " + reason);
        return 2;
    }
    context.Counts.Converted = points.size();
    report = Report(o, points, result, leftOut);
    return 0;
}

}  // namespace kestrome::jobs
