// The timer's settings file: one setting a line, a key of nine characters, one
// separator character and the value, in code page 932 with CR LF line ends.
// This layer knows the format only; the main window maps the keys onto its
// controls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace timer::settings_file {

// The keys, in the order the writer writes them.
enum class Key : int {
    UserName,
    Ohayo,
    TimeH0,
    TimeM0,
    Oyasumi,
    TimeH1,
    TimeM1,
    Start,
    Wave,
    WaveFile,
    TimeChk,
    ChkCount,
    CountDwn,
    TimeM4,
    SaveSet,
};

inline constexpr const char16_t* kFileName = u"Yudetama Timer.Ini";

// The key as written, its blank separator included ("UserName: ").
std::u16string_view WrittenKey(Key key);

struct Entry {
    Key key;
    std::u16string value;
    friend bool operator==(const Entry&, const Entry&) = default;
};

// Splits a text into lines ending at CR, CR LF or LF (an editor may have
// saved the file with LF ends); a last line without an end counts too (an
// empty text has no lines).
std::vector<std::u16string> SplitLines(std::u16string_view text);

// The entry a line holds: its first nine characters, upper-cased, name the
// key; the value starts at the eleventh. No entry for an unknown key.
std::optional<Entry> ParseLine(std::u16string_view line);

// The file's text: each entry's written key and value, ended by CR LF.
std::u16string Format(const std::vector<Entry>& entries);

// Values as the writer writes them, and their reading. A value the writer
// never produces gives no result, so that the caller keeps what it had.
std::u16string BooleanText(bool value);
std::optional<bool> BooleanValue(std::u16string_view value);
// The leading decimal number of the value (0 when there is none), rounded to
// the nearest integer (halves to even); no result outside min..max.
std::optional<int32_t> NumberValue(std::u16string_view value, int32_t min, int32_t max);

enum class ReadStatus { Read, Missing, Failed };

struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    std::vector<Entry> entries;  // in file order
};

// Reads the whole file; Missing when there is no file at the path, Failed
// when what is there is no regular file of at most 64 KB or cannot be read.
ReadResult Read(const std::u16string& path);

// Writes the entries to a new file beside the old one, flushed to disk, and
// puts it in the old one's place in one step, so a failure or a crash leaves
// the old file as it was. Where the path is a link, the link's target is
// replaced and the link kept. False, changing nothing, when the file could
// not be written: the old one may not be written (read-only, another user's),
// or it exists but cannot be read, or it is no regular file.
bool Write(const std::u16string& path, const std::vector<Entry>& entries);

}  // namespace timer::settings_file
