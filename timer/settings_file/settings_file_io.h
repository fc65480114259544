// The operating system's side of the settings file: reading it whole and
// putting a new content in its place. One implementation per platform.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "timer/settings_file/settings_file.h"

namespace timer::settings_file::detail {

enum class FileRead { Read, Missing, Failed };

// Reads a regular file of at most kMaxFileBytes without waiting on it: a
// pipe, a device, a folder or a larger file is Failed.
FileRead ReadWholeFile(const std::u16string& path, std::string& bytes);

// Writes `bytes` to a new file of a unique name beside the file (beside the
// target where the path is a link), flushes it to disk and renames it over
// the old one, keeping the old one's permissions; nothing is left behind on
// failure. Where the folder refuses the new file, an old file we may write is
// rewritten in place and flushed. False, leaving the old file as it was, where
// the old file may not be written or is no regular file.
bool ReplaceWholeFile(const std::u16string& path, const std::string& bytes);

// A short name for the new file, different at each call; never the name of
// a settings file.
std::string TemporaryName();
// Whether a name is one TemporaryName gives.
bool IsTemporaryName(std::string_view name);

// How old a temporary file must be before a start takes it for a leftover:
// a save takes milliseconds.
inline constexpr int kLeftoverSeconds = 10 * 60;
// Removes the files of temporary names beside the file at `path` that are
// ours, regular and older than kLeftoverSeconds.
void RemoveOldTemporaries(const std::u16string& path);

}  // namespace timer::settings_file::detail
