#include <unistd.h>

#include <cstdlib>

#include "system_test_support.h"

namespace gentoolcmd::system_test {

bool RunningAsRoot() { return ::geteuid() == 0; }

bool SystemTableHasADisk() {
    // A device's major:minor (block devices are never 0:n), or a /dev source
    // (btrfs on a disk shows 0:n).
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream f(line);
        std::string id, parent, majMin, word, type, source;
        if (!(f >> id >> parent >> majMin)) continue;
        while (f >> word && word != "-") {
        }
        f >> type >> source;
        if (majMin.rfind("0:", 0) != 0 || source.rfind("/dev/", 0) == 0) return true;
    }
    return false;
}

void SetEnv(const char* name, const std::optional<std::string>& value) {
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

}  // namespace gentoolcmd::system_test
