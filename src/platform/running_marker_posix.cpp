/*
 * Satisfies the call without creating anything, so callers need no platform check.
 */
#include "platform/running_marker.h"

namespace kestrome {

void MarkProgramRunning() {}

}  // namespace kestrome
