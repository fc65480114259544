/*
 * Builds the control names used in traces, cached by control id, and converts scroll values
 * between model and native ranges.
 */
#include "mirror.h"

#include <algorithm>

namespace platform::detail {

const std::u16string& TraceSubject::Of(const Control& c) {
    if (of_ != c.Id()) {
        name_ = c.Parent().Name();
        if (&c != &c.Parent()) name_.append(u".").append(c.FullName());
        of_ = c.Id();
    }
    return name_;
}

namespace {
bool Reversed(const VScrollBar& b) { return b.Min() > b.Max(); }
}  // namespace

NativeScroll ToNativeScroll(const VScrollBar& bar) {
    // Min 10, Max 0, Value 3 gives -10..0 at -3; FromNativeScroll negates -3 back to 3.
    const int sign = Reversed(bar) ? -1 : 1;
    const int a = sign * bar.Min(), b = sign * bar.Max();
    return {std::min(a, b), std::max(a, b), sign * bar.Value()};
}

int FromNativeScroll(const VScrollBar& bar, int native) { return Reversed(bar) ? -native : native; }

}  // namespace platform::detail
