#include "mirror.h"

namespace platform::detail {

const std::u16string& TraceSubject::Of(const Control& c) {
    if (of_ != c.Id()) {
        name_ = c.Parent().Name();
        if (&c != &c.Parent()) name_.append(u".").append(c.FullName());
        of_ = c.Id();
    }
    return name_;
}

}  // namespace platform::detail
