// Starting a program or batch file and waiting for its end. The file is
// started by its name alone, never through a command line that could read
// parts of the name as commands.
#include <string>

#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/nativefs.h"
#include "gentoolcmd/rules.h"

namespace gentoolcmd {
namespace {

bool IsBatchFile(const std::u16string& FileName) {
    return FileName.size() >= 3 &&
           detail::UpperCase(FileName.substr(FileName.size() - 3)) == u"BAT";
}

}  // namespace

bool WaitShell(const std::u16string& FileName, int16_t Style) {
    if (!ExistFile(FileName)) return false;
    return detail::StartAndWait(detail::ToNative(FileName), IsBatchFile(FileName), Style);
}

}  // namespace gentoolcmd
