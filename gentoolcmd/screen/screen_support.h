// What the screen helpers share: the surface of a target, and layer errors
// turned into the module's errors.
#pragma once

#include <string>

#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/rules.h"
#include "platform/ui.h"

namespace gentoolcmd::detail {

// Runs a helper's body; a layer error reaches the caller as the module's
// error of that kind (an invalid property value is an invalid argument).
template <typename F>
void ScreenCall(F&& body) {
    try {
        body();
    } catch (const platform::UiError& e) {
        Fail(e.Kind() == platform::UiErrorKind::MissingProperty ? ErrorKind::MissingProperty
                                                                : ErrorKind::InvalidArgument,
             e.what());
    }
}

// The drawing surface of a form or picture box; any other control lacks the
// properties asked for.
platform::Surface& SurfaceOf(platform::Control& ctl, const char* procedure);

// The colours of a surface's owner (every surface owner has them).
platform::ColoredControl& ColorsOf(platform::Control& ctl);

}  // namespace gentoolcmd::detail
