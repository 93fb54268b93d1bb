#pragma once
// kestrome-convert describe: the conversion in use written for PROJ, proj4js or WKT2 readers.
#include <string>
#include <vector>

namespace kestrome::cli {

// Runs `kestrome-convert describe ARGS`; returns the exit status.
int RunDescribe(const std::vector<std::string>& args);

}  // namespace kestrome::cli
