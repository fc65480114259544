// The shell's file operation: copy, move or delete files, folders and
// wildcard patterns with the shell's confirmations and error windows. On
// Windows it is the shell's own; elsewhere the module carries it out itself,
// putting its questions and errors through the window system's message boxes.
#pragma once

#include <cstdint>
#include <string>

namespace platform {
class Form;
}

namespace gentoolcmd::detail {

namespace fo {
inline constexpr uint32_t Move = 1;
inline constexpr uint32_t Copy = 2;
inline constexpr uint32_t Delete = 3;
}  // namespace fo

namespace fof {
inline constexpr uint32_t Silent = 0x4;           // no progress window
inline constexpr uint32_t NoConfirmation = 0x10;  // answer every question with yes
inline constexpr uint32_t AllowUndo = 0x40;       // delete into the trash
inline constexpr uint32_t FilesOnly = 0x80;       // a wildcard takes files only
}  // namespace fof

struct ShellFileOp {
    const platform::Form* Owner = nullptr;
    uint32_t Func = 0;
    std::u16string From;  // one name or a pattern
    std::u16string To;    // the destination folder (copy and move)
    uint32_t Flags = 0;
};

struct ShellFileOpResult {
    int32_t Result = 0;    // 0 done; otherwise the error's code
    bool Aborted = false;  // something was left undone on the user's word
};

ShellFileOpResult RunShellFileOp(const ShellFileOp& op);

}  // namespace gentoolcmd::detail
