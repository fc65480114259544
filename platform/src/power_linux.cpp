#include "platform/system_power.h"

namespace platform::system_power {

// No such calls here: the desktop's backend asks over D-Bus instead.
Calls SystemCalls() {
    Calls c;
    c.SetExecutionState = [](uint32_t) { return uint32_t{0}; };
    c.FileTimeNow = [] { return int64_t{0}; };
    c.CreateTimer = []() -> void* { return nullptr; };
    c.SetTimer = [](void*, int64_t, bool) { return false; };
    c.CancelTimer = [](void*) { return false; };
    c.CloseTimer = [](void*) {};
    return c;
}

}  // namespace platform::system_power
