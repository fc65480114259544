// The operating system's side of the settings file: reading it whole and
// putting a new content in its place. One implementation per platform.
#pragma once

#include <cstddef>
#include <string>

namespace timer::settings_file::detail {

// A real settings file is well under a kilobyte; anything larger is no file of ours.
inline constexpr size_t kMaxFileBytes = 64 * 1024;

enum class FileRead { Read, Missing, Failed };

// Reads a regular file of at most kMaxFileBytes without waiting on it: a
// pipe, a device, a folder or a larger file is Failed.
FileRead ReadWholeFile(const std::u16string& path, std::string& bytes);

// Writes `bytes` to a new file of a unique name beside the file (beside the
// target where the path is a link), flushes it to disk and renames it over
// the old one, keeping the old one's permissions; nothing is left behind on
// failure. False, leaving the old file as it was, where the old file may not
// be written or is no regular file.
bool ReplaceWholeFile(const std::u16string& path, const std::string& bytes);

// A short name for the new file, different at each call; never the name of
// a settings file.
std::string TemporaryName();

}  // namespace timer::settings_file::detail
