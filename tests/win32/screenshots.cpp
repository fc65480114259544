// Pictures of the timer's three windows for the README: the real program on
// the Win32 backend, clicked through by the tour; each window with its frame
// as the screen shows it, saved as BMP files.
//
//     win32_screenshots OUTPUT_FOLDER
#include <cstdio>
#include <filesystem>
#include <map>

#include "platform/backend.h"
#include "platform/system.h"
#include "timer/main_window/frm_main.h"
#include "win32_tour.h"

// The entry -municode calls; no header declares it.
int wmain(int argc, wchar_t** argv);

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: win32_screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    const std::filesystem::path out = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(out);
    // A fresh program folder: the defaults, no settings file of a real run.
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const auto folder = std::filesystem::path(temp) / L"yt-win32-screenshots";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    platform::SetProgramFolderOverride(folder.u16string());
    int saved = 0;
    std::string failure;
    {
        platform::Win32Backend backend;
        backend.SetExitRequest([](uint32_t, uint32_t) { return 1; });  // never the real one
        platform::InstallBackend(&backend);
        timer::FrmMain frm;
        failure = win32_test::RunTimerTour(backend, frm, [&](const win32_test::TourStop& s) {
            static const std::map<std::string, std::wstring> files = {
                {"main", L"windows-main-window.bmp"},
                {"countdown", L"windows-countdown-window.bmp"},
                {"about", L"windows-version-window.bmp"}};
            auto it = files.find(s.Name);
            if (it == files.end() || !s.Window) return;
            // Once the paint has reached the screen (native messages only).
            RedrawWindow(s.Window, nullptr, nullptr,
                         RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
            for (DWORD until = GetTickCount() + 500; GetTickCount() < until; Sleep(10))
                backend.PumpNative();
            if (win32_test::SaveBmp(win32_test::Capture(s.Window, true),
                                    (out / it->second).wstring()))
                ++saved;
        });
        platform::InstallBackend(nullptr);
    }
    std::filesystem::remove_all(folder);
    if (!failure.empty()) std::fprintf(stderr, "screenshots: %s\n", failure.c_str());
    std::printf("%d screenshots\n", saved);
    return failure.empty() && saved == 3 ? 0 : 1;
}
