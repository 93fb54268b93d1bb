#include <windows.h>

#include "platform/running_marker.h"

namespace kestrome {

void MarkProgramRunning() {
    // Never closed: the system closes it when the process ends, however it ends. Failing to
    // create it costs only the installer's question, so it is not an error.
    CreateMutexW(nullptr, FALSE, kRunningMarkerName);
}

}  // namespace kestrome
