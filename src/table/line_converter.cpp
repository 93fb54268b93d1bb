#include "table/line_converter.h"

#include "geodesy/errors.h"
#include "text/number_text.h"
#include "text/point_file.h"

namespace kestrome {

LineConverter::LineConverter(const PointFormat& format, bool stages,
                             const PointConversion* replacement)
    : settings_(format.Batch),
      codec_(format),
      stages_(stages),
      replacement_(replacement),
      notesAutoZones_(format.AutoZone && codec_.ReadsLongitudeLatitude() && codec_.WritesGrid()) {}

void LineConverter::Convert(std::string_view line, std::string& out, FileChecks& checks,
                            size_t lineNumber, std::string* warning) const {
    std::string_view items[3];
    std::string quoted;  // allocates only for a line with quotes
    const size_t count = SplitItemViews(line, items, 3, quoted);
    if (count < 2 || items[0].empty() || items[1].empty()) return;
    const std::string_view height = count > 2 ? items[2] : std::string_view();
    if (replacement_ || stages_) {
        const Extended first = StrToFloat(items[0], '.');
        const Extended second = StrToFloat(items[1], '.');
        const bool readsGrid =
            settings_.Input == InputFormat::Tm2 && settings_.Chain->Source != Datum::Wgs84;
        const PointCheck input = readsGrid ? Tm2InputCheck(first, second) : PointCheck::None;
        GeographicPoint target;
        if (replacement_) {
            std::string ignored;
            target = replacement_->Convert(first, second, out, warning ? *warning : ignored);
        } else {
            target = WriteStages(first, second, height.empty() ? 0 : StrToFloat(height, '.'), out);
        }
        checks.Note(CheckPoint(input, static_cast<double>(target.Longitude),
                               static_cast<double>(target.Latitude), ZoneFit::Fits),
                    lineNumber);
        return;
    }
    thread_local ConvertedPoint point;
    codec_.Convert(items[0], items[1], height, point);
    out += point.First;
    out += ' ';
    out += point.Second;
    checks.Note(point.Check, lineNumber);
    if (notesAutoZones_) checks.NoteAutoZone(point.CentralMeridian, lineNumber);
}

bool LineConverter::ConvertsInGroups() const {
    return !replacement_ && !stages_ && codec_.ConvertsInGroups();
}

bool LineConverter::ConvertGroup(const std::string_view lines[kEstimateLanes], std::string& out,
                                 FileChecks& checks, size_t firstLineNumber) const {
    if (replacement_ || stages_) return false;
    std::string_view items[kEstimateLanes][3];
    std::string quoted;
    std::string_view first[kEstimateLanes], second[kEstimateLanes], height[kEstimateLanes];
    for (int i = 0; i < kEstimateLanes; ++i) {
        const size_t count = SplitItemViews(lines[i], items[i], 3, quoted);
        // Blank and short lines, and quoted items, which live in `quoted`, go alone.
        if (count < 2 || items[i][0].empty() || items[i][1].empty() || !quoted.empty())
            return false;
        first[i] = items[i][0];
        second[i] = items[i][1];
        height[i] = count > 2 ? items[i][2] : std::string_view();
    }
    thread_local ConvertedPoint points[kEstimateLanes];
    if (!codec_.ConvertGroup(first, second, height, points)) return false;
    for (int i = 0; i < kEstimateLanes; ++i) {
        if (i > 0) out += '\n';
        out += points[i].First;
        out += ' ';
        out += points[i].Second;
        checks.Note(points[i].Check, firstLineNumber + i);
        if (notesAutoZones_) checks.NoteAutoZone(points[i].CentralMeridian, firstLineNumber + i);
    }
    return true;
}

void LineConverter::Convert(std::string_view input, bool fileStart, ConvertedRows& out) const {
    out.Lines = ConvertLines(*this, input, out.Text, out.Errors, out.Checks);
    if (fileStart) CheckHeader(input, out.Errors);
}

// A first line whose values are not numbers is a header (and fails as a point): one naming the
// other datum than FROM is warned about as well.
void LineConverter::CheckHeader(std::string_view input, std::vector<LineError>& errors) const {
    size_t line = 1, pos = 0;
    for (;;) {
        size_t end = pos;
        while (end < input.size() && input[end] != '\r' && input[end] != '\n') ++end;
        const std::string_view text = input.substr(pos, end - pos);
        std::string_view items[2];
        std::string quoted;
        const size_t count = SplitItemViews(text, items, 2, quoted);
        if (count >= 2 && !items[0].empty()) {
            try {
                StrToFloat(items[0], '.');
                StrToFloat(items[1], '.');
                return;
            } catch (const Error&) {
            }
            for (const std::string_view name : items) {
                const std::string warning = HeaderDatumWarning(name, settings_.Chain->Source);
                if (warning.empty()) continue;
                auto at = errors.begin();
                while (at != errors.end() && at->Line <= line) ++at;
                errors.insert(at, {line, "warning: " + warning, true});
                return;
            }
            return;
        }
        if (end == input.size()) return;
        pos = end + 1;
        if (input[end] == '\r' && pos < input.size() && input[pos] == '\n') ++pos;
        ++line;
    }
}

// Every stage, as the single-point pages show them: 15 significant digits unless a precision
// is given. The line is built whole before it is appended, so a fault leaves nothing behind.
GeographicPoint LineConverter::WriteStages(Extended first, Extended second, Extended height,
                                           std::string& out) const {
    const ConversionChain& chain = *settings_.Chain;
    const int precision = settings_.Precision > 0 ? settings_.Precision : 15;
    Extended values[7];
    int count = 0;
    const Conversion& c = settings_.Parameters;
    CartesianTriple reported;
    const GeographicPoint target =
        chain.TargetGeographic(c, first, second, height, settings_.Input, &reported);
    if (chain.HasCartesian()) {
        values[count++] = reported.X;
        values[count++] = reported.Y;
        values[count++] = reported.Z;
    }
    values[count++] = target.Longitude;
    values[count++] = target.Latitude;
    // Within one datum the grid stage runs only for a TM2 target.
    if (chain.HasCartesian() ? chain.HasGrid() : BatchRunsGridStage(settings_)) {
        const GridPoint grid = chain.GridStage(c, target);
        values[count++] = grid.Easting;
        values[count++] = grid.Northing;
    }
    char text[7 * (kMaxFloatTextLength + 1)];
    char* end = text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) *end++ = ' ';
        end = FloatToChars(end, values[i], precision, '.');
    }
    out.append(text, end);
    return target;
}

size_t ConvertLines(const LineConverter& converter, std::string_view text, std::string& out,
                    std::vector<LineError>& errors, FileChecks& checks) {
    size_t lines = 0;
    size_t pos = 0;
    std::string warning;
    // Where the line ending at `end` is followed by another, its start; else npos.
    const auto nextStart = [&text](size_t end) {
        if (end == text.size()) return std::string_view::npos;
        size_t next = end + 1;
        if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
        return next < text.size() ? next : std::string_view::npos;
    };
    // Lines up to this one go alone: those of a group that did not convert together, which
    // each now fails or converts on its own.
    size_t aloneThrough = converter.ConvertsInGroups() ? 0 : std::string_view::npos;
    while (pos < text.size()) {
        const size_t end = FindLineEnd(text, pos);
        // kEstimateLanes lines at once where all are points that convert
        // (LineConverter::ConvertGroup); any other line alone.
        if (lines >= aloneThrough) {
            std::string_view group[kEstimateLanes] = {text.substr(pos, end - pos)};
            size_t groupEnd = end;
            int count = 1;
            for (; count < kEstimateLanes; ++count) {
                const size_t start = nextStart(groupEnd);
                if (start == std::string_view::npos) break;
                groupEnd = FindLineEnd(text, start);
                group[count] = text.substr(start, groupEnd - start);
            }
            bool converted = false;
            const size_t before = out.size();
            try {
                converted = count == kEstimateLanes &&
                            converter.ConvertGroup(group, out, checks, lines + 1);
            } catch (const Error&) {
                out.resize(before);
            }
            if (converted) {
                lines += kEstimateLanes;
                out += '\n';
                pos = nextStart(groupEnd);
                if (pos == std::string_view::npos) break;
                continue;
            }
            aloneThrough = lines + count;
        }
        ++lines;
        try {
            converter.Convert(text.substr(pos, end - pos), out, checks, lines, &warning);
        } catch (const Error& e) {
            errors.push_back({lines, e.what()});
        }
        if (!warning.empty()) {
            errors.push_back({lines, "warning: " + warning, true});
            warning.clear();
        }
        out += '\n';
        if (end == text.size()) break;
        pos = end + 1;
        if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    }
    return lines;
}

}  // namespace kestrome
