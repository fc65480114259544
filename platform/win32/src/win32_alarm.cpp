// The program's own alarm sound as a file that PlaySound can name: beside the
// program where one was put there, or else written out from the copy inside
// the .exe into the user's local data folder (an unpacked zip, an install
// under Program Files: neither ships a sound file of its own).
#include <string>
#include <string_view>

#include "platform/resources.h"
#include "platform/system.h"
#include "win32_internal.h"

namespace platform {
namespace {

constexpr char kResource[] = "sounds/yudetama-alarm.wav";

// The whole file, or nullopt when it cannot be read (or is over 16 MB).
std::optional<std::string> ReadWhole(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<std::string> bytes;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(h, &size) && size.QuadPart <= (16 << 20)) {
        std::string data(static_cast<size_t>(size.QuadPart), '\0');
        DWORD got = 0;
        if (data.empty() ||
            (ReadFile(h, data.data(), static_cast<DWORD>(data.size()), &got, nullptr) &&
             got == data.size()))
            bytes = std::move(data);
    }
    CloseHandle(h);
    return bytes;
}

bool IsWave(const std::optional<std::string>& bytes) {
    return bytes && bytes->size() > 44 && bytes->compare(0, 4, "RIFF") == 0 &&
           bytes->compare(8, 4, "WAVE") == 0;
}

// Written beside, flushed, then put in place in one step: a sound that plays
// is never half a file.
bool WriteWhole(const std::wstring& path, std::string_view bytes) {
    const std::wstring temp = path + L".new";
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    const bool written =
        WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
        put == bytes.size() && FlushFileBuffers(h);
    CloseHandle(h);
    if (written &&
        MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileW(temp.c_str());
    return false;
}

}  // namespace

std::u16string Win32Backend::OwnAlarmSoundFile() {
    const std::u16string beside = platform::ProgramFolder() + u"\\sounds\\yudetama-alarm.wav";
    if (IsWave(ReadWhole(win32::W(beside)))) return beside;

    const auto bytes = EmbeddedResource(kResource);
    const std::u16string data = UserFolder(UserFolderKind::Data);
    if (!bytes || data.empty()) return {};
    const std::u16string folder = data + u"\\sounds";
    const std::u16string path = folder + u"\\yudetama-alarm.wav";
    if (ReadWhole(win32::W(path)) == *bytes) return path;
    if (!MakeUserFolder(folder) || !WriteWhole(win32::W(path), *bytes)) return {};
    return path;
}

}  // namespace platform
