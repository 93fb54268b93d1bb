#pragma once
// The result line of a batch conversion: shared by the batch pages and the command line, so
// that a point converted in either gives the same text.
#include <string>
#include <string_view>

#include "geodesy/lanes.h"
#include "geodesy/transformer.h"
#include "text/number_text.h"

namespace kestrome {

// The conversion (which also says what a source row holds and whether TM2 is written) and the
// digits its lines are written with.
struct BatchSettings {
    Transformer Transform;
    int Precision = 0;  // significant digits of both numbers; 0: those of the pages
};

// Significant digits of the two numbers of a result line.
struct OutputPrecision {
    int First;
    int Second;
};
OutputPrecision BatchPrecision(const BatchSettings& settings);

// Whether a result line shows TM2 easting and northing (otherwise longitude and latitude).
inline bool BatchWritesGrid(const BatchSettings& settings) {
    return settings.Transform.WritesGrid();
}
// Whether a result line runs the chain's grid stage (Transformer::RunsGridStage).
inline bool BatchRunsGridStage(const BatchSettings& settings) {
    return settings.Transform.RunsGridStage();
}

// The line (without line end) for one row's two texts: empty when either text is empty;
// otherwise both are read with StrToFloat (ConversionError), the chain runs with the given
// height (FloatingPointError) and the two numbers are written with one blank between.
std::string BatchResultLine(const BatchSettings& settings, std::string_view first,
                            std::string_view second, char decimalSeparator, Extended height = 0);

// The two numbers of a result line before they are written: what BatchResultForValues writes.
struct BatchValues {
    Extended First, Second;
};
BatchValues BatchValuesFor(const BatchSettings& settings, Extended first, Extended second,
                           Extended height);

// The two numbers of a result line written from the chain's 64-bit estimates
// (geodesy/estimates.h), when every value within the estimates' bounds is written alike
// (SettledFloatToChars): the texts the chain's own values give. False otherwise, or for a point
// outside the estimates' region, or for digits finer than they can settle: then the chain runs.
// The grid stage, when the line runs it, is taken about `gridMeridian`.
struct EstimatedTexts {
    char First[kMaxFloatTextLength], Second[kMaxFloatTextLength];
    char *FirstEnd, *SecondEnd;
    double Longitude, Latitude;   // the target's estimate
    double SourceDeltaLongitude;  // a TM2 source's (ChainEstimate)
};
bool EstimateBatchTexts(const BatchSettings& settings, Extended first, Extended second,
                        Extended height, double gridMeridian, char decimalSeparator,
                        EstimatedTexts& out);
// The same for kEstimateLanes points at once (EstimateChains): false when the group is not
// estimated together; else `settled` tells, for each, whether its texts are written.
bool EstimateBatchTextGroup(const BatchSettings& settings, const Extended first[kEstimateLanes],
                            const Extended second[kEstimateLanes],
                            const Extended height[kEstimateLanes], double gridMeridian,
                            char decimalSeparator, EstimatedTexts out[kEstimateLanes],
                            bool settled[kEstimateLanes]);

// The same line for two values already read. The chain runs stages 1 and 2, and stage 3 too
// when the line shows TM2 or the conversion lies between GRS67 and TWD97 (whose pages always
// run the whole chain, so that a grid fault is reported whatever the output).
std::string BatchResultForValues(const BatchSettings& settings, Extended first, Extended second,
                                 Extended height, char decimalSeparator);
// The same text written to `out`, which must hold kMaxBatchResultLength characters; returns
// the end of the text. For writers of many lines. Nothing is written when the chain faults.
inline constexpr int kMaxBatchResultLength = 2 * kMaxFloatTextLength + 1;
char* BatchResultChars(char* out, const BatchSettings& settings, Extended first, Extended second,
                       Extended height, char decimalSeparator);

}  // namespace kestrome
