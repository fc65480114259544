// Message boxes and the file and folder dialogs.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

#include "platform/services.h"
#include "qt_internal.h"
#include "qt_widgets.h"

namespace platform {

using qt::Binding;
using qt::FromQ;
using qt::ToQ;

namespace {

// Shows modal message boxes and file and folder dialogs, and returns the chosen button's number or
// the chosen path. The style of a message box is split into bit fields: ButtonsOf and IconOf read
// one each, and MessageBox reads the default button from a third. The buttons it makes stay in the
// order of the BoxButton list, so one index links a button to its answer. DialogParent supplies
// the parent window for all of them, or null. A cancelled file or folder dialog yields an empty
// string.
struct BoxButton {
    QMessageBox::StandardButton Which;
    const char16_t* Text;
    int32_t Answer;
};

// The low four bits choose the set, and a value without a case gives OK alone, so the list is
// never empty. The order matters, because the default button is counted along it.
std::vector<BoxButton> ButtonsOf(int32_t style) {
    const BoxButton ok{QMessageBox::Ok, u"OK", vb::OK};
    const BoxButton cancel{QMessageBox::Cancel, u"キャンセル", vb::Cancel};
    const BoxButton yes{QMessageBox::Yes, u"はい(&Y)", vb::Yes};
    const BoxButton no{QMessageBox::No, u"いいえ(&N)", vb::No};
    switch (style & 0xF) {
        case 1:
            return {ok, cancel};
        case 2:
            return {{QMessageBox::Abort, u"中止(&A)", 3},
                    {QMessageBox::Retry, u"再試行(&R)", 4},
                    {QMessageBox::Ignore, u"無視(&I)", 5}};
        case 3:
            return {yes, no, cancel};
        case 4:
            return {yes, no};
        case 5:
            return {{QMessageBox::Retry, u"再試行(&R)", 4}, cancel};
        default:
            return {ok};
    }
}

QMessageBox::Icon IconOf(int32_t style) {
    // The mask keeps bits 4 to 6, so style 0x124 gives 32 and the question icon; 0 and values
    // above 64 give no icon.
    switch (style & 0x70) {
        case 16:
            return QMessageBox::Critical;
        case 32:
            return QMessageBox::Question;
        case 48:
            return QMessageBox::Warning;
        case 64:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

// "desc\0pattern\0desc\0pattern\0" as Qt's "desc (patterns)" filters.
QStringList QtFilters(const std::u16string& filter) {
    // The string holds embedded nulls. Text, null, *.txt;*.log, null splits into three pieces, the
    // last one empty; the loop takes the first two and yields Text (*.txt *.log).
    QStringList pieces = ToQ(filter).split(QChar(u'\0'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < pieces.size(); i += 2) {
        const QString desc = pieces[i];
        const QString patterns = pieces[i + 1].split(u';', Qt::SkipEmptyParts).join(u' ');
        // A pair of empty pieces marks the end of the list, as with extra nulls at the end.
        if (desc.isEmpty() && patterns.isEmpty()) break;
        // Qt reads the patterns from the last parentheses of the text.
        out << (desc.endsWith(QStringLiteral("(%1)").arg(patterns))
                    ? desc
                    : QStringLiteral("%1 (%2)").arg(desc, patterns));
    }
    return out;
}

// OFN_* flags the dialog honours.
constexpr uint32_t kOverwritePrompt = 0x2;
constexpr uint32_t kFileMustExist = 0x1000;

}  // namespace

int32_t QtBackend::MessageBox(std::u16string_view text, int32_t style, std::u16string_view title) {
    QString body = ToQ(text);
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QWidget* parent = impl_->DialogParent(nullptr);
    QMessageBox box(IconOf(style), ToQ(title.empty() ? AppTitle() : std::u16string(title)), body,
                    QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    // Above a countdown window that stays on top, and above the other
    // programs while ours is minimised (the wake-up call), or nobody sees it.
    if (!parent || impl_->AnyTopmostShown()) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    const auto buttons = ButtonsOf(style);
    std::vector<QPushButton*> made;
    for (const auto& b : buttons) {
        // The standard button brings its role, and only its caption is replaced. Qt may arrange
        // the buttons by role on screen, so made records the order of ButtonsOf instead.
        QPushButton* button = box.addButton(b.Which);
        button->setText(ToQ(b.Text));
        made.push_back(button);
    }
    // Bits 8 and 9 hold the zero-based default: style 0x104 shows Yes and No and gives 1, so No is
    // the default. An index of 3 with two buttons is cut to 1.
    const size_t defaultIndex = std::min<size_t>((style >> 8) & 0x3, made.size() - 1);
    box.setDefaultButton(made[defaultIndex]);
    // Escape: Cancel where there is one, the only button of a one-button box.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].Answer == vb::Cancel || buttons.size() == 1) box.setEscapeButton(made[i]);
    box.exec();
    for (size_t i = 0; i < made.size(); ++i)
        if (box.clickedButton() == made[i]) return buttons[i].Answer;
    return buttons[defaultIndex].Answer;  // closed without an answer
}

std::u16string QtBackend::FileDialog(const FileDialogRequest& request) {
    QFileDialog dialog(impl_->DialogParent(request.Owner), ToQ(request.Title));
    dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A save dialog keeps Qt's default mode, AnyFile, which accepts a name that does not exist
    // yet.
    if (!request.Save)
        dialog.setFileMode((request.Flags & kFileMustExist) ? QFileDialog::ExistingFile
                                                            : QFileDialog::AnyFile);
    // Qt asks before overwriting by default, so the missing flag has to switch the question off.
    if (request.Save && !(request.Flags & kOverwritePrompt))
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = QtFilters(request.Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // FilterIndex counts from 1: with three filters 0 becomes 1 and 5 becomes 3. The list must
        // not be empty here, as clamp requires its upper bound to be no less than the lower.
        const int index = std::clamp(request.FilterIndex, 1, static_cast<int32_t>(filters.size()));
        dialog.selectNameFilter(filters[index - 1]);
    }
    if (!request.InitialDir.empty()) dialog.setDirectory(ToQ(request.InitialDir));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return FromQ(QDir::toNativeSeparators(dialog.selectedFiles().first()));
}

std::u16string QtBackend::FolderDialog(const Form* owner, std::u16string_view title) {
    QFileDialog dialog(impl_->DialogParent(owner), ToQ(title));
    dialog.setFileMode(QFileDialog::Directory);
    // Qt honours this option only in Directory mode, which the line above sets.
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return FromQ(QDir::toNativeSeparators(dialog.selectedFiles().first()));
}

// Prefers the owner's window and falls back to the active window when the owner is absent, hidden
// or minimised.
QWidget* QtBackend::Impl::DialogParent(const Form* ownerForm) {
    auto usable = [](QWidget* w) { return w && w->isVisible() && !w->isMinimized(); };
    if (ownerForm)
        if (QWidget* w = Window(*ownerForm); usable(w)) return w;
    QWidget* active = QApplication::activeWindow();
    // The active window counts only if it is bound to a control, so an open message box does not
    // become a parent. Menu bindings have a null widget that equals a null active window; usable()
    // rejects that match.
    const bool bound = FindBinding(
        [&](const Control&, const Binding& b) { return b.widget == active && usable(active); });
    return bound ? active : nullptr;
}

bool QtBackend::Impl::AnyTopmostShown() {
    // The kind is tested first because it makes the cast valid and keeps menu bindings, whose
    // widget is null, away from isVisible().
    return FindBinding([](const Control& control, const Binding& b) {
        return control.Kind() == ControlKind::Form && static_cast<const Form&>(control).Topmost() &&
               b.widget->isVisible();
    });
}

}  // namespace platform
