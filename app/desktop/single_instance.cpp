#include "desktop/single_instance.h"

#include "core/utils/log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
const QByteArray kRaise = QByteArrayLiteral("raise\n");
}

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), _name(std::move(name)) {
    // Only the same user may connect (on Windows the pipe's access list says so).
    _server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&_server, &QLocalServer::newConnection, this, &SingleInstance::_accept);
}

SingleInstance::~SingleInstance() {
    _server.close();
}

QString SingleInstance::defaultName() {
#ifdef Q_OS_UNIX
    // The runtime folder belongs to the user alone (mode 0700): no other user can take
    // or reach the name there.
    const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(QStringLiteral("vorla_wifi.instance"));
    return QStringLiteral("vorla_wifi-%1.instance").arg(::getuid());
#else
    // Pipe names are shared by every session of the machine: the user's name (hashed, so
    // that any characters do) keeps one user's instance apart from another's.
    QString user = QString::fromLocal8Bit(qgetenv("USERDOMAIN")) + QLatin1Char('\\') +
                   QString::fromLocal8Bit(qgetenv("USERNAME"));
    const QByteArray hash = QCryptographicHash::hash(user.toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("vorla_wifi-%1").arg(QString::fromLatin1(hash.toHex().left(16)));
#endif
}

SingleInstance::Outcome SingleInstance::claim() {
    // Ask first: listening with access options replaces a socket file in place, so it
    // would not notice a running instance.
    if (_signalRunning())
        return Outcome::AlreadyRunning;
    // Nobody answers on the name: a run that ended without closing it may have left it.
    QLocalServer::removeServer(_name);
    if (_server.listen(_name))
        return Outcome::First;
    qCDebug(lcVorla).noquote() << "SingleInstance.claim error: " + _server.errorString();
    // Better a second window than none at all.
    return Outcome::First;
}

bool SingleInstance::_signalRunning() {
    QLocalSocket socket;
    socket.connectToServer(_name);
    if (!socket.waitForConnected(connectTimeoutMs))
        return false;
    // Someone listens: that is the running instance, whether or not the request gets
    // through (a Windows pipe may report the write late).
    socket.write(kRaise);
    socket.flush();
    socket.waitForBytesWritten(connectTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(connectTimeoutMs);
    return true;
}

void SingleInstance::_accept() {
    while (QLocalSocket* socket = _server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine()) {
                if (socket->readLine() == kRaise)
                    emit raiseRequested();
            }
            // Nothing but one short line is ever expected.
            if (socket->bytesAvailable() > 64)
                socket->abort();
        });
    }
}
