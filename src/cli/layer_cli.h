#pragma once
// Loading the GIS layers module, which kestrome-convert and the window load only for a layer job.
#include <string>

namespace kestrome::cli {

// The address of `symbol` in the layers module; nullptr with the reason in `error`.
void* LayersModuleEntry(const char* symbol, std::string& error);

}  // namespace kestrome::cli
