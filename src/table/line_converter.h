#pragma once
// Plain mode's conversion: each line's first two (or three) items converted to one output line.
#include <string>
#include <string_view>
#include <vector>

#include "table/point_codec.h"
#include "table/table_rows.h"
#include "text/file_text.h"

namespace kestrome {

// One line that could not be converted, or a warning about a line that was; lines counted
// from 1 within their file.
using LineError = RowError;

// Converts one input line (without its line end) to one output line.
class LineConverter : public ChunkWork {
  public:
    LineConverter(const PointFormat& format, bool stages);

    // Appends the converted text of `line` to `out` (nothing for a blank line, or one of only
    // commas and quotes). A line with text but not two values, values with decimal commas, a
    // value that is not a number or a fault in the chain throws kestrome::Error; `out` then
    // holds what it held before. The point is noted in `checks` by what it looks like; a
    // warning about the point goes to `warning`, when given.
    void Convert(std::string_view line, std::string& out, FileChecks& checks, size_t lineNumber,
                 std::string* warning = nullptr) const;
    // kEstimateLanes lines at once, each as Convert converts it, joined by line ends: false,
    // with nothing appended, where a line is not a plain point (blank, short, quoted items) or
    // the conversion writes no estimates. Throws as Convert does, with nothing appended.
    bool ConvertGroup(const std::string_view lines[kEstimateLanes], std::string& out,
                      FileChecks& checks, size_t firstLineNumber) const;
    // Whether ConvertGroup can convert lines of this conversion at all.
    bool ConvertsInGroups() const;
    void Convert(std::string_view input, bool fileStart, ConvertedRows& out) const override;

  private:
    GeographicPoint WriteStages(Extended first, Extended second, Extended height,
                                std::string& out) const;
    GeographicPoint WriteForms(Extended first, Extended second, Extended height,
                               std::string& out) const;
    void CheckHeader(std::string_view input, std::vector<LineError>& errors) const;
    PointCheck LineCheck(PointCheck check, const std::string_view items[3], size_t count) const;

    BatchSettings settings_;
    PointCodec codec_;
    bool stages_;
    bool outerForms_;      // UTM or X, Y, Z on a side: every point through Transformer::FormValues
    bool notesAutoZones_;  // -m auto writes TM2: each line's zone is counted for the warning
};

// The first value of a line that holds at least two values with decimal commas, separated by
// blanks (or ';', '|'), as "302468,112 2771426,870": its commas would split it into more values
// than it has. Empty for any other line, such as "121,23".
std::string_view DecimalCommaValue(std::string_view line);

// Converts the complete lines of `text` (line ends CR, LF, CR LF; the last line may lack its
// end) and appends one output line, ended by LF, per input line. Returns the number of lines.
size_t ConvertLines(const LineConverter& converter, std::string_view text, std::string& out,
                    std::vector<LineError>& errors, FileChecks& checks);

}  // namespace kestrome
