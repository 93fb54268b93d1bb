// The conversion that runs itself: its three ways in (numbers, stages, text) agree for every kind
// of conversion, and it alone decides which chain runs and when the estimates stand in for it.
#include "geodesy/transformer.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "geodesy/errors.h"
#include "geodesy/frame_transformation.h"
#include "geodesy/plane_formula.h"
#include "text/batch_line.h"
#include "text/number_text.h"

namespace kestrome {
namespace {

// Compares only the ten bytes of an x87 extended value, since any padding behind them has
// unspecified content and could differ between equal numbers. This is stricter than ==: 0 and -0
// count as different.
bool Same(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

// Parses independently of the locale and rounds to the nearest double. If the text does not start
// with a number, the result stays 0, so a malformed string shows up as a wrong value in the
// comparison.
double ReadBack(const std::string& text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// A fitted transformation close to the default shift, with a rotation and a scale.
FrameTransformation FittedFrame() { return {-750.1, -359.2, -180.3, 2e-6, -1e-6, 3e-6, 1.000004}; }

// One conversion with one point to run through it. The grid flags fix what first and second mean:
// easting and northing in metres when sourceGrid is true, otherwise longitude and latitude in
// degrees.
struct Case {
    const char* name;
    Datum source;
    bool sourceGrid;
    Datum target;
    bool targetGrid;
    TransformationKind kind;
    Extended first, second, height;
    bool usesEstimates;
};

// Fills in both the fitted frame and the plane formula whatever the kind, so that Kind alone
// decides which of them takes effect.
Conversion ConversionOf(const Case& c) {
    Conversion base;
    base.Transformation.Kind = c.kind;
    base.Transformation.Frame = FittedFrame();
    base.Transformation.Plane = PublishedPlane4;
    return ConversionBetween(c.source, c.sourceGrid, c.target, c.targetGrid, base);
}

// The six Shift rows cover every ordered pair of the three datums. The other rows add two
// conversions within one datum, three with a fitted frame and two on the plane; only these last
// five expect no estimates.
const Case kCases[] = {
    {"wgs84-grs67 tm2", Datum::Wgs84, false, Datum::Grs67, true, TransformationKind::Shift, 121.5,
     24.0, 100, true},
    {"wgs84-twd97 lonlat", Datum::Wgs84, false, Datum::Twd97, false, TransformationKind::Shift,
     120.2, 22.9, 0, true},
    {"grs67-wgs84", Datum::Grs67, true, Datum::Wgs84, false, TransformationKind::Shift, 250000,
     2650000, 35, true},
    {"grs67-twd97 lonlat in", Datum::Grs67, false, Datum::Twd97, true, TransformationKind::Shift,
     121.1, 23.6, 0, true},
    {"twd97-grs67", Datum::Twd97, true, Datum::Grs67, true, TransformationKind::Shift, 302468.112,
     2771426.87, 0, true},
    {"twd97-wgs84", Datum::Twd97, true, Datum::Wgs84, false, TransformationKind::Shift, 200000,
     2500000, 0, true},
    {"within twd97 tm2 to lonlat", Datum::Twd97, true, Datum::Twd97, false,
     TransformationKind::None, 220000, 2700000, 0, true},
    {"within grs67 lonlat to tm2", Datum::Grs67, false, Datum::Grs67, true,
     TransformationKind::None, 120.6, 23.1, 0, true},
    {"frame grs67-twd97", Datum::Grs67, true, Datum::Twd97, true, TransformationKind::Frame, 250000,
     2650000, 0, false},
    {"frame wgs84-grs67", Datum::Wgs84, false, Datum::Grs67, true, TransformationKind::Frame, 121.5,
     24.0, 0, false},
    {"frame twd97-grs67 lonlat out", Datum::Twd97, true, Datum::Grs67, false,
     TransformationKind::Frame, 200000, 2500000, 0, false},
    {"plane grs67-twd97", Datum::Grs67, true, Datum::Twd97, true, TransformationKind::Plane, 250000,
     2650000, 0, false},
    {"plane twd97-grs67", Datum::Twd97, true, Datum::Grs67, true, TransformationKind::Plane, 250800,
     2649800, 0, false},
};

// Point's result is the reference here. The stages must match it bit for bit, the text character
// for character, and the arrays must equal the doubles read back from its 17-digit text.
TEST(Transformer, NumbersStagesAndTextAgree) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Transformer t(ConversionOf(c));
        const TransformedPoint p = t.Point(c.first, c.second, c.height);
        // Stages: run one by one, they give the numbers' values.
        if (!t.IsPlane()) {
            // A chain with a Cartesian step is run as two separate calls, the output of one
            // feeding the other. A chain without one has no such intermediate point and goes
            // straight to the target's longitude and latitude.
            GeographicPoint place;
            if (t.Chain()->HasCartesian())
                place = t.GeographicStage(t.CartesianStage(c.first, c.second, c.height));
            else
                place = t.TargetGeographic(c.first, c.second, c.height);
            EXPECT_TRUE(Same(place.Longitude, p.Place.Longitude));
            EXPECT_TRUE(Same(place.Latitude, p.Place.Latitude));
            // When the target is longitude and latitude, the empty GridPoint is only a filler: the
            // two checks below then take their values from place.
            const GridPoint grid = t.WritesGrid() ? t.GridStage(place) : GridPoint{};
            EXPECT_TRUE(Same(t.WritesGrid() ? grid.Easting : place.Longitude, p.First));
            EXPECT_TRUE(Same(t.WritesGrid() ? grid.Northing : place.Latitude, p.Second));
        } else {
            // The plane formula has no stages to run, so it is called directly. The second
            // argument gives the direction, true from GRS67 to TWD97, and 121 is the central
            // meridian.
            const PlaneResult r =
                ConvertOnPlane(PublishedPlane4, c.source == Datum::Grs67, c.first, c.second, 121);
            EXPECT_EQ(static_cast<double>(p.First), NarrowToDouble(r.Grid.Easting));
            EXPECT_EQ(static_cast<double>(p.Second), NarrowToDouble(r.Grid.Northing));
        }
        // Text: the written digits are those of the numbers, estimated or not.
        const BatchSettings settings{t};
        // The digit counts come from the settings themselves, so expected is written with the same
        // precision as the batch line.
        const OutputPrecision precision = BatchPrecision(settings);
        const std::string expected =
            FloatToStrF(p.First, precision.First) + " " + FloatToStrF(p.Second, precision.Second);
        EXPECT_EQ(BatchResultForValues(settings, c.first, c.second, c.height, '.'), expected);
        // Numbers as arrays: the doubles that 17 written digits read back as.
        double x[2] = {static_cast<double>(c.first), static_cast<double>(c.first)};
        // The same point is entered twice, to show that converting the first element leaves the
        // second one's result unchanged. Transform overwrites x and y with the results.
        double y[2] = {static_cast<double>(c.second), static_cast<double>(c.second)};
        const double z[2] = {static_cast<double>(c.height), static_cast<double>(c.height)};
        std::string fault, warning;
        // The return value counts the converted points. The test stops here on a shortfall,
        // because x and y would still hold input values.
        ASSERT_EQ(t.Transform(2, x, y, z, fault, warning), 2u) << fault;
        for (int i = 0; i < 2; ++i) {
            // A plain cast of p.First could differ in the last bit from the double reached by way
            // of 17 decimal digits, so the expected value takes the route through text as well.
            EXPECT_EQ(x[i], ReadBack(FloatToStrF(p.First, 17)));
            EXPECT_EQ(y[i], ReadBack(FloatToStrF(p.Second, 17)));
        }
    }
}

TEST(Transformer, ChoosesTheChainAndWhenTheEstimatesStandIn) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Transformer t(ConversionOf(c));
        EXPECT_EQ(t.UsesEstimates(), c.usesEstimates);
        // Only the Frame kind has chains of its own. A Plane case still reports the chain that
        // FindChain gives for its two datums.
        const bool fitted = c.kind == TransformationKind::Frame;
        EXPECT_EQ(t.Chain(), fitted ? FrameTransformationChain(c.source, c.target)
                                    : FindChain(c.source, c.target));
        // Every point here lies in the estimates' region: only the choice keeps them out.
        ChainEstimate e;
        // NaN tells Estimate that no grid stage follows, as there is no meridian to project about.
        const double gridMeridian =
            t.RunsGridStage() ? t.Value().Target.CentralMeridian : std::nan("");
        EXPECT_EQ(t.Estimate(c.first, c.second, c.height, gridMeridian, e), c.usesEstimates);
        if (c.usesEstimates) {
            const TransformedPoint p = t.Point(c.first, c.second, c.height);
            // e is read only after Estimate has returned true. The latitude it holds must lie
            // within the published bound of the full chain's.
            EXPECT_NEAR(e.Latitude, static_cast<double>(p.Place.Latitude), kEstimateDegreeBound);
        }
    }
    // A chain of one's own (other stages than those the estimates were made for) runs alone.
    const Conversion shift = ConversionBetween(Datum::Grs67, true, Datum::Twd97, true);
    // A copy with the same stages but a different address. The estimates are refused for it below,
    // so they are tied to the built-in chain object and not to equal contents.
    ConversionChain other = Grs67ToTwd97Chain;
    ChainEstimate e;
    EXPECT_TRUE(Transformer(shift, Grs67ToTwd97Chain).Estimate(250000, 2650000, 0, 121, e));
    EXPECT_FALSE(Transformer(shift, other).Estimate(250000, 2650000, 0, 121, e));
    // A fitted transformation named within one datum leaves the datum's own chain.
    Conversion within = ConversionBetween(Datum::Twd97, true, Datum::Twd97, false);
    // Set after ConversionBetween has returned, so the Frame kind reaches the Transformer on a
    // conversion whose two datums are the same.
    within.Transformation.Kind = TransformationKind::Frame;
    EXPECT_EQ(Transformer(within).Chain(), &Twd97WithinDatumChain);
}

TEST(Transformer, PlaneWarnsOffTheIslandAndHoldsOnItsOwnGrid) {
    Conversion published = ConversionBetween(Datum::Grs67, true, Datum::Twd97, true);
    published.Transformation.Kind = TransformationKind::Plane;
    published.Transformation.Plane = PublishedPlane4;
    published.Transformation.PlaneMainIslandOnly = true;
    const Transformer t(published);
    // Penghu, west of the main island, on zone 121.
    EXPECT_NE(t.Point(110000, 2610000, 0).Warning, "");
    EXPECT_EQ(t.Point(250000, 2650000, 0).Warning, "");
    published.Transformation.PlaneMainIslandOnly = false;
    // The same point as above with the flag off: the warning depends on PlaneMainIslandOnly, not
    // on the formula failing there.
    EXPECT_EQ(Transformer(published).Point(110000, 2610000, 0).Warning, "");
    // The plane formula belongs to the grid about 121, so a Transformer moved to meridian 119
    // refuses even a point that converts normally on its own grid.
    EXPECT_THROW(t.About(119).Point(250000, 2650000, 0), Error);
    // The first fault stops an array, and says why.
    double x[3] = {250000, 1e30, 250000}, y[3] = {2650000, 2650000, 2650000};
    std::string fault, warning;
    // The point at easting 1e30 fails, so the count is 1: the first point was converted and the
    // valid third one was not reached. The null pointer shows that heights may be left out.
    EXPECT_EQ(t.Transform(3, x, y, nullptr, fault, warning), 1u);
    EXPECT_NE(fault, "");
}

}  // namespace
}  // namespace kestrome
