#pragma once
// The six chains evaluated the straightforward way: every operation called on its own, each
// deriving everything itself, each footpoint search run to the end. Slow; kept as the
// reference that the chains in use must match bit for bit, faults included.
#include "geodesy/chains.h"

namespace kestrome {

const ConversionChain* FindReferenceChain(Datum source, Datum target);

}  // namespace kestrome
