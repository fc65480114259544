// Starting a program without a shell and waiting for its end.
#pragma once

#include <string>
#include <vector>

namespace gentoolcmd::detail {

struct SpawnRequest {
    std::string Program;            // the file started; argv[0] is Args[0]
    std::vector<std::string> Args;  // the whole argument vector
    bool SearchPath = false;        // look the program up in PATH
    bool Quiet = false;             // no input, output thrown away
};

struct SpawnResult {
    int StartError = 0;   // errno of a start the system refused
    bool Waited = false;  // the program ended and its end was collected
    int Status = 0;       // as waitpid gives it
};

SpawnResult SpawnAndWait(const SpawnRequest& request);

}  // namespace gentoolcmd::detail
