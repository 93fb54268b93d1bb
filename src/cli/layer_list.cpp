/*
 * Checks that exactly one file is named, has the jobs library list its layers into a string, and
 * prints that string only if the listing succeeded.
 */
#include "cli/layer_list.h"

#include <cstdio>

#include "jobs/layers_job.h"
#include "jobs/options.h"

namespace kestrome::cli {
namespace {

using jobs::UsageErrorText;

const char* const kUsage =
    "usage: kestrome-convert layers FILE\n"
    "Lists the layers of a GIS layer file, one line each: its name, its CRS as a conversion\n"
    "with FROM auto reads it, and its number of features, separated by tabs.\n";

}  // namespace

int RunLayerList(const std::vector<std::string>& args) {
    const std::string program = "kestrome-convert layers";
    if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // A lone "-" passes as a FILE, while other words starting with a dash are taken for mistyped
    // options. The empty name is tested before its first character is looked at.
    if (args.size() != 1 || args[0].empty() || (args[0][0] == '-' && args[0] != "-")) {
        std::fputs(UsageErrorText("one FILE is needed", program).c_str(), stderr);
        return 2;
    }
    std::string text, error;
    if (!jobs::ListLayers(args[0], text, error)) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
        return 2;
    }
    std::fputs(text.c_str(), stdout);
    // Flushing here lets a failed write, such as on a full disk, show in the exit status.
    return std::fflush(stdout) == 0 ? 0 : 2;
}

}  // namespace kestrome::cli
