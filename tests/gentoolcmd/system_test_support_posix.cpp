/*
 * Tells whether the effective user is root, and sets or removes an environment variable for the
 * tests.
 */
#include <unistd.h>

#include <cstdlib>

#include "system_test_support.h"

namespace gentoolcmd::system_test {

bool RunningAsRoot() { return ::geteuid() == 0; }

void SetEnv(const char* name, const std::optional<std::string>& value) {
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

}  // namespace gentoolcmd::system_test
