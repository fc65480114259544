// The desktop's trash as file managers keep it (the freedesktop.org trash
// layout): the home trash in $XDG_DATA_HOME/Trash for items on its
// file system, the top folder's .Trash/$uid or .Trash-$uid for the others.
#pragma once

#include <filesystem>

namespace gentoolcmd::detail {

// Moves a file, link or folder into the trash with its restore information.
// 0 when done, otherwise an errno value; nothing is deleted for good.
int MoveToTrash(const std::filesystem::path& item);

}  // namespace gentoolcmd::detail
