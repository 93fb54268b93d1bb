// Point-file splitting: no crash on any bytes; every item view lies inside its line or its
// storage, and the allocating splits agree with the views.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "text/point_file.h"

using namespace kestrome;

namespace {
bool Inside(std::string_view item, std::string_view whole) {
    return item.empty() || (item.data() >= whole.data() &&
                            item.data() + item.size() <= whole.data() + whole.size());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<PointRow> rows = SplitPointFile(text);
    for (const std::string& line : SplitLines(text)) {
        const std::vector<std::string> items = SplitItems(line);
        std::string_view views[4];
        std::string storage;
        const size_t count = SplitItemViews(line, views, 4, storage);
        if (count != std::min<size_t>(items.size(), 4)) std::abort();
        for (size_t i = 0; i < count; ++i) {
            if (!Inside(views[i], line) && !Inside(views[i], storage)) std::abort();
            if (views[i] != items[i]) std::abort();
        }
    }
    (void)rows;
    return 0;
}
