// The timer's settings file: one setting a line, a key of nine characters, one
// separator character and the value, with CR LF line ends. It is code page 932
// text, as it always was, while every character fits that code page; a file
// holding any other character is UTF-8 behind a byte-order mark, so that
// nothing typed or chosen is lost. This layer knows the format only; the main
// window maps the keys onto its controls.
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

// The file's text: each entry's written key and value, ended by CR LF. A
// value holds no line break: each becomes a space, as in the name box.
std::u16string Format(const std::vector<Entry>& entries);

// The file's bytes for its text: code page 932 when every character has a
// code there, else the UTF-8 byte-order mark and UTF-8.
std::string Encode(std::u16string_view text);
// The text of the file's bytes: UTF-8 behind the byte-order mark, else code
// page 932.
std::u16string Decode(std::string_view bytes);

// The largest file read. It holds what the writer makes of everything the
// windows take (a name and a sound path of 32,767 UTF-16 units each, at most
// three UTF-8 bytes a unit) with room to spare, and refuses what is no
// settings file of ours.
inline constexpr size_t kMaxFileBytes = 256 * 1024;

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
// when what is there is no regular file of at most kMaxFileBytes or cannot be
// read.
ReadResult Read(const std::u16string& path);

// Writes the entries to a new file beside the old one, flushed to disk, and
// puts it in the old one's place in one step, so a failure or a crash leaves
// the old file as it was. Where the folder takes no new file but the old file
// may be written, the old file is rewritten in place and flushed. Where the
// path is a link, the link's target is replaced and the link kept. False,
// changing nothing, when the file could not be written: the old one may not
// be written (read-only, another user's), or it exists but cannot be read, or
// it is no regular file, or the new one would be larger than kMaxFileBytes.
bool Write(const std::u16string& path, const std::vector<Entry>& entries);

// Removes what saves that were killed before their end left beside the file
// at `path` (beside its target where it is a link): files of the writer's own
// temporary naming, ours, older than a few minutes. Nothing else is touched.
void RemoveLeftovers(const std::u16string& path);

}  // namespace timer::settings_file
