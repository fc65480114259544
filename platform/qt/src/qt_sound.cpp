#include <QEventLoop>
#include <QFile>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "platform/services.h"
#include "qt_services.h"

namespace platform::qt {
namespace {

uint32_t U32(const char* p) {
    return static_cast<uint8_t>(p[0]) | (static_cast<uint8_t>(p[1]) << 8) |
           (static_cast<uint8_t>(p[2]) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(p[3])) << 24);
}
uint16_t U16(const char* p) {
    return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | (static_cast<uint8_t>(p[1]) << 8));
}

}  // namespace

std::optional<WaveInfo> ReadWaveInfo(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    char head[12];
    if (file.read(head, 12) != 12 || std::string_view(head, 4) != "RIFF" ||
        std::string_view(head + 8, 4) != "WAVE")
        return std::nullopt;
    uint32_t byteRate = 0;
    bool format = false;
    // Chunks until the samples; a few hundred at most in real files.
    for (int chunks = 0; chunks < 1000; ++chunks) {
        char ch[8];
        if (file.read(ch, 8) != 8) return std::nullopt;
        const std::string_view id(ch, 4);
        const uint32_t size = U32(ch + 4);
        if (id == "fmt ") {
            char fmt[16];
            if (size < 16 || file.read(fmt, 16) != 16) return std::nullopt;
            const uint16_t tag = U16(fmt), channels = U16(fmt + 2), bits = U16(fmt + 14);
            byteRate = U32(fmt + 8);
            // PCM, IEEE float, or the extensible form of either.
            if ((tag != 1 && tag != 3 && tag != 0xFFFE) || channels == 0 || bits == 0 ||
                byteRate == 0)
                return std::nullopt;
            format = true;
            if (!file.seek(file.pos() + (size - 16) + (size & 1))) return std::nullopt;
        } else if (id == "data") {
            if (!format || size == 0) return std::nullopt;
            const qint64 available = std::min<qint64>(size, file.size() - file.pos());
            if (available <= 0) return std::nullopt;
            return WaveInfo{static_cast<double>(available) / byteRate};
        } else if (!file.seek(file.pos() + size + (size & 1))) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

Sound::Sound() = default;
Sound::~Sound() = default;

void Sound::Stop() {
    if (!effect_) return;
    effect_->stop();
    // Qt Multimedia 6.4 deadlocks at exit when its loader thread is still
    // reading a sample: let the loading finish first (it takes milliseconds).
    if (effect_->status() == QSoundEffect::Loading) {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(effect_.get(), &QSoundEffect::statusChanged, &loop, [&] {
            if (effect_->status() != QSoundEffect::Loading) loop.quit();
        });
        limit.start(3000);
        if (effect_->status() == QSoundEffect::Loading)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    effect_.reset();
}

bool Sound::Playing() const { return effect_ && effect_->isPlaying(); }

bool Sound::Play(const QString& path, uint32_t flags) {
    if (path.isEmpty()) {
        Stop();
        return true;
    }
    const bool async = flags & snd::Async;
    if ((flags & snd::Loop) && !async) return false;  // looping needs an asynchronous sound
    const auto wave = ReadWaveInfo(path);
    if (!wave) return false;  // silence, not an error
    Stop();
    effect_ = std::make_unique<QSoundEffect>();
    effect_->setSource(QUrl::fromLocalFile(path));
    effect_->setLoopCount((flags & snd::Loop) ? QSoundEffect::Infinite : 1);
    effect_->play();
    if (!async) {
        // Without an audio device a sound never reports its end: wait at
        // most its length.
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(effect_.get(), &QSoundEffect::playingChanged, &loop, [&] {
            if (!effect_->isPlaying() && effect_->status() != QSoundEffect::Loading) loop.quit();
        });
        QObject::connect(effect_.get(), &QSoundEffect::statusChanged, &loop, [&] {
            if (effect_->status() == QSoundEffect::Error) loop.quit();
        });
        limit.start(static_cast<int>(wave->Seconds * 1000) + 500);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        Stop();
    }
    return true;
}

}  // namespace platform::qt
