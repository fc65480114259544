// The desktop program: the Qt backend under the timer's main window.
#pragma once

#include <functional>

namespace platform {
class QtBackend;
}

namespace timer::app {

// Runs Yudetama Timer until it ends; `configure` may adjust the backend
// before the first window opens (measurements do).
int RunProgram(int argc, char** argv,
               const std::function<void(platform::QtBackend&)>& configure = {});

}  // namespace timer::app
