// Transformations beside the default shift: the published plane formula, the seven-parameter
// frame transformation in the chains, the PARAMS text, and least-squares fitting.
#include "adjust/transformation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "adjust/common_points.h"
#include "adjust/fit.h"
#include "geodesy/ellipsoid.h"
#include "geodesy/frame_transformation.h"
#include "geodesy/plane_formula.h"
#include "geodesy/tm2.h"

namespace kestrome {
namespace {

// Checks the transformations to TWD97 against results reached another way: the plane formula
// against plain long double arithmetic, the frame chains against the shift chains, the PARAMS text
// against the values written to it, and the fits against the parameters that generated their
// points. Refusals are checked by their messages, in full for the PARAMS text and by a prefix or a
// phrase for the fits. Every test runs on this fixture or one derived from it, which resets the
// global ConversionParameters before and after, so a shift set in one test can't reach the next.
class TransformationTest : public ::testing::Test {
  protected:
    void SetUp() override { ConversionParameters = {}; }
    void TearDown() override { ConversionParameters = {}; }
};

// The formula as published, term by term in long double.
TEST_F(TransformationTest, Plane4GivesThePublishedFormulaAndRoundTrips) {
    const long double a = 0.00001549L, b = 0.000006521L;
    const GridPoint points[] = {{249158.6432479L, 2544489.3730125L},
                                {170000, 2450000},
                                {330000, 2800000},
                                {300123.456L, 2700987.654L}};
    // EXPECT_NEAR compares as double, whose steps near 2,800,000 are about 4.7e-10, so the 1e-8
    // below is close to the best that can be asked at this size.
    for (const GridPoint& p : points) {
        const GridPoint t = ApplyPlane(PublishedPlane4, p.Easting, p.Northing);
        const long double x = p.Easting, y = p.Northing;
        EXPECT_NEAR(t.Easting, x + 807.8L + a * x + b * y, 1e-8L);
        EXPECT_NEAR(t.Northing, y - 248.6L + a * y + b * x, 1e-8L);

        // The inverse has to solve the two equations together; the 1e-6 m here is far tighter than
        // the first-order reverse below could meet.
        const GridPoint back = ApplyPlaneInverse(PublishedPlane4, t.Easting, t.Northing);
        EXPECT_NEAR(back.Easting, p.Easting, 1e-6L);
        EXPECT_NEAR(back.Northing, p.Northing, 1e-6L);
        // The published reverse lines are the first-order inverse: within 1.5 cm of the exact.
        const long double x97 = t.Easting, y97 = t.Northing;
        // The first-order reverse applies a and b to the translations as well. In E that leaves a
        // * 807.8 - b * 248.6 = 0.0125 - 0.0016, about 0.011 m, and the second-order terms add
        // under a millimetre.
        EXPECT_NEAR(back.Easting, x97 - 807.8L - a * x97 - b * y97, 0.015L);
        EXPECT_NEAR(back.Northing, y97 + 248.6L - a * y97 - b * x97, 0.015L);
    }
    // Worked by hand: E 249158.6432479 + 807.8 + 3.859467 + 16.592615,
    // N 2544489.3730125 - 248.6 + 39.414140 + 1.624763.
    const GridPoint worked = ApplyPlane(PublishedPlane4, 249158.6432479L, 2544489.3730125L);
    EXPECT_NEAR(worked.Easting, 249986.8953L, 1e-4L);
    EXPECT_NEAR(worked.Northing, 2544281.8119L, 1e-4L);
}

// With no rotation and scale 1, the frame chains are the shift chains bit for bit.
TEST_F(TransformationTest, FrameChainsWithAShiftAreTheShiftChains) {
    // The same three numbers go in twice, here through the global parameters and below through the
    // Frame fields. They are set before the first ParameterBarConversion call and have to be kept
    // equal.
    ConversionParameters.DX = -685;
    ConversionParameters.DY = -470;
    ConversionParameters.DZ = -237;
    Conversion frame = ParameterBarConversion(Datum::Grs67, Datum::Twd97);
    frame.Transformation.Kind = TransformationKind::Frame;
    // The last field is a factor, not a ppm value, so 1 and not 0 means no change of scale.
    frame.Transformation.Frame = {-685, -470, -237, 0, 0, 0, 1};
    struct Case {
        Datum From, To;
        InputFormat Format;
        Extended First, Second;
    };
    const Case cases[] = {
        {Datum::Grs67, Datum::Twd97, InputFormat::Tm2, 249158.6432479L, 2544489.3730125L},
        {Datum::Twd97, Datum::Grs67, InputFormat::Tm2, 249987.543L, 2544283.99L},
        {Datum::Grs67, Datum::Wgs84, InputFormat::LonLat, 121.5L, 24.1L},
        {Datum::Wgs84, Datum::Grs67, InputFormat::LonLat, 120.2L, 22.9L},
    };
    // The one frame Conversion, made for GRS67 to TWD97, serves all four cases, the reverse ones
    // included: the direction comes from the chain that is looked up, and the parameters stay as
    // given for the forward way.
    for (const Case& c : cases) {
        const ChainResult want =
            FindChain(c.From, c.To)
                ->Run(ParameterBarConversion(c.From, c.To), c.First, c.Second, 12, c.Format);
        const ChainResult got =
            FrameTransformationChain(c.From, c.To)->Run(frame, c.First, c.Second, 12, c.Format);
        // Exact comparison on purpose: with zero rotations and scale 1 the frame arithmetic may
        // not round differently from the plain shift at any step, from the geocentric X through to
        // the grid.
        EXPECT_EQ(got.CartesianX, want.CartesianX);
        EXPECT_EQ(got.Longitude, want.Longitude);
        EXPECT_EQ(got.Latitude, want.Latitude);
        EXPECT_EQ(got.Easting, want.Easting);
        EXPECT_EQ(got.Northing, want.Northing);
    }
    // Neither datum is GRS67, so there is no frame chain and the lookup gives null. A caller has
    // to test the pointer before calling Run.
    EXPECT_EQ(FrameTransformationChain(Datum::Wgs84, Datum::Twd97), nullptr);
}

// Merely negating the parameters would not pass as an inverse: the rotations would act on the
// translations too, and 730.5 m times 7e-6 is already 5 mm, against the 1e-8 m allowed.
TEST_F(TransformationTest, FrameInverseUndoesTheFrameTransformation) {
    const FrameTransformation t{-730.5, -350.25, -190.125, 4e-6, -7e-6, 5e-6, 1 + 3e-6};
    const CartesianTriple p{-3025389.58948557L, 5035093.81989769L, 2476719.33009135L};
    const CartesianTriple back = ApplyFrameInverse(t, ApplyFrame(t, p));
    EXPECT_NEAR(back.X, p.X, 1e-8L);
    EXPECT_NEAR(back.Y, p.Y, 1e-8L);
    EXPECT_NEAR(back.Z, p.Z, 1e-8L);
}

// The PARAMS text gives back the values written; a file that is not one transformation is
// refused with the line at fault.
TEST_F(TransformationTest, ParamsTextRoundTripsAndRefusesBadFiles) {
    // The values stand in ParameterKeys order, with helmert7's rotations in arcseconds and its
    // scale in ppm. Each vector lives just as long as its own initializer, so the pointer passed
    // must not be kept.
    const Transformation samples[] = {
        FromParameterValues(Model::Shift3, std::vector<double>{-752.1, -358.2, -179.3}.data(), 121),
        FromParameterValues(
            Model::Helmert7,
            std::vector<double>{-700.1, -400.2, -150.3, 1.5, -2.25, 0.75, 3.1}.data(), 121),
        FromParameterValues(Model::Plane4,
                            std::vector<double>{807.8, -248.6, 1.549e-5, -6.521e-6}.data(), 119),
        FromParameterValues(
            Model::Affine6,
            std::vector<double>{807.8, -248.6, 1.5e-5, 6.5e-6, 6.4e-6, 1.6e-5}.data(), 121),
    };
    for (const Transformation& t : samples) {
        const Transformation back =
            ReadTransformationText(WriteTransformationText(t, "test"), "p.txt");
        EXPECT_EQ(back.Kind, t.Kind);
        // Room for seven values, as many as the largest model, helmert7, has. Smaller models leave
        // the rest unset, so the loop has to stop at the model's own number of keys.
        double want[7], got[7];
        ParameterValues(t, want);
        ParameterValues(back, got);
        // Equal to the last bit: the text has to carry enough digits for a double, and the
        // conversion of arcseconds and ppm to the stored form and back must not drift.
        for (size_t i = 0; i < ParameterKeys(t.Kind).size(); ++i) EXPECT_EQ(got[i], want[i]);
        EXPECT_EQ(back.CentralMeridian, t.CentralMeridian);
    }
    struct Bad {
        const char* Text;
        const char* Message;
    };
    // A fault that lies in one line is reported with its number, as p.txt:3. One that shows only
    // over the whole file, such as a missing dz or a ds that shift3 doesn't have, is reported with
    // the file name alone.
    const Bad bad[] = {
        {"dx 1\ndy 2\ndz 3\n", "p.txt: no model line (model shift3, helmert7, ...)"},
        {"model shift3\ndx 1\ndy 2\n", "p.txt: shift3 needs a 'dz' line"},
        {"model shift3\ndx 1\ndy 2\ndz 3\nds 4\n", "p.txt: 'ds' is not a parameter of shift3"},
        {"model shift3\ndx 1\ndy x\ndz 3\n", "p.txt:3: 'x' is not a valid floating point value"},
        {"model shift4\n", "p.txt:1: unknown model 'shift4' (shift3, helmert7, plane4 or affine6)"},
        {"model plane4\nte 1\ntn 2\na 0\nb 0\n", "p.txt: plane4 needs a 'central-meridian' line"},
        {"model shift3\ndx 1 2\n", "p.txt:2: expected \"key value\""},
    };
    for (const Bad& b : bad) {
        try {
            ReadTransformationText(b.Text, "p.txt");
            // Reached only when nothing was thrown. It doesn't end the test, so the remaining
            // texts are still tried.
            ADD_FAILURE() << b.Text;
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), b.Message);
        }
    }
}

// A damaged or mistaken file is refused where it is wrong, not applied to every point.
struct DamagedParamsCase {
    // Also the name of the generated test, so it has to be unique in the table and made of letters
    // and digits.
    const char* Name;
    const char* Text;
    const char* Message;
};

// WithParamInterface and not TestWithParam, because TransformationTest already derives from
// testing::Test and the other would bring in a second copy of that base.
class DamagedParamsTest : public TransformationTest,
                          public ::testing::WithParamInterface<DamagedParamsCase> {};

TEST_P(DamagedParamsTest, IsRefusedWithTheLine) {
    const DamagedParamsCase& c = GetParam();
    try {
        ReadTransformationText(c.Text, "p.txt");
        ADD_FAILURE() << "read";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), c.Message);
    }
}

const DamagedParamsCase kDamagedParamsCases[] = {
    {"ScaleTerm", "model plane4\ncentral-meridian 121\nte 807.8\ntn -248.6\na 1e10\nb 0\n",
     "p.txt:5: 'a' 10000000000 is out of range (-0.001 to 0.001)"},
    {"Translation", "model plane4\ncentral-meridian 121\nte 1e308\ntn -248.6\na 0\nb 0\n",
     "p.txt:3: 'te' 1E308 is out of range (-10000 m to 10000 m)"},
    {"AffineTermJustBeyond",
     "model affine6\ncentral-meridian 121\nte 0\ntn 0\na 0\nb 0\nc 0.0010001\nd 0\n",
     "p.txt:7: 'c' 0.0010001 is out of range (-0.001 to 0.001)"},
    // Singular: the plane is folded onto a line.
    {"SingularAffine", "model affine6\ncentral-meridian 121\nte 0\ntn 0\na -1\nb 0\nc 0\nd -1\n",
     "p.txt:5: 'a' -1 is out of range (-0.001 to 0.001)"},
    {"Shift3LikeMinusS", "model shift3\ndx -752\ndy 10000.5\ndz -179\n",
     "p.txt:3: 'dy' 10000.5 is out of range (-10000 m to 10000 m)"},
    {"HelmertTranslation", "model helmert7\ntx -1e5\nty 0\ntz 0\nrx 0\nry 0\nrz 0\nds 0\n",
     "p.txt:2: 'tx' -100000 is out of range (-10000 m to 10000 m)"},
    {"HelmertRotation", "model helmert7\ntx 0\nty 0\ntz 0\nrx 0\nry 61\nrz 0\nds 0\n",
     "p.txt:6: 'ry' 61 is out of range (-60\" to 60\")"},
    {"HelmertScale", "model helmert7\ntx 0\nty 0\ntz 0\nrx 0\nry 0\nrz 0\nds -1000.5\n",
     "p.txt:8: 'ds' -1000.5 is out of range (-1000 ppm to 1000 ppm)"},
    {"CentralMeridian", "model plane4\ncentral-meridian 1e6\nte 0\ntn 0\na 0\nb 0\n",
     "p.txt:2: Central meridian 1000000 is out of range (-180 to 180)"},
    // Cut short inside its last number: "dz -179.25" lost its last digits and line end.
    {"TruncatedLastNumber", "model shift3\ndx -752\ndy -358\ndz -17",
     "p.txt:4: the file ends inside this line, without a line end: it may have been cut short; "
     "end the line if its number is whole"},
    {"TruncatedBeforeAComment", "# fitted\nmodel shift3\ndz -179\ndx -752\ndy -3",
     "p.txt:5: the file ends inside this line, without a line end: it may have been cut short; "
     "end the line if its number is whole"},
};
INSTANTIATE_TEST_SUITE_P(Params, DamagedParamsTest, ::testing::ValuesIn(kDamagedParamsCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The bounds themselves are accepted. The first text ends without a line end too, but inside a
// comment, where no number can have been cut short.
TEST_F(TransformationTest, ParamsAtTheirBoundsAndWithoutAFinalLineEndAfterACommentAreRead) {
    const Transformation t = ReadTransformationText(
        "model helmert7\ntx -10000\nty 10000\ntz 0\nrx 60\nry -60\nrz 0\nds 1000\n# end", "p.txt");
    EXPECT_EQ(t.Frame.TX, -10000);
    // ds is in ppm, so 1000 becomes the factor 1.001. The comparison is exact, so the reader's
    // conversion has to round to the same double as this expression.
    EXPECT_EQ(t.Frame.Scale, 1 + 1000 * 1e-6);
    EXPECT_NO_THROW(ReadTransformationText(
        "model affine6\ncentral-meridian 119\nte 0\ntn 0\na 0.001\nb -0.001\nc 0\nd 0\n", "p.txt"));
}

// Notepad saves UTF-8 with a byte order mark: the file reads as it would without.
TEST_F(TransformationTest, ParamsSavedWithAByteOrderMarkAreRead) {
    // The mark comes to stand before a key, before a comment sign and before an empty CRLF line.
    // If it were kept, the first line would be an unknown key, no comment, or not empty.
    const char* const texts[] = {
        "model plane4\ncentral-meridian 121\nte 807.8\ntn -248.6\na 1.5e-5\nb -6.5e-6\n",
        "# Kestrome transformation parameters\nmodel shift3\ndx -752\ndy -358\ndz -179\n",
        "\r\nmodel shift3\r\ndx -752\r\ndy -358\r\ndz -179\r\n",
    };
    for (const char* text : texts) {
        const Transformation plain = ReadTransformationText(text, "p.txt");
        Transformation marked;
        try {
            marked = ReadTransformationText("\xEF\xBB\xBF" + std::string(text), "p.txt");
        } catch (const Error& e) {
            ADD_FAILURE() << text << ": " << e.what();
            // marked still holds its default values here, and comparing them would only bury the
            // real failure under others.
            continue;
        }
        EXPECT_EQ(marked.Kind, plain.Kind) << text;
        double want[7], got[7];
        ParameterValues(plain, want);
        ParameterValues(marked, got);
        for (size_t i = 0; i < ParameterKeys(plain.Kind).size(); ++i)
            EXPECT_EQ(got[i], want[i]) << text;
        EXPECT_EQ(marked.CentralMeridian, plain.CentralMeridian) << text;
    }
}

// Common points spread over the main island, with targets made from known parameters.
std::vector<CommonPoint> SyntheticPoints(const Transformation& truth, size_t count, double noise,
                                         unsigned seed) {
    // A fixed seed gives the same points on every run. The distributions are not specified bit for
    // bit by the standard, so another standard library may draw other points from it.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> east(170000, 330000), north(2450000, 2780000);
    std::normal_distribution<double> error(0, noise);
    std::vector<CommonPoint> points;
    for (size_t i = 0; i < count; ++i) {
        const Extended e = east(random), n = north(random);
        // The source meridian is fixed at 121, so truth and the later FitTransformation call have
        // to use 121 as well, or the recovered parameters would not match.
        const GeographicPoint g = Grs67Tm2ToGeographic(e, n, 121.0);
        // The point is passed both as longitude and latitude and as a grid point, so one call
        // serves the geocentric models and the plane models alike.
        const GridPoint t = TransformToTwd97Grid(truth, g, {e, n});
        // With noise 0 nothing is drawn and the target is exact. Otherwise E and N each get an
        // error of their own, drawn in this order.
        const Extended te = t.Easting + (noise > 0 ? error(random) : 0);
        const Extended tn = t.Northing + (noise > 0 ? error(random) : 0);
        points.push_back(
            MakeCommonPoint("P" + std::to_string(i + 1), e, n, te, tn, InputFormat::Tm2));
    }
    return points;
}

struct FitCase {
    const char* Name;
    Model Kind;
    // In ParameterKeys order and exactly as many as the model has: the test takes its number of
    // parameters from this size.
    std::vector<double> Values;
};

class FitRecoveryTest : public TransformationTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FitRecoveryTest, RecoversTheParametersWithinTheNoise) {
    const FitCase& c = GetParam();
    const Transformation truth = FromParameterValues(c.Kind, c.Values.data(), 121);
    const size_t n = c.Values.size();

    // Without noise: the parameters come back and every residual is zero to 1e-6 m.
    const std::vector<CommonPoint> exact = SyntheticPoints(truth, 40, 0, 7);
    const FitResult clean = FitTransformation(c.Kind, exact, 121);
    for (const PointResidual& r : clean.Residuals) {
        EXPECT_LT(r.Length, 1e-6);
        // The leave-one-out fields are only looked at once this flag is known to be set, here and
        // in the small set worked by hand.
        ASSERT_TRUE(r.HasLeaveOneOut);
        EXPECT_LT(r.LooLength, 1e-6);
    }
    // The tolerance is absolute for small values and relative for large ones: about 8e-4 for a te
    // of 807.8, but 1e-6 for an a of 1.549e-5, some 6% of it. The plane terms are held more
    // tightly by the residuals above, since an error of 1e-6 in a over 160 km would be 0.16 m.
    for (size_t j = 0; j < n; ++j)
        EXPECT_NEAR(clean.Values[j], c.Values[j], 1e-6 * (1 + std::fabs(c.Values[j])))
            << ParameterKeys(c.Kind)[j];

    // With 2 cm of noise: each parameter within four standard errors, the residuals' RMS near
    // the noise, and each leave-one-out residual at least as long as the plain one, nearly.
    const std::vector<CommonPoint> noisy = SyntheticPoints(truth, 200, 0.02, 11);
    const FitResult fit = FitTransformation(c.Kind, noisy, 121);
    for (size_t j = 0; j < n; ++j) {
        // Checked first because a standard error of zero would leave the next comparison no
        // tolerance at all. The seeds are fixed, so four standard errors either hold on each run
        // or on none.
        EXPECT_GT(fit.StandardErrors[j], 0) << ParameterKeys(c.Kind)[j];
        EXPECT_NEAR(fit.Values[j], c.Values[j], 4 * fit.StandardErrors[j])
            << ParameterKeys(c.Kind)[j];
    }
    double sum = 0;
    for (const PointResidual& r : fit.Residuals) {
        sum += r.E * r.E + r.N * r.N;
        // A point left out no longer pulls the fit towards itself, so its misfit can't shrink.
        EXPECT_GE(r.LooLength, r.Length * 0.99);
    }
    // Divided by the 400 coordinates and not by the redundancy, so it comes out slightly under the
    // noise: for helmert7 by a factor of sqrt(393 / 400), 0.0198 for 0.02, well within the 0.004
    // allowed.
    const double rms = std::sqrt(sum / (2 * noisy.size()));
    EXPECT_NEAR(rms, 0.02, 0.004);
    if (IsPlaneModel(c.Kind)) EXPECT_NEAR(fit.Sigma0, 0.02, 0.004);
}

// Affine6 repeats Plane4's a and b as its d and c, the pattern of the published formula, where one
// term scales both axes and one crosses them.
const FitCase kFitCases[] = {
    {"Shift3", Model::Shift3, {-752.25, -358.5, -179.75}},
    {"Helmert7", Model::Helmert7, {-760.1, -330.2, -185.3, 1.2, -2.1, 1.6, 2.5}},
    {"Plane4", Model::Plane4, {807.8, -248.6, 1.549e-5, 6.521e-6}},
    {"Affine6", Model::Affine6, {807.8, -248.6, 1.549e-5, 6.521e-6, 6.521e-6, 1.549e-5}},
};
INSTANTIATE_TEST_SUITE_P(Models, FitRecoveryTest, ::testing::ValuesIn(kFitCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Three points, two of them a pure translation by (800, -250) and the third 0.3 m off in E.
// Without a point, the similarity goes through the other two exactly:
//  - without C, a translation: C's residual is (-0.3, 0);
//  - without A, alpha = (-999.7 + 1000i) / (-1000 + 1000i) = 0.99985 - 0.00015i, so A lands
//    at B' + alpha·(A - B) = B' + (-999.85 + 0.15i): residual (0.15, 0.15);
//  - without B, alpha = (0.3 + 1000i) / 1000i = 1 - 0.0003i, so B lands at A' + (1000 - 0.3i):
//    residual (0, -0.3).
TEST_F(TransformationTest, LeaveOneOutOnATinySetAsWorkedByHand) {
    const std::vector<CommonPoint> points = {
        MakeCommonPoint("A", 250000, 2600000, 250800, 2599750, InputFormat::Tm2),
        MakeCommonPoint("B", 251000, 2600000, 251800, 2599750, InputFormat::Tm2),
        MakeCommonPoint("C", 250000, 2601000, 250800.3L, 2600750, InputFormat::Tm2),
    };
    const FitResult fit = FitTransformation(Model::Plane4, points, 121);
    // In the order of the points, A, B, C. Residuals are fitted minus given: without C the fit
    // puts it at E 250800.0 where 250800.3 was given, hence -0.3.
    const double want[3][2] = {{0.15, 0.15}, {0, -0.3}, {-0.3, 0}};
    for (int i = 0; i < 3; ++i) {
        const PointResidual& r = fit.Residuals[i];
        ASSERT_TRUE(r.HasLeaveOneOut);
        EXPECT_NEAR(r.LooE, want[i][0], 1e-6) << points[i].Name;
        EXPECT_NEAR(r.LooN, want[i][1], 1e-6) << points[i].Name;
        EXPECT_NEAR(r.LooLength, std::hypot(want[i][0], want[i][1]), 1e-6);
        EXPECT_LT(r.Length, r.LooLength);
    }
    // Three points give six coordinates, less plane4's four parameters. With one point left out
    // four coordinates remain, just enough, which is why each leave-one-out fit is exact.
    EXPECT_EQ(fit.Redundancy, 2);
}

TEST_F(TransformationTest, RefusesSetsThatCannotBeFitted) {
    // The targets are a pure translation that shift-like and plane models can follow, so a refusal
    // comes from the names or the places of the points and not from a poor fit.
    const auto point = [](const char* name, Extended e, Extended n) {
        return MakeCommonPoint(name, e, n, e + 800, n - 250, InputFormat::Tm2);
    };
    const std::vector<CommonPoint> square = {
        point("A", 250000, 2600000), point("B", 251000, 2600000), point("C", 250000, 2601000)};
    std::vector<CommonPoint> sameName = square;
    sameName.push_back(point("A", 252000, 2602000));
    std::vector<CommonPoint> samePlace = square;
    // 0.4 mm from B, which counts as the same place. The points of cluster lie at least 1 cm apart
    // and have to get past this check to reach the one on their spread.
    samePlace.push_back(point("D", 251000, 2600000.0004L));
    std::vector<CommonPoint> line;
    // Six points are enough for each model by number, so it is their lying on one line that gets
    // them refused.
    for (int i = 0; i < 6; ++i)
        line.push_back(
            point(("L" + std::to_string(i)).c_str(), 250000 + 100 * i, 2600000 + 200 * i));
    // Within a centimetre: each model's own words for what the points cannot fix.
    const std::vector<CommonPoint> cluster = {
        point("K1", 250000, 2600000), point("K2", 250000.01L, 2600000),
        point("K3", 250000, 2600000.01L), point("K4", 250000.01L, 2600000.011L)};
    struct Case {
        const char* Name;
        Model Kind;
        const std::vector<CommonPoint>* Points;
        std::string Message;
    };
    // square has three points, one short of helmert7's four. The plane4 rows with a repeated name
    // or place have four, so they are not refused for their number. A message may stop early, as
    // in OnALineAffine, because only its beginning is compared.
    const Case cases[] = {
        {"TooFew", Model::Helmert7, &square,
         "helmert7 needs at least 4 common points (3 to determine its 7 parameters and 1 more to "
         "check them); there are 3"},
        {"SameName", Model::Plane4, &sameName, "point name 'A' appears twice"},
        {"SamePlace", Model::Plane4, &samePlace,
         "points 'B' and 'D' have the same TWD67 coordinates"},
        {"OnALineAffine", Model::Affine6, &line, "the common points do not determine the affine6"},
        {"OnALineHelmert", Model::Helmert7, &line,
         "the common points' horizontal coordinates do not determine the helmert7"},
        {"ClusterShift3", Model::Shift3, &cluster,
         "the common points' horizontal coordinates do not determine the shift3 parameters (their "
         "heights are not known): they lie over too small an area; fit plane4, or add points "
         "spread over a larger area"},
        {"ClusterHelmert7", Model::Helmert7, &cluster,
         "the common points' horizontal coordinates do not determine the helmert7 parameters "
         "(their heights are not known): they lie on a line or over too small an area; fit "
         "plane4, affine6 or shift3, or add points spread over a larger area"},
        {"ClusterPlane4", Model::Plane4, &cluster,
         "the common points do not determine the plane4 parameters: they lie too close together "
         "to fix its scale and rotation; add points spread over a larger area"},
        {"ClusterAffine6", Model::Affine6, &cluster,
         "the common points do not determine the affine6 parameters: they lie on a line or too "
         "close together to fix its scales and shear; fit plane4, or add points spread over a "
         "larger area"},
    };
    for (const Case& c : cases) {
        try {
            FitTransformation(c.Kind, *c.Points, 121);
            ADD_FAILURE() << c.Name << " was fitted";
        } catch (const FitError& e) {
            // rfind from position 0 finds the text only at the very start, so this is a test for a
            // prefix.
            EXPECT_EQ(std::string(e.what()).rfind(c.Message, 0), 0u) << c.Name << ": " << e.what();
        }
    }
    // Over a small area the horizontal coordinates leave helmert7's scale and height undetermined.
    std::vector<CommonPoint> local;
    // i * 3 % 8 runs through 0, 3, 6, 1, 4, 7, 2, 5, so the northings are all different and the
    // points don't line up. They span 1750 m in E and 1487.5 m in N.
    for (int i = 0; i < 8; ++i)
        local.push_back(point(("K" + std::to_string(i)).c_str(), 220000 + 250 * i,
                              2650000 + 1700 * ((i * 3) % 8) / 8.0));
    try {
        FitTransformation(Model::Helmert7, local, 121);
        ADD_FAILURE() << "helmert7 fitted over 2 km";
    } catch (const FitError& e) {
        EXPECT_NE(std::string(e.what()).find("horizontal coordinates do not determine"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_NO_THROW(FitTransformation(Model::Shift3, local, 121));
    // Targets 2% larger than the sources: a solution, but no believable one.
    std::vector<CommonPoint> scaled;
    // i * 5 % 6 gives 0, 5, 4, 3, 2, 1: S1 to S5 fall on a line and S0 lies off it, which is what
    // lets affine6 be solved and get as far as the bounds.
    for (int i = 0; i < 6; ++i) {
        const Extended e = 200000 + 20000 * i, n = 2500000 + 40000 * ((i * 5) % 6);
        scaled.push_back(MakeCommonPoint(("S" + std::to_string(i)).c_str(), e, n,
                                         250000 + (e - 250000) * 1.02L, n * 1.02L,
                                         InputFormat::Tm2));
    }
    for (const Model model : {Model::Plane4, Model::Affine6}) {
        try {
            FitTransformation(model, scaled, 121);
            ADD_FAILURE() << ModelName(model) << " fitted to a 2% scale";
        } catch (const FitError& e) {
            // a is the excess over scale 1, here 0.02 against a bound of 0.001. The text ends at
            // 0.0 so that a result rounded to 0.01999... matches too.
            const std::string want = "the common points do not determine the " +
                                     std::string(ModelName(model)) +
                                     " parameters within their bounds: 'a' 0.0";
            EXPECT_EQ(std::string(e.what()).rfind(want, 0), 0u) << e.what();
        }
    }
    // A line is enough for a similarity: two points already fix it.
    EXPECT_NO_THROW(FitTransformation(Model::Plane4, line, 121));
}

// Which fitted parameters the points leave undetermined: over nine marks spread across Taiwan
// (standard error of a coordinate about 0.5 m), helmert7's translations come out at about
// 1,000 m, its rotations at 20-35" and its scale at 900 ppm, while the same points fix shift3 and
// the plane models to metres and parts per million.
TEST_F(TransformationTest, MarksTheParametersThePointsDoNotDetermine) {
    std::ifstream file(KESTROME_TEST_DATA "/fit/taiwan9.txt");
    std::stringstream text;
    text << file.rdbuf();
    const std::vector<CommonPoint> points =
        ReadCommonPoints(text.str(), "taiwan9.txt", InputFormat::Tm2, 121);
    ASSERT_EQ(points.size(), 9u);
    struct Case {
        Model Kind;
        // The loop below runs over this list, so a list that is too short would leave parameters
        // unchecked without failing.
        std::vector<bool> Undetermined;  // in ParameterKeys order
    };
    // The judgement rests on the standard error alone, not on the fitted value. helmert7's roughly
    // 1,000 m, 20" and 900 ppm all exceed a twentieth of its bounds, which is 500 m, 3" and 50
    // ppm.
    const Case cases[] = {
        {Model::Helmert7, {true, true, true, true, true, true, true}},
        {Model::Shift3, {false, false, false}},
        {Model::Plane4, {false, false, false, false}},
        {Model::Affine6, {false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        const FitResult fit = FitTransformation(c.Kind, points, 121);
        for (size_t j = 0; j < c.Undetermined.size(); ++j)
            EXPECT_EQ(IsUndetermined(c.Kind, j, fit.StandardErrors[j]), c.Undetermined[j])
                << ModelName(c.Kind) << " " << ParameterKeys(c.Kind)[j] << " +/- "
                << fit.StandardErrors[j];
    }
    // At the bounds' twentieth itself, and for a standard error that is no number.
    EXPECT_FALSE(IsUndetermined(Model::Shift3, 0, 499.9));
    // 10000 m / 20 = 500 m, and the limit itself already counts as undetermined. The same holds
    // for the rotation below, with 60" / 20 = 3".
    EXPECT_TRUE(IsUndetermined(Model::Shift3, 0, 500));
    EXPECT_TRUE(IsUndetermined(Model::Helmert7, 3, 3));
    // Comparisons with NaN are false, so the check has to be put in such a way that a failed
    // comparison means undetermined.
    EXPECT_TRUE(IsUndetermined(Model::Plane4, 2, NAN));
}

// helmert7 over 12 marks in 30 x 40 km: a rotation beyond its bounds, as every parameter is
// undetermined. The refusal keeps the whole fit, to be shown with its marks; plane4 over the
// same marks is fitted.
TEST_F(TransformationTest, KeepsTheFitThatASmallAreaLeavesUndetermined) {
    std::ifstream file(KESTROME_TEST_DATA "/fit/small12.txt");
    std::stringstream text;
    text << file.rdbuf();
    const std::vector<CommonPoint> points =
        ReadCommonPoints(text.str(), "small12.txt", InputFormat::Tm2, 121);
    ASSERT_EQ(points.size(), 12u);
    try {
        FitTransformation(Model::Helmert7, points, 121);
        ADD_FAILURE() << "helmert7 fitted over 30 x 40 km";
    } catch (const UndeterminedFitError& e) {
        // A reference into the exception, valid only inside this handler. The sizes are asserted
        // next because the loops index 7 values and 12 residuals.
        const FitResult& fit = e.Result();
        ASSERT_EQ(fit.Values.size(), 7u);
        ASSERT_EQ(fit.Residuals.size(), 12u);
        bool beyond = false;
        for (size_t j = 0; j < 7; ++j) {
            EXPECT_TRUE(IsUndetermined(Model::Helmert7, j, fit.StandardErrors[j]))
                << ParameterKeys(Model::Helmert7)[j];
            // Written as a negated <= so that a NaN counts as beyond its bound. One such parameter
            // is enough, while the undetermined mark is expected on all seven.
            beyond = beyond || !(std::fabs(fit.Values[j]) <= ParameterBound(Model::Helmert7, j));
        }
        EXPECT_TRUE(beyond);
        EXPECT_EQ(fit.Fitted.Kind, Model::Helmert7);
        // The fit follows the marks to within 0.1 m although none of its parameters is determined:
        // short residuals alone don't show that a fit can be used elsewhere.
        for (size_t i = 0; i < 12; ++i) EXPECT_LT(fit.Residuals[i].Length, 0.1);
    }
    EXPECT_NO_THROW(FitTransformation(Model::Plane4, points, 121));
}

}  // namespace
}  // namespace kestrome
