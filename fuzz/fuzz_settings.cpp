// The settings file as it may be found on the disk: reading it never fails, a damaged one
// is set aside and rewritten from what still reads, and what is then in place reads again
// cleanly with the same values.

#include "fuzz_support.h"

#include "services/settings_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    static int round = 0;
    // A new name each time: QSettings caches files it has read by name, size and time.
    const QString path = dir.filePath(QStringLiteral("settings-%1.ini").arg(++round));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(Fuzz::bytes(data, size));
    }
    const SettingsFile settings(path);
    const SettingsFile::Loaded first = settings.load();
    if (QFile::exists(path)) {
        const SettingsFile::Loaded second = SettingsFile(path).load();
        Fuzz::check(!second.problem, "a file rewritten from what read is whole",
                    second.problem.value_or(QString()));
        Fuzz::check(second.values.keys() == first.values.keys(),
                    "a rewritten file keeps the keys that read");
    }
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
        QFile::remove(dir.filePath(name));
    return 0;
}
