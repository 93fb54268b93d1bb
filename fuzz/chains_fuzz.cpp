// The chains in use against the reference chains: the same digits stage by stage, the same
// fault and message, for any input values, central meridian and shift within their bounds.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "geodesy/chains.h"
#include "geodesy/ellipsoid.h"
#include "geodesy/errors.h"
#include "geodesy/reference_chains.h"

using namespace kestrome;

namespace {

// Slots 0 to 2 hold the cartesian X, Y and Z, 3 and 4 the longitude and latitude, 5 and 6 the grid
// point. Slots of a stage that was not reached stay zero, so they compare equal.
struct Outcome {
    std::string failure;
    int stagesDone = 0;
    Extended values[7] = {};
};

Outcome RunStages(const ConversionChain& chain, Extended first, Extended second, Extended height,
                  InputFormat format) {
    Outcome o;
    const Conversion v = ParameterBarConversion(chain.Source, chain.Target);
    try {
        const CartesianTriple c = chain.CartesianStage(v, first, second, height, format);
        // Values are stored only once a stage has returned, so one that throws leaves its slots
        // zero and stagesDone at the count before it.
        o.values[0] = c.X, o.values[1] = c.Y, o.values[2] = c.Z, o.stagesDone = 1;
        const GeographicPoint g = chain.GeographicStage(v, c);
        o.values[3] = g.Longitude, o.values[4] = g.Latitude, o.stagesDone = 2;
        if (chain.HasGrid()) {
            const GridPoint p = chain.GridStage(v, g);
            o.values[5] = p.Easting, o.values[6] = p.Northing, o.stagesDone = 3;
        }
    } catch (const Error& e) {
        o.failure = e.what();
    }
    return o;
}

bool Same(const Outcome& a, const Outcome& b) {
    if (a.failure != b.failure || a.stagesDone != b.stagesDone) return false;
    // Ten bytes are what an x87 extended fills; the rest of its storage is padding. Comparing bits
    // lets identical NaNs match and tells -0 from +0.
    for (int i = 0; i < 7; ++i)
        if (std::memcmp(&a.values[i], &b.values[i], 10) != 0) return false;
    return true;
}

// Reads a double from the input; too few bytes give 0.
double Take(const uint8_t*& data, size_t& size) {
    double value = 0;
    if (size >= sizeof value) {
        std::memcpy(&value, data, sizeof value);
        data += sizeof value, size -= sizeof value;
    }
    return value;
}

double Bounded(double value, double bound) {
    // fmod keeps the sign, so the result lies strictly between -bound and bound: with bound 180,
    // 190 gives 10 and -190 gives -10.
    return std::isfinite(value) ? std::fmod(value, bound) : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const Datum datums[] = {Datum::Wgs84, Datum::Grs67, Datum::Twd97};
    // The first byte picks the whole case: 133 gives 133 % 3 = 1 (Grs67) to 44 % 3 = 2 (Twd97),
    // and its top bit selects LonLat.
    const Datum source = datums[data[0] % 3], target = datums[data[0] / 3 % 3];
    const InputFormat format = data[0] & 0x80 ? InputFormat::LonLat : InputFormat::Tm2;
    ++data, --size;
    // The chains within one datum have no reference chain: their stages are the TM2 ones alone.
    const ConversionChain* fast = source == target ? nullptr : FindChain(source, target);
    if (!fast) return 0;
    const ConversionChain* reference = FindReferenceChain(source, target);
    if (!reference) std::abort();
    const Extended first = Take(data, size), second = Take(data, size), height = Take(data, size);
    // The parameters are global and outlive this call; without the reset an input's result would
    // depend on the inputs run before it.
    ConversionParameters = ConversionParametersRecord{};
    // With no bytes left the defaults stay. One to seven leftover bytes are too few for a double,
    // so all four values become 0.
    if (size > 0) {
        ConversionParameters.CentralMeridian = Bounded(Take(data, size), 180);
        ConversionParameters.DX = Bounded(Take(data, size), 10000);
        ConversionParameters.DY = Bounded(Take(data, size), 10000);
        ConversionParameters.DZ = Bounded(Take(data, size), 10000);
    }
    if (!Same(RunStages(*fast, first, second, height, format),
              RunStages(*reference, first, second, height, format)))
        std::abort();
    return 0;
}
