// Native file names and file errors, shared by the file, shell, drive and
// process procedures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "gentoolcmd/gentoolcmd.h"

namespace gentoolcmd::detail {

// UTF-16 on Windows, UTF-8 elsewhere.
using NativeString = std::filesystem::path::string_type;

// Names go both ways without loss: on Linux a byte that is no UTF-8 travels
// as the layer's escape (platform::FromUtf8) and comes back as that byte.
NativeString ToNative(std::u16string_view text);
std::u16string FromNative(std::basic_string_view<NativeString::value_type> text);
std::filesystem::path ToPath(std::u16string_view text);
std::u16string FromPath(const std::filesystem::path& path);

// "\" everywhere, and "/" too where native paths use it.
bool IsPathSeparator(char16_t c);
// The separator that ends a folder path in the form of `text`.
char16_t DirSepFor(std::u16string_view text);
// A program folder without a drive letter: its drive is the file system's root.
bool FolderWithoutDrive(std::u16string_view folder);
bool HasWildcards(std::u16string_view text);

// Upper case for names: ASCII, Latin-1 and full-width Latin letters.
std::u16string UpperCase(std::u16string_view text);

// The module's file error for a system error number (errno, or GetLastError
// on Windows).
ErrorKind FileErrorKind(unsigned long err);

// Whether the name opens for reading as a file (a folder does not count).
bool OpensAsFile(const NativeString& native);
// Deletes one file: 0, or the system's error number.
unsigned long DeleteOneFile(const NativeString& native);

// Starts a program (a batch file through the system's interpreter) by its name
// alone and waits for its end; a start the system refuses fails with
// kStartRefused.
bool StartAndWait(const NativeString& file, bool batch, int16_t Style);
inline constexpr const char* kStartRefused = "The program could not be started";

// Creates one folder; false when it could not be created.
bool MakeOneFolder(std::u16string_view path);

}  // namespace gentoolcmd::detail
