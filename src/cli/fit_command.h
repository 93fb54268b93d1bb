#pragma once
// kestrome-convert fit: least-squares transformation parameters from common points.
#include <string>
#include <vector>

namespace kestrome::cli {

// Runs "fit" with its arguments (after the word fit); returns the exit status: 0 fitted,
// 1 the points cannot be fitted (a line that cannot be read, too few points, duplicates, a
// badly conditioned set), 2 a bad command line (TM2 values that look like degrees: -i lonlat
// is missing) or a file that cannot be read or written.
int RunFit(const std::vector<std::string>& args);

const char* FitUsageText();

}  // namespace kestrome::cli
