// The Win32 backend: the layer's forms and controls as native windows and
// standard controls, surfaces as DIB sections, and the services through the
// system's own dialogs, sound, exit request and input method.
//
//     platform::Win32Backend backend;
//     platform::InstallBackend(&backend);
//     timer::FrmMain frm;
//     return platform::Run([&] { frm.Form_Initialize(); });
//
// Native controls never change their own state on a click: they post the
// user's action, the layer decides, the window shows the result.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/backend.h"

namespace platform {

class Win32Backend final : public Backend {
  public:
    Win32Backend();
    ~Win32Backend() override;
    Win32Backend(const Win32Backend&) = delete;
    Win32Backend& operator=(const Win32Backend&) = delete;

    void PumpNative() override;
    WaitResult WaitNative(std::optional<double> monotonicDeadline) override;

    void FormCreated(Form&) override;
    void FormDestroyed(Form&) override;
    void FormLoadChanged(Form&) override;
    void ControlChanged(Control&, Property) override;
    void ModalChanged() override;
    std::unique_ptr<SurfacePeer> CreateSurfacePeer(Control& owner) override;
    FrameInsets FrameOf(const Form& form) override;
    Color SystemColor(int index) override;

    int32_t MessageBox(std::u16string_view text, int32_t style, std::u16string_view title) override;
    bool PlaySound(std::u16string_view name, uint32_t flags) override;
    int32_t ExitWindows(int32_t flags) override;
    std::u16string FileDialog(const FileDialogRequest& request) override;
    std::u16string FolderDialog(const Form* owner, std::u16string_view title) override;
    bool AcquireSingleInstance(std::u16string_view appId) override;
    ScreenInfo Screen() override;
    void MoveCursor(int32_t x, int32_t y) override;
    std::u16string ImeResultReading(const Control&) override;
    void* NativeWindowHandle(const Form&) override;
    std::u16string OwnAlarmSoundFile() override;
    void KeepAwake(bool on) override;
    void SetWakeTimer(std::optional<double> secondsFromNow) override;

    // The window (HWND) of a form or of a control that has one; null if none.
    void* NativeHandle(const Control& control) const;

    // Events for measurements and tests: "text" (a text drawn into a
    // surface, detail = the text), "paint" (a surface painted on screen),
    // "shown" (a form's window painted for the first time). Subject is
    // "Form" or "Form.Control".
    void SetTrace(TraceSink sink);

    // The last step of the exit request, after the shut-down right has been
    // enabled: the real ExitWindowsEx with these flags and reason, unless a
    // test puts its own here. Returns 1 accepted, 0 refused.
    using ExitRequest = std::function<int32_t(uint32_t flags, uint32_t reason)>;
    void SetExitRequest(ExitRequest request);

    class Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
