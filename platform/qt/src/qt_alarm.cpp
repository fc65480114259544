// The program's own alarm sound as a file the sound label, the test button
// and the wake-up can name: beside the program where the build or the
// install put it, or else written out from the copy inside the program into
// the user's data folder.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "platform/qt_backend.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "qt_internal.h"
#include "qt_services.h"

namespace platform {

std::u16string QtBackend::OwnAlarmSoundFile() {
    static constexpr char kName[] = "sounds/yudetama-alarm.wav";
    const QString beside = QDir(qt::ToQ(platform::ProgramFolder())).filePath(kName);
    if (qt::ReadWaveInfo(beside)) return qt::FromQ(beside);

    const auto bytes = EmbeddedResource(kName);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!bytes || data.isEmpty()) return {};
    const QByteArray wanted(bytes->data(), static_cast<qsizetype>(bytes->size()));
    const QString path = QDir(data).filePath(QStringLiteral("yudetama-timer/") + kName);
    if (QFile old(path); old.open(QIODevice::ReadOnly) && old.readAll() == wanted)
        return qt::FromQ(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(wanted) != wanted.size() || !out.commit())
        return {};
    return qt::FromQ(path);
}

}  // namespace platform
