#include "core/utils/log.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

Q_LOGGING_CATEGORY(lcApp, "vorla.app")
Q_LOGGING_CATEGORY(lcApi, "vorla.api")
Q_LOGGING_CATEGORY(lcPortal, "vorla.portal")
Q_LOGGING_CATEGORY(lcSession, "vorla.session")
Q_LOGGING_CATEGORY(lcWifi, "vorla.wifi")
Q_LOGGING_CATEGORY(lcSettings, "vorla.settings")
Q_LOGGING_CATEGORY(lcDesktop, "vorla.desktop")
Q_LOGGING_CATEGORY(lcTheme, "vorla.theme")

namespace {

QMutex logFileMutex;
QFile* logFile = nullptr;
QtMessageHandler nextHandler = nullptr;

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

void writeToLogFile(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    {
        const QMutexLocker lock(&logFileMutex);
        if (logFile) {
            logFile->write(qFormatLogMessage(type, context, message).toUtf8() + '\n');
            logFile->flush();
        }
    }
    if (nextHandler)
        nextHandler(type, context, message);
}

} // namespace

QString logToFileFromEnvironment() {
    const QString path = qEnvironmentVariable("VORLA_WIFI_LOG");
    {
        const QMutexLocker lock(&logFileMutex);
        if (path.isEmpty() || (logFile && logFile->fileName() == path))
            return logFile ? logFile->fileName() : QString();
    }
    // The log names the zone's networks and what failed for this user: a file the program
    // creates is the user's alone, and one that an earlier run left open to others is
    // closed to them (only a plain file: the name may be a terminal or a pipe).
    auto* file = new QFile(path); // lives as long as the program: messages come until its end
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text, kOwnerOnly)) {
        qCWarning(lcApp).noquote() << "Log.logToFile error: " + file->errorString();
        delete file;
        return QString();
    }
#ifndef Q_OS_WIN
    if (QFileInfo(path).isFile() &&
        (file->permissions() & ~(kOwnerOnly | QFile::ReadUser | QFile::WriteUser)) != 0)
        file->setPermissions(kOwnerOnly);
#endif
    QFile* previous = nullptr;
    {
        const QMutexLocker lock(&logFileMutex);
        previous = logFile;
        logFile = file;
    }
    delete previous;
    if (!previous)
        nextHandler = qInstallMessageHandler(writeToLogFile);
    return path;
}
