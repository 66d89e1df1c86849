#include "services/settings_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// The lines QSettings writes: comments, section headers and key=value; anything else
// means the file was damaged (cut short, overwritten, edited by hand).
bool isWellFormed(const QList<QByteArray>& lines) {
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            if (!line.endsWith(']'))
                return false;
            continue;
        }
        if (!line.contains('='))
            return false;
    }
    return true;
}

// The keys of the first section, as QSettings decodes them.
QVariantMap readValues(const QString& path, bool* formatError = nullptr) {
    QSettings settings(path, QSettings::IniFormat);
    QVariantMap values;
    for (const QString& key : settings.childKeys())
        values.insert(key, settings.value(key));
    if (formatError)
        *formatError = settings.status() != QSettings::NoError;
    return values;
}

// The key=value lines of a damaged file, whatever section they stand in, read back through
// QSettings so that their values decode as they were written.
QVariantMap salvage(const QList<QByteArray>& lines, const QString& scratchPath) {
    QByteArray repaired = "[General]\n";
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        if (!line.startsWith('[') && !line.startsWith(';') && line.contains('='))
            repaired += line + '\n';
    }
    QFile scratch(scratchPath);
    if (!scratch.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        scratch.write(repaired) != repaired.size())
        return {};
    scratch.close();
    const QVariantMap values = readValues(scratchPath);
    QFile::remove(scratchPath);
    return values;
}

bool syncToDisk(QFileDevice& file) {
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

bool sameValues(const QVariantMap& written, const QVariantMap& read) {
    if (written.size() != read.size())
        return false;
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        if (!read.contains(it.key()) || read.value(it.key()).toString() != it.value().toString())
            return false;
    return true;
}

} // namespace

SettingsFile::SettingsFile(QString path) : _path(std::move(path)) {}

SettingsFile::Loaded SettingsFile::load() const {
    QFile file(_path);
    if (!file.exists())
        return {};
    Loaded loaded;
    QByteArray contents;
    bool readable = file.open(QIODevice::ReadOnly);
    if (readable) {
        contents = file.readAll();
        readable = file.error() == QFileDevice::NoError;
        file.close();
    }
    const QList<QByteArray> lines = contents.split('\n');
    bool formatError = false;
    if (readable && isWellFormed(lines)) {
        loaded.values = readValues(_path, &formatError);
        if (!formatError)
            return loaded;
    }

    const QString aside = _path + QStringLiteral(".damaged-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QFile::remove(aside);
    const bool kept = QFile::rename(_path, aside);
    loaded.values = readable ? salvage(lines, _path + QStringLiteral(".salvage")) : QVariantMap();
    loaded.problem = QStringLiteral("%1 %2, %3; %4 key(s) kept")
                         .arg(_path,
                              readable ? QStringLiteral("is damaged")
                                       : QStringLiteral("cannot be read (") + file.errorString() +
                                             QLatin1Char(')'),
                              kept ? QStringLiteral("kept aside as ") + aside
                                   : QStringLiteral("could not be moved aside"))
                         .arg(loaded.values.size());
    // What could be read is written back at once, so it outlives this run even without a save.
    QString error;
    if (kept && !loaded.values.isEmpty() && !save(loaded.values, &error))
        *loaded.problem += QStringLiteral("; rewriting it failed: ") + error;
    return loaded;
}

bool SettingsFile::save(const QVariantMap& values, QString* error) const {
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    QDir().mkpath(QFileInfo(_path).absolutePath());

    // QSettings writes the text, so the file reads back as it always has; a scratch file
    // beside the real one holds it until it has been checked.
    const QString scratchPath = _path + QStringLiteral(".new");
    QFile::remove(scratchPath);
    {
        QSettings scratch(scratchPath, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            scratch.setValue(it.key(), it.value());
        scratch.sync();
        if (scratch.status() != QSettings::NoError) {
            QFile::remove(scratchPath);
            return fail(QStringLiteral("the settings could not be written"));
        }
    }
    QFile scratch(scratchPath);
    QByteArray contents;
    if (scratch.open(QIODevice::ReadOnly))
        contents = scratch.readAll();
    scratch.close();
    const QVariantMap check = readValues(scratchPath);
    QFile::remove(scratchPath);
    if (!sameValues(values, check))
        return fail(QStringLiteral("the written settings did not read back"));

    QSaveFile file(_path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (file.write(contents) != contents.size() || !syncToDisk(file)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(reason);
    }
    if (!file.commit())
        return fail(file.errorString());

    QFile written(_path);
    if (!written.open(QIODevice::ReadOnly) || written.readAll() != contents)
        return fail(QStringLiteral("the settings file did not read back"));
    return true;
}
