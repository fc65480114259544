// Every caption of every window layout fits its control as drawn: the text,
// in the control's own font, stays within the room the control leaves it.
#include <memory>
#include <vector>

#include "platform/layout.h"
#include "platform/resources.h"
#include "platform/win32_seams.h"
#include "timer/main_window/frm_main.h"
#include "timer/version_window/frm_about.h"
#include "win32_test_support.h"

namespace {

using namespace platform;
using win32_test::Utf8;
using win32_test::Win32Test;

class CaptionTest : public Win32Test {};

TEST_F(CaptionTest, EveryCaptionFitsItsControl) {
    std::vector<std::unique_ptr<Form>> forms;
    for (std::string_view name : EmbeddedResourceNames("layouts/"))
        forms.push_back(
            std::make_unique<Form>(ParseLayout(*EmbeddedResource(name), std::string(name))));
    int checked = 0;
    for (const auto& form : forms) {
        form->Show();
        for (const auto& c : form->Controls()) {
            HWND hwnd = Native(*c);
            if (!hwnd || !c->Visible()) continue;
            const auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
            // Measured in the control's own DC, as it draws.
            HDC dc = GetDC(hwnd);
            const int room = win32::CaptionRoom(dc, hwnd, c->Kind(), font);
            for (const std::wstring& line : win32::CaptionLines(*c)) {
                if (room <= 0 || line.empty()) continue;
                SCOPED_TRACE(Utf8(form->Name() + u"." + c->FullName() + u": " + win32::U(line)));
                EXPECT_LE(win32::CaptionWidth(dc, hwnd, c->Kind(), font, {line}), room);
                ++checked;
            }
            ReleaseDC(hwnd, dc);
        }
    }
    EXPECT_GT(checked, 30);
}

// The program's name in the version window is drawn into a picture box: no
// ink may touch its edges, where it would be cut off.
TEST_F(CaptionTest, VersionWindowShowsTheWholeName) {
    timer::FrmMain frm;
    timer::FrmAbout& about = frm.About();
    about.Load();
    about.Show();
    HWND pic = Native(about.Pic);
    ASSERT_NE(pic, nullptr);
    RedrawWindow(pic, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const win32_test::Pixels shot = win32_test::Capture(pic);
    ASSERT_GT(shot.Width, 4);
    const uint32_t back = shot.At(shot.Width / 2, 1);
    auto columnInk = [&](int x) {
        return win32_test::InkPixels(shot, RECT{x, 1, x + 1, shot.Height - 1}, back);
    };
    EXPECT_GT(win32_test::InkPixels(shot, RECT{0, 0, shot.Width, shot.Height}, back), 100)
        << "the name is drawn";
    EXPECT_EQ(columnInk(1), 0);
    EXPECT_EQ(columnInk(shot.Width - 2), 0);
    about.Unload();
}

}  // namespace
