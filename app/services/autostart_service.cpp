/*
 * Switches the program's start at sign-in on and off by editing the system's own record: registry
 * values on Windows, a desktop entry file elsewhere. Both variants build the command from the
 * program path and the hidden switch, and read the record afresh when asked for the state. Being
 * enabled takes two things: the entry exists, and no separate mark left by the system or desktop
 * turns it off. Switching off removes the entry and succeeds when there was none; failures are
 * logged and returned as false.
 */
#include "services/autostart_service.h"

#include "core/utils/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#endif

namespace {
#ifdef Q_OS_WIN
const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Where Task Manager's Startup tab records an entry switched off (an odd first byte).
const wchar_t kApprovedKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
const wchar_t kValueName[] = L"VorlaWifi";
#else
// A desktop entry's Exec argument: quoted, with the characters the quoting reserves escaped,
// then every backslash doubled for the string value, and % doubled for the field codes.
QString execArgument(const QString& argument) {
    // Characters that need no quoting; anything outside this list, a space or an accented letter
    // included, makes the whole argument quoted.
    static const QString plain =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+,:@");
    // An empty argument must be written as "" or it would vanish from the command line.
    bool quote = argument.isEmpty();
    for (const QChar c : argument)
        quote = quote || !plain.contains(c);
    if (!quote)
        return argument;
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted = u'"' + quoted + u'"';
    // This has to follow the escaping above, since it doubles those backslashes too: a$b becomes
    // "a\$b", then "a\\$b" in the file. A literal backslash ends up as four.
    quoted.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    quoted.replace(QStringLiteral("%"), QStringLiteral("%%"));
    return quoted;
}
#endif
} // namespace

// With an empty program the path comes from QCoreApplication, so the application object must exist
// by then.
AutostartService::AutostartService(QString program)
    : _program(program.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(program)) {}

#ifdef Q_OS_WIN

// The quotes keep a path with spaces in one piece: C:/My Apps/x.exe gives "C:\My Apps\x.exe"
// --autostart.
QString AutostartService::command() const {
    return u'"' + QDir::toNativeSeparators(_program) + QStringLiteral("\" ") + hiddenSwitch();
}

bool AutostartService::isEnabled() const {
    DWORD size = 0;
    // Asks only for the size, without a buffer: what matters is that the value exists, whatever
    // its type or content.
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, kValueName, RRF_RT_ANY, nullptr, nullptr, &size) !=
        ERROR_SUCCESS)
        return false;
    BYTE approved[12] = {};
    DWORD approvedSize = sizeof approved;
    // A missing approval value leaves the entry on. When there is one, the lowest bit of its first
    // byte decides: 0x03 means switched off, 0x02 means on.
    if (RegGetValueW(HKEY_CURRENT_USER, kApprovedKey, kValueName, RRF_RT_REG_BINARY, nullptr,
                     approved, &approvedSize) == ERROR_SUCCESS &&
        approvedSize > 0 && (approved[0] & 1))
        return false;
    return true;
}

bool AutostartService::setEnabled(bool enabled) {
    if (!enabled) {
        const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kValueName);
        // A value that was not there is already the wanted state, so switching off twice succeeds
        // both times.
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
            qCWarning(lcDesktop) << "AutostartService.setEnabled error: cannot remove the Run value"
                                 << status;
            return false;
        }
        return true;
    }
    const std::wstring value = command().toStdWString();
    // The size is in bytes and includes the terminating null, as REG_SZ requires: 10 characters
    // make 22 bytes.
    const LSTATUS status =
        RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, kValueName, REG_SZ, value.c_str(),
                        DWORD((value.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS) {
        qCWarning(lcDesktop) << "AutostartService.setEnabled error: cannot write the Run value"
                             << status;
        return false;
    }
    // Switched on here, it is on: a switch-off left by Task Manager would keep it off.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kApprovedKey, kValueName);
    return true;
}

#else

QString AutostartService::entryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/vorla_wifi.desktop");
}

QString AutostartService::command() const {
    return execArgument(_program) + u' ' + hiddenSwitch();
}

// A key missing from the file takes its fallback, so an entry with neither key is enabled.
// Hidden=true or X-GNOME-Autostart-enabled=false is each enough to turn it off; case and outer
// spaces do not matter.
bool AutostartService::isEnabled() const {
    const QString path = entryPath();
    if (!QFile::exists(path))
        return false;
    QSettings entry(path, QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    const auto isTrue = [&entry](const QString& key, const QString& fallback) {
        return entry.value(key, fallback).toString().trimmed().toLower() == u"true";
    };
    return !isTrue(QStringLiteral("Hidden"), QStringLiteral("false")) &&
           isTrue(QStringLiteral("X-GNOME-Autostart-enabled"), QStringLiteral("true"));
}

bool AutostartService::setEnabled(bool enabled) {
    const QString path = entryPath();
    if (!enabled) {
        if (QFile::exists(path) && !QFile::remove(path)) {
            qCWarning(lcDesktop).noquote()
                << "AutostartService.setEnabled error: cannot remove" << path;
            return false;
        }
        return true;
    }
    // The autostart folder may not exist yet in a new profile; mkpath also succeeds when it is
    // already there.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        qCWarning(lcDesktop).noquote()
            << "AutostartService.setEnabled error: cannot create the folder of" << path;
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves any earlier entry as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcDesktop).noquote()
            << "AutostartService.setEnabled error:" << file.errorString();
        return false;
    }
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Vorla Wifi\n"
                                        "Exec=%1\n"
                                        "Icon=vorla_wifi\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(command());
    file.write(text.toUtf8());
    // A failed write makes commit() fail as well, so this one check covers both.
    if (!file.commit()) {
        qCWarning(lcDesktop).noquote()
            << "AutostartService.setEnabled error:" << file.errorString();
        return false;
    }
    return true;
}

#endif
