#include "services/settings_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>

#include <algorithm>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kOthers = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                       QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
const QString kDamaged = QStringLiteral(".damaged-");

// A name beside the file that nothing in this process has opened yet: QSettings keeps what it
// read or wrote of a file in a cache of its own, so only a new name is read from the disk.
QString freshName(const QString& path, const QString& kind) {
    return path + kind + QString::number(QRandomGenerator::global()->generate64(), 36);
}

// The settings hold the voucher: on Unix the file and its copies are the user's alone (on
// Windows the user's profile keeps them to the user).
void restrict(const QString& path, QFile::Permissions allowed) {
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    Q_UNUSED(allowed);
#else
    const QFileInfo info(path);
    if (info.exists() && !info.isSymLink() && (info.permissions() & kOthers))
        QFile::setPermissions(path, allowed);
#endif
}

// A file of the user's alone, empty, for a writer to fill.
bool createPrivate(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate, kOwnerOnly);
}

std::filesystem::path fsPath(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Puts from in to's place in one step, whether or not to exists.
bool replace(const QString& from, const QString& to, QString* error) {
    std::error_code code;
    std::filesystem::rename(fsPath(from), fsPath(to), code);
    if (code && error)
        *error = QString::fromLocal8Bit(code.message());
    return !code;
}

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
QVariantMap salvage(const QList<QByteArray>& lines, const QString& path) {
    QByteArray repaired = "[General]\n";
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        if (!line.startsWith('[') && !line.startsWith(';') && line.contains('='))
            repaired += line + '\n';
    }
    const QString scratchPath = freshName(path, QStringLiteral(".salvage-"));
    const auto discard = qScopeGuard([&] { QFile::remove(scratchPath); });
    QFile scratch(scratchPath);
    if (!scratch.open(QIODevice::WriteOnly | QIODevice::Truncate, kOwnerOnly) ||
        scratch.write(repaired) != repaired.size() || !scratch.flush())
        return {};
    scratch.close();
    QFile check(scratchPath);
    if (!check.open(QIODevice::ReadOnly) || check.readAll() != repaired)
        return {};
    return readValues(scratchPath);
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

// Names of the copies of a damaged file, oldest first: the time stamp, then the number that
// keeps two copies of one second apart.
void sortOldestFirst(QStringList& names) {
    const auto key = [](const QString& name) {
        const QString stamp = name.mid(name.indexOf(kDamaged) + kDamaged.size());
        const QStringList parts = stamp.split(QLatin1Char('-'));
        return std::make_pair(parts.mid(0, 2).join(QLatin1Char('-')), parts.value(2).toInt());
    };
    std::sort(names.begin(), names.end(),
              [&](const QString& a, const QString& b) { return key(a) < key(b); });
}

} // namespace

SettingsFile::SettingsFile(QString path, bool privateFolder)
    : _path(std::move(path)), _privateFolder(privateFolder) {}

void SettingsFile::_tidy() const {
    const QFileInfo info(_path);
    QDir folder = info.absoluteDir();
    if (!folder.exists())
        return;
    if (_privateFolder)
        restrict(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    restrict(_path, kOwnerOnly);
    // What a run that ended in the middle of a save left behind: QSaveFile's temporary files
    // (six random letters or digits) and this class's own scratch files.
    static const QString pattern = QStringLiteral(
        R"(^%1\.(?:[A-Za-z0-9]{6}|new(?:\.[A-Za-z0-9]{6})?|check-[0-9a-z]+|salvage(?:-[0-9a-z]+)?)$)");
    const QRegularExpression leftover(pattern.arg(QRegularExpression::escape(info.fileName())));
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (leftover.match(name).hasMatch())
            QFile::remove(folder.filePath(name));
        else if (name.startsWith(info.fileName() + kDamaged))
            restrict(folder.filePath(name), kOwnerOnly);
    }
}

std::optional<QString> SettingsFile::_setAside() const {
    const QFileInfo info(_path);
    const QDir folder = info.absoluteDir();
    const QString prefix = info.fileName() + kDamaged;
    const auto copies = [&] {
        QStringList names = folder.entryList({prefix + QLatin1Char('*')},
                                             QDir::Files | QDir::Hidden | QDir::System);
        sortOldestFirst(names);
        return names;
    };

    // A copy of the same second gets the next number: it sorts after those before it, and
    // none is overwritten.
    const QString stamp =
        prefix + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    int last = 0;
    for (const QString& name : copies()) {
        if (name == stamp)
            last = std::max(last, 1);
        else if (name.startsWith(stamp + QLatin1Char('-')))
            last = std::max(last, name.mid(stamp.size() + 1).toInt());
    }
    const QString aside =
        folder.filePath(last == 0 ? stamp : stamp + QLatin1Char('-') + QString::number(last + 1));
    if (!QFile::rename(_path, aside))
        return std::nullopt;
    restrict(aside, kOwnerOnly);

    // A bounded number of copies: the oldest go first.
    const QStringList kept = copies();
    for (qsizetype i = 0; i + damagedCopiesKept < kept.size(); ++i)
        QFile::remove(folder.filePath(kept.at(i)));
    return aside;
}

SettingsFile::Loaded SettingsFile::load() const {
    _tidy();
    // (A link to a file not made yet counts as no file.)
    QFile file(_path);
    if (!QFileInfo(_path).exists())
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

    const std::optional<QString> aside = _setAside();
    loaded.values = readable ? salvage(lines, _path) : QVariantMap();
    loaded.problem = QStringLiteral("%1 %2, %3; %4 key(s) kept")
                         .arg(_path,
                              readable ? QStringLiteral("is damaged")
                                       : QStringLiteral("cannot be read (") + file.errorString() +
                                             QLatin1Char(')'),
                              aside ? QStringLiteral("kept aside as ") + *aside
                                    : QStringLiteral("could not be moved aside"))
                         .arg(loaded.values.size());
    // What could be read is written back at once, so it outlives this run even without a save.
    QString error;
    if (aside && !loaded.values.isEmpty() && !save(loaded.values, &error))
        *loaded.problem += QStringLiteral("; rewriting it failed: ") + error;
    return loaded;
}

bool SettingsFile::save(const QVariantMap& values, QString* error) const {
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QString folder = QFileInfo(_path).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("the folder %1 could not be made").arg(folder));
    if (_privateFolder)
        restrict(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // QSettings writes the text, so the file reads back as it always has. A write it cuts
    // short (a full disk) it does not always report, and what a later QSettings reads of the
    // same name comes from its cache: so the scratch file is moved to a name never read
    // before, its bytes are read from the disk and decoded afresh, and only a file that
    // decodes to the values meant takes the old one's place.
    // A link (settings kept with the user's other dotfiles) stays a link: its target is
    // replaced, by a file written beside it.
    QFileInfo target(_path);
    for (int depth = 0; depth < 32 && target.isSymLink(); ++depth)
        target.setFile(target.symLinkTarget());
    const QString destination = target.isSymLink() ? _path : target.filePath();
    const QString written = destination + QStringLiteral(".new");
    const QString scratchPath = freshName(destination, QStringLiteral(".check-"));
    const auto discard = qScopeGuard([&] {
        QFile::remove(written);
        QFile::remove(scratchPath);
    });
    QFile::remove(written);
    if (!createPrivate(written))
        return fail(QStringLiteral("the settings could not be written"));
    {
        QSettings scratch(written, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            scratch.setValue(it.key(), it.value());
        scratch.sync();
        if (scratch.status() != QSettings::NoError)
            return fail(QStringLiteral("the settings could not be written"));
    }
    if (!QFile::rename(written, scratchPath))
        return fail(QStringLiteral("the settings could not be written"));

    QFile scratch(scratchPath);
    if (!scratch.open(QIODevice::ReadOnly))
        return fail(scratch.errorString());
    const QByteArray contents = scratch.readAll();
    const bool wholeRead = scratch.error() == QFileDevice::NoError;
    scratch.close();
    if (!wholeRead || !sameValues(values, readValues(scratchPath)))
        return fail(QStringLiteral("the written settings did not read back"));
    restrict(scratchPath, kOwnerOnly);
    if (!scratch.open(QIODevice::ReadWrite) || !syncToDisk(scratch))
        return fail(QStringLiteral("the settings could not be flushed to the disk: ") +
                    scratch.errorString());
    scratch.close();

    QString reason;
    if (!replace(scratchPath, destination, &reason))
        return fail(reason);
    QFile file(destination);
    if (!file.open(QIODevice::ReadOnly) || file.readAll() != contents)
        return fail(QStringLiteral("the settings file did not read back"));
    return true;
}
