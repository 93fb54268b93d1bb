#pragma once
// The result line of a batch conversion: shared by the batch pages and the command line, so
// that a point converted in either gives the same text.
#include <string>
#include <string_view>

#include "geodesy/chains.h"

namespace kestrome {

struct BatchSettings {
    const ConversionChain* Chain = nullptr;
    InputFormat Input = InputFormat::Tm2;  // what a GRS67 or TWD97 source row holds
    bool GridOutput = true;                // TM2 (true) or longitude/latitude for a GRS67/TWD97 target
};

// Significant digits of the two numbers of a result line.
struct OutputPrecision {
    int First;
    int Second;
};
OutputPrecision BatchPrecision(const BatchSettings& settings);

// The line (without line end) for one row's two texts: empty when either text is empty;
// otherwise both are read with StrToFloat (ConversionError), the chain runs with the given
// height (FloatingPointError) and the two numbers are written with one blank between.
std::string BatchResultLine(const BatchSettings& settings, std::string_view first,
                            std::string_view second, char decimalSeparator,
                            Extended height = 0);

}  // namespace kestrome
