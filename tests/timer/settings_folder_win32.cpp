#include "timer/timer_test_support.h"

namespace timer::test {

// Wine maps Z: to the host's root, and /proc/self takes no files even from
// root (Wine does not enforce a folder's read-only attribute or its rights
// against a root user).
std::u16string UnwritableFolder() { return u"Z:\\proc\\self"; }

}  // namespace timer::test
