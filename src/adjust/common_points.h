#pragma once
// The common-point file that `kestrome-convert fit` and the window's fit page read, and the
// PARAMS file both write from a fit, so that the two give the same points and the same bytes.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "adjust/fit.h"

namespace kestrome {

// Lines "name first second first second": TWD67 then TWD97, TM2 about `centralMeridian` or
// longitude/latitude. Blank lines and lines starting with # are skipped; a first line is a
// header when its coordinate items read as names, as a table's first row is (a typo in a first
// point's number is an error, not a header). `text` is UTF-8 (TextOfFile gives it for UTF-16
// files); a UTF-8 byte order mark is skipped. Throws Error "NAME:LINE: message", and
// DegreesAsGridError for TM2 values that look like degrees.
std::vector<CommonPoint> ReadCommonPoints(std::string_view text, const std::string& name,
                                          InputFormat format, double centralMeridian);

// A point read as TM2 whose TWD67 or TWD97 pair looks like longitude and latitude (both values
// within ±180, as the conversions' warning tells): fitted as metres it would give a fit that
// looks perfect. "NAME:LINE: values look like longitude and latitude".
class DegreesAsGridError : public Error {
  public:
    using Error::Error;
};

// The PARAMS text of a fit of `pointCount` common points read from `name`, with a comment
// naming the points of that file left out of the fit, if any.
std::string FittedParametersText(const FitResult& result, size_t pointCount,
                                 const std::string& name,
                                 std::span<const std::string> leftOut = {});

// Writes the whole of `text` to `name`: under a temporary name moved into place when complete,
// or directly to a device or FIFO. False when it cannot, with the old file left as it was and
// the system's reason in `reason` where one is given.
bool WriteParametersFile(const std::string& name, std::string_view text,
                         std::string* reason = nullptr);

}  // namespace kestrome
