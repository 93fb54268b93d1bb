/*
 * Turns the text of a common-point file into points ready for fitting, and puts the result of a
 * fit back into a file. Reading goes line by line and stops at the first bad line, so a caller
 * gets either all the points or an exception. On the way out the parameters are first made into
 * text in memory and then written in one go. The writer reports failure by its return value and an
 * optional reason, not by the exceptions it catches from the replacement file.
 */
#include "adjust/common_points.h"

#include <cerrno>
#include <csignal>
#include <optional>
#include <stdexcept>

#include "platform/files.h"
#include "table/point_checks.h"
#include "table/table_rows.h"
#include "text/atomic_output.h"
#include "text/number_text.h"
#include "text/point_file.h"

namespace kestrome {

std::vector<CommonPoint> ReadCommonPoints(std::string_view text, const std::string& name,
                                          InputFormat format, double centralMeridian) {
    std::vector<CommonPoint> points;
    size_t lineNumber = 0;
    bool first = true;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    for (const std::string& line : SplitLines(text)) {
        // Counted before any line is skipped, so messages give the position in the file, blank and
        // comment lines included.
        ++lineNumber;
        const std::vector<std::string> items = SplitItems(line);
        if (items.empty() || (items.size() == 1 && items[0].empty())) continue;
        if (!items[0].empty() && items[0][0] == '#') continue;
        if (first) {
            // Cleared by the first line with content, header or not: a later line of names reaches
            // StrToFloat and is an error.
            first = false;
            std::vector<std::string_view> coordinates(
                items.begin() + 1, items.begin() + std::min<size_t>(items.size(), 5));
            if (IsHeaderRow(coordinates, false)) continue;
        }
        try {
            if (items.size() < 5)
                throw Error("expected a name and four coordinates, found " +
                            std::to_string(items.size()) + " items");
            Extended v[4];
            for (int k = 0; k < 4; ++k) v[k] = StrToFloat(items[k + 1], '.');
            // Either pair is enough to refuse the line, so a file with only one datum in degrees
            // is caught too.
            if (format == InputFormat::Tm2 && (Tm2InputCheck(v[0], v[1]) == PointCheck::Degrees ||
                                               Tm2InputCheck(v[2], v[3]) == PointCheck::Degrees))
                throw DegreesAsGridError(name + ":" + std::to_string(lineNumber) +
                                         ": values look like longitude and latitude");
            points.push_back(
                MakeCommonPoint(items[0], v[0], v[1], v[2], v[3], format, centralMeridian));
        } catch (const DegreesAsGridError&) {
            // Passed on as it is: its message already has the name and line, and the handler below
            // would add them again and lose the type.
            throw;
        } catch (const Error& e) {
            throw Error(name + ":" + std::to_string(lineNumber) + ": " + e.what());
        }
    }
    return points;
}

std::string FittedParametersText(const FitResult& result, size_t pointCount,
                                 const std::string& name, std::span<const std::string> leftOut) {
    std::string comment = "fitted from " + std::to_string(pointCount) + " common points in " + name;
    // A second comment line, which the reader skips as it does the first; the names as
    // fit --exclude takes them.
    for (size_t i = 0; i < leftOut.size(); ++i)
        comment += (i == 0 ? "\n# left out of the fit: " : ",") + leftOut[i];
    return WriteTransformationText(result.Fitted, comment);
}

bool WriteParametersFile(const std::string& name, std::string_view text, std::string* reason) {
    const auto fail = [reason](const std::string& why) {
        if (reason) *reason = why;
        return false;
    };
    std::optional<AtomicFile> replacement;
    // Set on both paths: a name written in place is opened directly, any other gets the descriptor
    // of the temporary file that replacement owns.
    int fd;
    if (WritesInPlace(name)) {
        fd = OpenForWriting(name);
    } else {
#ifdef SIGXFSZ
        std::signal(SIGXFSZ, SIG_IGN);  // a file size limit fails the write instead
#endif
        try {
            replacement.emplace(name);
            fd = replacement->Descriptor();
        } catch (const OutputError& e) {
            return fail(e.Reason());
        } catch (const std::runtime_error& e) {
            return fail(e.what());
        }
    }
    if (fd < 0) return fail(ErrorText(errno));
    size_t done = 0;
    int error = 0;
    while (done < text.size()) {
        // A write may take fewer bytes than asked, so the loop goes on from what was accepted.
        const std::int64_t n = WriteSome(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;  // a write of nothing: no room for more
            break;
        }
        done += static_cast<size_t>(n);
    }
    // Closing is done after a failed write too, and can itself report a delayed write error; the
    // first error is the one kept.
    if (CloseFile(fd) != 0 && error == 0) error = errno;
    if (error != 0) return fail(ErrorText(error));
    try {
        // Reached only when every byte is written and the close succeeded, so a partial text is
        // not moved into place.
        if (replacement) replacement->Commit();
    } catch (const OutputError& e) {
        return fail(e.Reason());
    } catch (const std::runtime_error& e) {
        return fail(e.what());
    }
    return true;
}

}  // namespace kestrome
