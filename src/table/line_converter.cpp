#include "table/line_converter.h"

#include "geodesy/bounds.h"
#include "geodesy/errors.h"
#include "text/number_text.h"
#include "text/point_file.h"

namespace kestrome {
namespace {

bool IsBlank(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code >= 1 && code <= 32;
}

// A line of blanks, commas and quotes holds no value: a blank line, or a spreadsheet's empty row.
bool HoldsNoValue(std::string_view line) {
    for (const char c : line)
        if (!IsBlank(c) && c != ',' && c != '"') return false;
    return true;
}

}  // namespace

std::string_view DecimalCommaValue(std::string_view line) {
    if (!HoldsByte(line, ',')) return {};
    std::string_view first;
    size_t found = 0;
    for (size_t i = 0; i < line.size();) {
        const auto separates = [](char c) { return IsBlank(c) || c == ';' || c == '|'; };
        while (i < line.size() && separates(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !separates(line[i])) ++i;
        const std::string_view token = line.substr(start, i - start);
        if (!token.empty() && HasDecimalCommaForm(token) && found++ == 0) first = token;
    }
    return found >= 2 ? first : std::string_view();
}

namespace {

// Why a line that holds text is not a point: what was found instead of two values.
std::string NotTwoValues(std::string_view line, const std::string_view* items, size_t count) {
    if (count == 0 || items[0].empty()) return "empty first value in " + QuotedText(line);
    if (count >= 2) return "empty second value in " + QuotedText(line);
    const std::string_view item = items[0];
    const size_t at = item.find_first_of(";|/");
    if (at != std::string_view::npos && at > 0 && at + 1 < item.size()) {
        const std::string separator = "'" + std::string(1, item[at]) + "'";
        if (item[at] == ';')
            return "values separated by " + separator + ": use --columns for a table";
        return "values separated by " + separator + ": separate them by blanks or commas";
    }
    return "only one value, " + QuotedText(item) +
           ": a line holds two values and optionally the height";
}

}  // namespace

LineConverter::LineConverter(const PointFormat& format, bool stages)
    : settings_(format.Batch),
      codec_(format),
      stages_(stages),
      outerForms_(format.Batch.Transform.HasOuterForm()),
      notesAutoZones_(format.AutoZone && codec_.ReadsLongitudeLatitude() && codec_.WritesGrid()) {}

void LineConverter::Convert(std::string_view line, std::string& out, FileChecks& checks,
                            size_t lineNumber, std::string* warning) const {
    std::string_view items[3];
    std::string quoted;  // allocates only for a line with quotes
    const size_t count = SplitItemViews(line, items, 3, quoted);
    if (count < 2 || items[0].empty() || items[1].empty()) {
        if (HoldsNoValue(line)) return;
        throw Error(NotTwoValues(line, items, count));
    }
    if (const std::string_view comma = DecimalCommaValue(line); !comma.empty())
        throw Error("decimal commas, as in " + QuotedText(comma) +
                    ": the decimal point is '.', and a comma separates values");
    const std::string_view height = count > 2 ? items[2] : std::string_view();
    if (outerForms_ || stages_) {
        const Extended first = StrToFloat(items[0], '.');
        const Extended second = StrToFloat(items[1], '.');
        const bool readsGrid = settings_.Transform.Input() == InputFormat::Tm2;
        const PointCheck input = readsGrid ? Tm2InputCheck(first, second) : PointCheck::None;
        const Extended h = height.empty() ? 0 : StrToFloat(height, '.');
        const GeographicPoint target =
            outerForms_ ? WriteForms(first, second, h, out) : WriteStages(first, second, h, out);
        checks.Note(LineCheck(CheckPoint(input, static_cast<double>(target.Longitude),
                                         static_cast<double>(target.Latitude), ZoneFit::Fits),
                              items, count),
                    lineNumber);
        return;
    }
    thread_local ConvertedPoint point;
    codec_.Convert(items[0], items[1], height, point);
    out += point.First;
    out += ' ';
    out += point.Second;
    if (warning) *warning = point.Warning;
    checks.Note(LineCheck(point.Check, items, count), lineNumber);
    if (notesAutoZones_) checks.NoteAutoZone(point.CentralMeridian, lineNumber);
}

// A point far off whose line reads like a point number, an easting and a northing is counted
// as such: that advice says more than where the point landed.
PointCheck LineConverter::LineCheck(PointCheck check, const std::string_view items[3],
                                    size_t count) const {
    if (check != PointCheck::OutsideArea || count < 3 || codec_.ReadsLongitudeLatitude())
        return check;
    try {
        if (PointNumberCheck(items[0], StrToFloat(items[1], '.'), StrToFloat(items[2], '.')) ==
            PointCheck::PointNumber)
            return PointCheck::PointNumber;
    } catch (const Error&) {
    }
    return check;
}

bool LineConverter::ConvertsInGroups() const {
    return !outerForms_ && !stages_ && codec_.ConvertsInGroups();
}

bool LineConverter::ConvertGroup(const std::string_view lines[kEstimateLanes], std::string& out,
                                 FileChecks& checks, size_t firstLineNumber) const {
    if (outerForms_ || stages_) return false;
    std::string_view items[kEstimateLanes][3];
    std::string quoted;
    std::string_view first[kEstimateLanes], second[kEstimateLanes], height[kEstimateLanes];
    size_t counts[kEstimateLanes];
    for (int i = 0; i < kEstimateLanes; ++i) {
        const size_t count = counts[i] = SplitItemViews(lines[i], items[i], 3, quoted);
        // Blank and short lines, quoted items, which live in `quoted`, and decimal commas go
        // alone.
        if (count < 2 || items[i][0].empty() || items[i][1].empty() || !quoted.empty() ||
            !DecimalCommaValue(lines[i]).empty())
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
        checks.Note(LineCheck(points[i].Check, items[i], counts[i]), firstLineNumber + i);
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
                const std::string warning = HeaderDatumWarning(name, settings_.Transform.Source());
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
    const Transformer& transformer = settings_.Transform;
    const ConversionChain& chain = *transformer.Chain();
    const int precision = settings_.Precision > 0 ? settings_.Precision : 15;
    Extended values[7];
    int count = 0;
    CartesianTriple reported;
    const GeographicPoint target = transformer.TargetGeographic(first, second, height, &reported);
    if (chain.HasCartesian()) {
        values[count++] = reported.X;
        values[count++] = reported.Y;
        values[count++] = reported.Z;
    }
    values[count++] = target.Longitude;
    values[count++] = target.Latitude;
    // Within one datum the grid stage runs only for a TM2 target.
    if (chain.HasCartesian() ? chain.HasGrid() : transformer.RunsGridStage()) {
        GridPoint grid;
        try {
            grid = transformer.GridStage(target);
        } catch (const RangeError&) {
            // As PointCodec names it: by the longitude given, where that lies beyond too.
            if (transformer.Input() == InputFormat::LonLat)
                CheckGridLongitude(first, transformer.Value().Target.CentralMeridian);
            throw;
        }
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

// A point with UTM or X, Y, Z on a side: its two or three values at millimetres and 1e-9 degree
// (a tenth of a millimetre), or -p's significant digits.
GeographicPoint LineConverter::WriteForms(Extended first, Extended second, Extended height,
                                          std::string& out) const {
    double values[3];
    GeographicPoint place;
    const int count = settings_.Transform.FormValues(first, second, height, values, place);
    const bool degrees = settings_.Transform.Value().Target.Form == Form::LonLat;
    const int precision = settings_.Precision;
    for (int i = 0; i < count; ++i) {
        if (i > 0) out += ' ';
        out += precision > 0 ? FloatToStrF(values[i], precision, '.')
                             : FloatToStrF(values[i], degrees ? (i == 0 ? 12 : 11) : 10, '.');
    }
    return place;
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
