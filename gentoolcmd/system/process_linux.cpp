#include <cerrno>

#include "gentoolcmd/nativefs.h"
#include "gentoolcmd/rules.h"
#include "system/spawn.h"

namespace gentoolcmd::detail {

bool StartAndWait(const NativeString& file, bool batch, int16_t Style) {
    SpawnRequest r;
    if (batch) {
        // The interpreter takes the file as its script, never as a command text.
        r.Program = "/bin/sh";
        r.Args = {"/bin/sh", "--", file};
    } else {
        r.Program = file;
        r.Args = {file};
    }
    // A hidden program shows nothing: no input from, no output to our terminal.
    // The other styles are the desktop's to choose for the new window.
    r.Quiet = Style == 0;
    const SpawnResult result = SpawnAndWait(r);
    if (result.StartError != 0) {
        switch (result.StartError) {
            case EACCES:
            case EPERM:
                Fail(ErrorKind::PermissionDenied, kStartRefused);
            case ENOENT:
                Fail(ErrorKind::FileNotFound, kStartRefused);
            default:
                Fail(ErrorKind::InvalidArgument, kStartRefused);
        }
    }
    return result.Waited;
}

}  // namespace gentoolcmd::detail
