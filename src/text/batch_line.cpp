/*
 * Turns one point into the two numbers of a result line, trying a cheap path before the exact one.
 * The 64-bit estimate is used only when its error bound cannot change a digit of either text;
 * otherwise the full chain runs and its values are formatted. Both paths take their digits from
 * the same precision rule, which keeps their texts alike. Text input is parsed first and then
 * follows the same route as values already read.
 */
#include "text/batch_line.h"

#include <algorithm>
#include <cmath>

#include "geodesy/estimates.h"
#include "geodesy/tm2.h"

namespace kestrome {

OutputPrecision BatchPrecision(const BatchSettings& settings) {
    if (settings.Precision > 0) return {settings.Precision, settings.Precision};
    // Longitude near 121 has three digits before the point and latitude near 23 has two, so 9 and
    // 8 significant digits both leave six decimals.
    if (!BatchWritesGrid(settings)) return {9, 8};  // longitude, latitude
    if (settings.Transform.Source() == Datum::Wgs84) return {8, 9};
    return {9, 10};  // TM2 between GRS67 and TWD97
}

BatchValues BatchValuesFor(const BatchSettings& settings, Extended first, Extended second,
                           Extended height) {
    const TransformedPoint p = settings.Transform.Point(first, second, height);
    return {p.First, p.Second};
}

namespace {

// Finer digits are seldom settled: not worth the estimate.
constexpr int kMaxEstimatedPrecision = 12;

// The longitude and latitude estimates are stored before either text is tried, so they are set
// even on false. When the first number does not settle, `SecondEnd` is left as it was.
bool SettleTexts(const BatchSettings& settings, const ChainEstimate& e, char decimalSeparator,
                 EstimatedTexts& out) {
    const bool writesGrid = BatchWritesGrid(settings);
    out.Longitude = e.Longitude;
    out.Latitude = e.Latitude;
    out.SourceDeltaLongitude = e.SourceDeltaLongitude;
    // The bound must be in the unit of the values written: metres for easting and northing,
    // degrees for longitude and latitude.
    const double bound = writesGrid ? kEstimateMetreBound : kEstimateDegreeBound;
    const OutputPrecision precision = BatchPrecision(settings);
    out.FirstEnd = SettledFloatToChars(out.First, writesGrid ? e.Easting : e.Longitude, bound,
                                       precision.First, decimalSeparator);
    if (!out.FirstEnd) return false;
    out.SecondEnd = SettledFloatToChars(out.Second, writesGrid ? e.Northing : e.Latitude, bound,
                                        precision.Second, decimalSeparator);
    return out.SecondEnd != nullptr;
}

// NaN takes the meridian's place when the line does not run the grid stage.
double EstimatedGridMeridian(const BatchSettings& settings, double gridMeridian) {
    return BatchRunsGridStage(settings) ? gridMeridian : std::nan("");
}

}  // namespace

bool EstimateBatchTexts(const BatchSettings& settings, Extended first, Extended second,
                        Extended height, double gridMeridian, char decimalSeparator,
                        EstimatedTexts& out) {
    // A precision of 0 passes: the defaults it selects reach 10 digits at most, within the limit
    // of 12.
    if (settings.Precision > kMaxEstimatedPrecision) return false;
    ChainEstimate e;
    return settings.Transform.Estimate(first, second, height,
                                       EstimatedGridMeridian(settings, gridMeridian), e) &&
           SettleTexts(settings, e, decimalSeparator, out);
}

bool EstimateBatchTextGroup(const BatchSettings& settings, const Extended first[kEstimateLanes],
                            const Extended second[kEstimateLanes],
                            const Extended height[kEstimateLanes], double gridMeridian,
                            char decimalSeparator, EstimatedTexts out[kEstimateLanes],
                            bool settled[kEstimateLanes]) {
    if (settings.Precision > kMaxEstimatedPrecision) return false;
    ChainEstimate e[kEstimateLanes];
    if (!settings.Transform.EstimateGroup(first, second, height,
                                          EstimatedGridMeridian(settings, gridMeridian), e))
        return false;
    // True means only that the group was estimated. Single points may still be unsettled, so the
    // caller must look at `settled[i]` before using `out[i]`, and run the chain for the rest.
    for (int i = 0; i < kEstimateLanes; ++i)
        settled[i] = SettleTexts(settings, e[i], decimalSeparator, out[i]);
    return true;
}

char* BatchResultChars(char* out, const BatchSettings& settings, Extended first, Extended second,
                       Extended height, char decimalSeparator) {
    // The estimate writes into its own buffers, because its first text may settle and its second
    // not; `out` is touched only once both have.
    EstimatedTexts estimated;
    if (EstimateBatchTexts(settings, first, second, height,
                           settings.Transform.Value().Target.CentralMeridian, decimalSeparator,
                           estimated)) {
        out = std::copy(estimated.First, estimated.FirstEnd, out);
        *out++ = ' ';
        return std::copy(estimated.Second, estimated.SecondEnd, out);
    }
    const OutputPrecision precision = BatchPrecision(settings);
    // Both values are computed before the first character is written, so a fault in the chain
    // leaves `out` untouched.
    const BatchValues values = BatchValuesFor(settings, first, second, height);
    out = FloatToChars(out, values.First, precision.First, decimalSeparator);
    *out++ = ' ';
    return FloatToChars(out, values.Second, precision.Second, decimalSeparator);
}

std::string BatchResultForValues(const BatchSettings& settings, Extended first, Extended second,
                                 Extended height, char decimalSeparator) {
    char text[kMaxBatchResultLength];
    char* end = BatchResultChars(text, settings, first, second, height, decimalSeparator);
    // The text has no terminating zero; its length comes from the returned end.
    return std::string(text, end);
}

std::string BatchResultLine(const BatchSettings& settings, std::string_view first,
                            std::string_view second, char decimalSeparator, Extended height) {
    // Tested before parsing, so a row with one empty text gives an empty line even if the other
    // text is not a number.
    if (first.empty() || second.empty()) return {};
    const Extended a = StrToFloat(first, decimalSeparator);
    const Extended b = StrToFloat(second, decimalSeparator);
    return BatchResultForValues(settings, a, b, height, decimalSeparator);
}

}  // namespace kestrome
