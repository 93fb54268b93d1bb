#pragma once
// The command-line options of table mode, angles and zones, and their help with the EPSG names.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "table/table_columns.h"

namespace kestrome::jobs {

using kestrome::TableOptions;

// Takes one of the options above (not -m); false when `name` is none of them. `value` gives
// the option's value, `flag` checks that it has none; both throw UsageError.
bool ParseTableOption(const std::string& name, const std::function<std::string()>& value,
                      const std::function<void()>& flag, TableOptions& options);

// The options' help text.
const char* TableUsageText();

}  // namespace kestrome::jobs
