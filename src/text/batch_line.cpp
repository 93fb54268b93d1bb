#include "text/batch_line.h"

namespace kestrome {

bool BatchWritesGrid(const BatchSettings& settings) {
    return settings.GridOutput && settings.Chain->HasGrid();
}

OutputPrecision BatchPrecision(const BatchSettings& settings) {
    if (settings.Precision > 0) return {settings.Precision, settings.Precision};
    if (!BatchWritesGrid(settings)) return {9, 8};  // longitude, latitude
    if (settings.Chain->Source == Datum::Wgs84) return {8, 9};
    return {9, 10};  // TM2 between GRS67 and TWD97
}

char* BatchResultChars(char* out, const BatchSettings& settings, Extended first, Extended second,
                       Extended height, char decimalSeparator) {
    const ConversionChain& chain = *settings.Chain;
    const CartesianTriple reported = chain.CartesianStage(first, second, height, settings.Input);
    const GeographicPoint target = chain.GeographicStage(reported);
    const bool writesGrid = BatchWritesGrid(settings);
    const bool wholeChain = chain.HasGrid() && (writesGrid || chain.Source != Datum::Wgs84);
    const OutputPrecision precision = BatchPrecision(settings);

    Extended a = target.Longitude, b = target.Latitude;
    if (wholeChain) {
        const GridPoint grid = chain.GridStage(target);
        if (writesGrid) {
            a = grid.Easting;
            b = grid.Northing;
        }
    }
    out = FloatToChars(out, a, precision.First, decimalSeparator);
    *out++ = ' ';
    return FloatToChars(out, b, precision.Second, decimalSeparator);
}

std::string BatchResultForValues(const BatchSettings& settings, Extended first, Extended second,
                                 Extended height, char decimalSeparator) {
    char text[kMaxBatchResultLength];
    char* end = BatchResultChars(text, settings, first, second, height, decimalSeparator);
    return std::string(text, end);
}

std::string BatchResultLine(const BatchSettings& settings, std::string_view first,
                            std::string_view second, char decimalSeparator, Extended height) {
    if (first.empty() || second.empty()) return {};
    const Extended a = StrToFloat(first, decimalSeparator);
    const Extended b = StrToFloat(second, decimalSeparator);
    return BatchResultForValues(settings, a, b, height, decimalSeparator);
}

}  // namespace kestrome
