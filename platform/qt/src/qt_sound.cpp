#include <canberra.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QEventLoop>
#include <QFile>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/qt_backend.h"
#include "platform/services.h"
#include "qt_internal.h"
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

// The desktop's event sound through libcanberra, as GNOME and KDE play
// theirs: the sound theme's "bell", found by the XDG sound theme rules.
class DefaultSound {
  public:
    ~DefaultSound() {
        if (ctx_) ca_context_destroy(ctx_);
    }

    bool Play(bool wait) {
        if (!Open()) return false;
        uint32_t id;
        {
            std::lock_guard lock(state_->mutex);
            id = ++state_->current;
            state_->playing = true;
            state_->played = false;
        }
        ca_proplist* props = nullptr;
        ca_proplist_create(&props);
        ca_proplist_sets(props, CA_PROP_EVENT_ID, kEventId);
        ca_proplist_sets(props, CA_PROP_EVENT_DESCRIPTION, "Yudetama Timer");
        ca_proplist_sets(props, CA_PROP_CANBERRA_CACHE_CONTROL, "volatile");
        const int rc = ca_context_play_full(ctx_, id, props, &Finished, state_.get());
        ca_proplist_destroy(props);
        if (rc != CA_SUCCESS) {
            std::lock_guard lock(state_->mutex);
            state_->playing = false;
            return false;
        }
        if (wait) {
            // A sound server that never reports the end holds us a few
            // seconds at most (the theme's sounds are shorter).
            std::unique_lock lock(state_->mutex);
            state_->changed.wait_for(lock, std::chrono::seconds(5),
                                     [&] { return !state_->playing; });
            return state_->played;
        }
        return true;
    }

    void Stop() {
        if (!ctx_ || !Playing()) return;
        uint32_t id;
        {
            std::lock_guard lock(state_->mutex);
            id = state_->current;
            state_->playing = false;
        }
        ca_context_cancel(ctx_, id);
    }

    bool Playing() const {
        std::lock_guard lock(state_->mutex);
        return state_->playing;
    }

  private:
    static constexpr const char* kEventId = "bell";

    // Shared with libcanberra's thread, which reports the end.
    struct State {
        mutable std::mutex mutex;
        std::condition_variable changed;
        bool playing = false;
        bool played = false;
        uint32_t current = 0;  // the id of the latest sound
    };

    static void Finished(ca_context*, uint32_t id, int error, void* data) {
        auto* state = static_cast<State*>(data);
        std::lock_guard lock(state->mutex);
        if (id != state->current) return;  // an earlier, cancelled sound
        state->playing = false;
        state->played = error == CA_SUCCESS;
        state->changed.notify_all();
    }

    bool Open() {
        if (ctx_) return true;
        if (failed_) return false;
        if (ca_context_create(&ctx_) != CA_SUCCESS) {
            ctx_ = nullptr;
            failed_ = true;
            return false;
        }
        ca_context_change_props(ctx_, CA_PROP_APPLICATION_NAME, "Yudetama Timer",
                                CA_PROP_APPLICATION_ID, "yudetama-timer", nullptr);
        if (ca_context_open(ctx_) != CA_SUCCESS) {
            // No sound server or device now; a later call tries again.
            ca_context_destroy(ctx_);
            ctx_ = nullptr;
            return false;
        }
        return true;
    }

    ca_context* ctx_ = nullptr;
    bool failed_ = false;
    std::unique_ptr<State> state_ = std::make_unique<State>();
};

std::optional<WaveInfo> ReadWaveInfo(const QString& path) {
    // A regular file only, opened without waiting: opening a FIFO waits for
    // a writer, and a device may never answer; either would hold the event
    // loop. The player reads a sound whole into memory: a huge file is none
    // to play.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    QFile file;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxSoundFileBytes ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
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
    if (defaultSound_) defaultSound_->Stop();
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

bool Sound::Playing() const {
    return (effect_ && effect_->isPlaying()) || (defaultSound_ && defaultSound_->Playing());
}

bool Sound::PlayDefault(bool wait) {
    if (!defaultSound_) defaultSound_ = std::make_unique<DefaultSound>();
    return defaultSound_->Play(wait);
}

bool Sound::Play(const QString& path, uint32_t flags) {
    if (path.isEmpty()) {
        Stop();
        return true;
    }
    const bool async = flags & snd::Async;
    if ((flags & snd::Loop) && !async) return false;  // looping needs an asynchronous sound
    const auto wave = ReadWaveInfo(path);
    if (!wave) {
        if (flags & snd::NoDefault) return false;  // silence, not an error
        Stop();
        return PlayDefault(!async);
    }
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

namespace platform {

bool QtBackend::PlaySound(std::u16string_view name, uint32_t flags) {
    return impl_->sound->Play(qt::ToQ(name), flags);
}

}  // namespace platform
