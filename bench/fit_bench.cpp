// Fitting time: synthetic common points over the main island (targets through the chain with
// a known shift, 2 cm of noise), each model fitted with standard errors and leave-one-out
// residuals. Usage: fit_bench [POINTS (default 300)] [REPEATS (default 5)]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "adjust/fit.h"
#include "geodesy/ellipsoid.h"
#include "geodesy/tm2.h"

using namespace kestrome;

// POINTS and REPEATS are positional. Each model is fitted REPEATS times to one shared set of
// points, and the exit code is 1 as soon as a fit returns the wrong number of residuals.
int main(int argc, char** argv) {
    const size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 300;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
    const double shift[3] = {-685, -470, -237};
    const Transformation truth = FromParameterValues(Model::Shift3, shift, 121);
    // The fixed seed makes repeated runs of the same build fit the same points, so their times can
    // be compared.
    std::mt19937 random(1);
    std::uniform_real_distribution<double> east(170000, 330000), north(2450000, 2780000);
    std::normal_distribution<double> noise(0, 0.02);
    std::vector<CommonPoint> points;
    for (size_t i = 0; i < count; ++i) {
        const Extended e = east(random), n = north(random);
        // The target is the exact image of the source point: grid to geographic about meridian
        // 121, then through the known shift to the TWD97 grid. Noise is added afterwards and to
        // the target only.
        const GridPoint t = TransformToTwd97Grid(truth, Grs67Tm2ToGeographic(e, n, 121.0), {e, n});
        points.push_back(MakeCommonPoint("P" + std::to_string(i), e, n, t.Easting + noise(random),
                                         t.Northing + noise(random), InputFormat::Tm2));
    }
    std::printf("%zu common points, best of %d runs\n", count, repeats);
    for (Model model : {Model::Shift3, Model::Helmert7, Model::Plane4, Model::Affine6}) {
        // Seconds, set high so that the first run replaces it.
        double best = 1e9;
        for (int r = 0; r < repeats; ++r) {
            const auto start = std::chrono::steady_clock::now();
            const FitResult fit = FitTransformation(model, points, 121);
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // The minimum is kept because other load on the machine can only lengthen a run.
            if (seconds < best) best = seconds;
            if (fit.Residuals.size() != count) return 1;
        }
        std::printf("%-9s %8.2f ms\n", ModelName(model), best * 1e3);
    }
    return 0;
}
