// What the Qt backend's tests reach below its interface: the string and
// colour conversions, how captions are measured against their widgets, the
// sound player, the single-instance claim's name and a surface's image. The
// backend's own sources declare these here too.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/backend.h"
#include "platform/ui.h"

class QSoundEffect;
class QWidget;

namespace platform::qt {

inline QString ToQ(std::u16string_view s) {
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}
inline std::u16string FromQ(const QString& s) { return s.toStdU16String(); }

// 0x00BBGGRR <-> Qt.
inline QColor ToQColor(Color rgb) {
    return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>((rgb >> 16) & 0xFF));
}
inline Color FromQColor(const QColor& c) {
    return static_cast<Color>(c.red()) | (static_cast<Color>(c.green()) << 8) |
           (static_cast<Color>(c.blue()) << 16);
}

// The font of a FontSpec; Windows Japanese faces map to installed ones.
QFont ToQFont(const FontSpec& wanted);

// Whether windows on that Qt platform hear of being minimised and restored.
bool ReportsWindowStates(const QString& platformName);

// The room the style gives a caption inside the widget, in pixels; 0 where
// nothing is fitted (a label meant to wrap over several lines).
double CaptionRoom(QWidget* w, const QFont& font);
// The texts the widget shows in one line each: its caption's lines, or a
// list's items.
QStringList CaptionLines(QWidget* w);

// Text in pictures goes from cached glyph masks (on) or always through the
// painter (off, for tests that compare the two).
void SetGlyphMasks(bool on);
// The backing image of a surface this backend made; null for another's.
const QImage* SurfaceImage(const SurfacePeer& peer);

// The largest sound file that plays (the player holds it whole); a larger
// one counts as a file that cannot be played.
inline constexpr long long kMaxSoundFileBytes = 128LL << 20;

// What a wave file holds, as far as playing it needs; empty when the file
// cannot be played (missing, no regular file, too large, not RIFF/WAVE, no
// PCM or float samples).
struct WaveInfo {
    double Seconds = 0;
};
std::optional<WaveInfo> ReadWaveInfo(const QString& path);

class DefaultSound;

// One sound at a time, as the window system's sound service plays them.
class Sound {
  public:
    Sound();
    ~Sound();
    // The flags of SndPlaySound. A file that cannot be played gives the
    // desktop's default event sound (once), or silence with NoDefault.
    bool Play(const QString& path, uint32_t flags);
    void Stop();
    bool Playing() const;

  private:
    bool PlayDefault(bool wait);
    std::unique_ptr<QSoundEffect> effect_;
    std::unique_ptr<DefaultSound> defaultSound_;
};

// Tests' own claims: appended to the single-instance name, so that a test
// process does not stand in the way of the real program (or one of its).
void SetInstanceClaimSuffix(std::string suffix);

}  // namespace platform::qt
