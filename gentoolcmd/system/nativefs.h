// Native file names and file errors, shared by the file, shell, drive and
// process procedures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "gentoolcmd/gentoolcmd.h"

namespace gentoolcmd::detail {

#ifdef _WIN32
using NativeString = std::wstring;
#else
using NativeString = std::string;  // UTF-8
#endif

// A unit that cannot be carried over (a lone surrogate, a bad UTF-8 byte)
// becomes U+FFFD.
NativeString ToNative(std::u16string_view text);
std::u16string FromNative(std::basic_string_view<NativeString::value_type> text);
std::filesystem::path ToPath(std::u16string_view text);
std::u16string FromPath(const std::filesystem::path& path);

// "\" everywhere, and "/" too where native paths use it.
bool IsPathSeparator(char16_t c);
bool HasWildcards(std::u16string_view text);

// Upper case for names: ASCII, Latin-1 and full-width Latin letters.
std::u16string UpperCase(std::u16string_view text);

#ifndef _WIN32
// The module's file error for an errno value.
ErrorKind FileErrorKind(int err);
#else
// The module's file error for a GetLastError value.
ErrorKind FileErrorKind(unsigned long err);
#endif

// Creates one folder; false when it could not be created.
bool MakeOneFolder(std::u16string_view path);

}  // namespace gentoolcmd::detail
