// The services of the Qt backend: sound, the exit request, dialogs (the
// sound player and the claim's name are in platform/qt_seams.h).
#pragma once

#include <cstdint>

#include "platform/qt_seams.h"

namespace platform::qt {

// Asks logind (or for a log-off the desktop's session manager) over D-Bus.
// 1 accepted, 0 refused (also when no bus can be reached).
int32_t RequestSessionEnd(int32_t flags);

}  // namespace platform::qt
