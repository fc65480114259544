// The Qt 6 Widgets backend: the layer's forms and controls as native widgets,
// surfaces as backing images, sound through Qt Multimedia, the exit request
// through systemd-logind (and the desktop's session manager) over D-Bus.
//
//     QApplication app(argc, argv);
//     platform::QtBackend backend;
//     platform::InstallBackend(&backend);
//     timer::FrmMain frm;
//     return platform::Run([&] { frm.Form_Initialize(); });
//
// A QApplication must exist for as long as the backend.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/backend.h"

class QWidget;

namespace platform {

class QtBackend final : public Backend {
  public:
    QtBackend();
    ~QtBackend() override;
    QtBackend(const QtBackend&) = delete;
    QtBackend& operator=(const QtBackend&) = delete;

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
    std::u16string OwnAlarmSoundFile() override;
    bool WindowStatesReported() override;
    void KeepAwake(bool on) override;

    // The native window of a form, or the widget of a control; null if none.
    QWidget* NativeWidget(const Control& control) const;

    // Events for measurements: "text" (a text drawn into a surface, detail =
    // the text), "paint" (a surface painted on screen), "shown" (a form's
    // window painted for the first time). Subject is "Form.Control".
    void SetTrace(TraceSink sink);

    class Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
