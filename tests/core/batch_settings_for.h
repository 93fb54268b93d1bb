#pragma once
// Batch settings that run `chain`, as the tables of cases name them.
#include "text/batch_line.h"

namespace kestrome {

inline BatchSettings BatchSettingsFor(const ConversionChain* chain, InputFormat input,
                                      bool gridOutput, int precision = 0,
                                      Conversion parameters = {}) {
    const Conversion conversion = ConversionBetween(chain->Source, input == InputFormat::Tm2,
                                                    chain->Target, gridOutput, parameters);
    return {Transformer(conversion, *chain), precision};
}

}  // namespace kestrome
