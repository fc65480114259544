// The open-file, save-file and folder dialogs.
#include <string>

#include "gentoolcmd/gentoolcmd.h"
#include "platform/services.h"
#include "platform/ui.h"

namespace gentoolcmd {
namespace {

// The path comes back through a buffer of 256 characters: a longer path is
// refused whole rather than cut short.
constexpr size_t kPathBuffer = 256;

std::u16string FromBuffer(const std::u16string& answer) {
    std::u16string path = answer.substr(0, answer.find(u'\0'));
    if (path.size() >= kPathBuffer) return {};
    return path;
}

// OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY
constexpr uint32_t kOpenFlags = 0x81804;
constexpr uint32_t kOverwritePrompt = 0x2;

std::u16string FileDialog(const platform::Form& Frm, const std::u16string& Filter,
                          const std::u16string& DefDir, bool save) {
    platform::FileDialogRequest request;
    request.Owner = &Frm;
    // Every piece ends with a NUL, the last pattern too.
    request.Filter = Filter;
    if (!request.Filter.empty() && request.Filter.back() != u'\0') request.Filter += u'\0';
    request.FilterIndex = 1;
    request.InitialDir = DefDir;
    request.Flags = save ? kOpenFlags | kOverwritePrompt : kOpenFlags;
    request.Save = save;
    return FromBuffer(platform::ShowFileDialog(request));
}

}  // namespace

std::u16string ShowOpenFile(const platform::Form& Frm, const std::u16string& Filter,
                            const std::u16string& DefDir) {
    return FileDialog(Frm, Filter, DefDir, false);
}

std::u16string ShowSaveFile(const platform::Form& Frm, const std::u16string& Filter,
                            const std::u16string& DefDir) {
    return FileDialog(Frm, Filter, DefDir, true);
}

std::u16string SelectFolder(const platform::Form& Frm, int32_t SelectType) {
    // The browser always starts at the desktop: the layer knows no other root.
    (void)SelectType;
    return FromBuffer(platform::BrowseForFolder(&Frm, u"ﾌｫﾙﾀﾞを選択してください"));
}

}  // namespace gentoolcmd
