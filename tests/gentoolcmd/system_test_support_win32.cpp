#include <cstdlib>

#include "system_test_support.h"

namespace gentoolcmd::system_test {

bool RunningAsRoot() { return false; }

bool SystemTableHasADisk() { return true; }  // the system's own drive at least

void SetEnv(const char* name, const std::optional<std::string>& value) {
    // An empty value removes the variable.
    _putenv_s(name, value ? value->c_str() : "");
}

}  // namespace gentoolcmd::system_test
