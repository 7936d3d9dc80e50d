#include "platform/runningmark.h"

namespace platform {

// A running program's files can be replaced on Linux: no installer needs to know.
void markRunning() {}

} // namespace platform
