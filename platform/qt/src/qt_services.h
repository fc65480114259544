// The services of the Qt backend: sound, the exit request, dialogs.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QSoundEffect;

namespace platform::qt {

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

// Asks logind (or for a log-off the desktop's session manager) over D-Bus.
// 1 accepted, 0 refused (also when no bus can be reached).
int32_t RequestSessionEnd(int32_t flags);

}  // namespace platform::qt
