// The fonts of the design's faces: the Windows Japanese faces it names stand
// for the installed ones.
#include <QFont>
#include <QStringList>

#include "qt_internal.h"

namespace platform::qt {

void InstallFontSubstitutes() {
    static bool done = false;
    if (done) return;
    done = true;
    // Debian has no aliases for the Windows Japanese faces; without these the
    // proportional Gothic falls back to the fixed-width one or to DejaVu.
    const QStringList proportional = {"IPAPGothic", "Noto Sans CJK JP", "IPAGothic"};
    const QStringList fixed = {"IPAGothic", "Noto Sans Mono CJK JP", "Noto Sans CJK JP"};
    for (const char16_t* face : {u"ＭＳ Ｐゴシック", u"MS PGothic", u"MS UI Gothic", u"Meiryo",
                                 u"メイリオ", u"MS Shell Dlg", u"MS Sans Serif"})
        QFont::insertSubstitutions(ToQ(face), proportional);
    for (const char16_t* face : {u"ＭＳ ゴシック", u"MS Gothic"})
        QFont::insertSubstitutions(ToQ(face), fixed);
    for (const char16_t* face : {u"ＭＳ Ｐ明朝", u"ＭＳ 明朝", u"MS Mincho", u"MS PMincho"})
        QFont::insertSubstitutions(ToQ(face), {"IPAPMincho", "IPAMincho", "Noto Serif CJK JP"});
}

QFont ToQFont(const FontSpec& wanted) {
    QFont f(ToQ(wanted.Name));
    f.setPointSizeF(wanted.Size > 0 ? wanted.Size : 9);
    f.setBold(wanted.Bold);
    f.setItalic(wanted.Italic);
    return f;
}

}  // namespace platform::qt
