#pragma once
// kestrome-convert layers FILE: the layers of a GIS layer file, their CRS and feature counts.
#include <string>
#include <vector>

namespace kestrome::cli {

// Runs `kestrome-convert layers ARGS`; returns the exit status.
int RunLayerList(const std::vector<std::string>& args);

}  // namespace kestrome::cli
