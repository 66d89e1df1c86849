#include "desktop/single_instance.h"

#include "core/utils/log.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>

#ifdef Q_OS_WIN
#include <windows.h>

#include <sddl.h>

#include <memory>
#include <vector>
#else
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
const QByteArray kRaise = QByteArrayLiteral("raise\n");
const QString kSocketFile = QStringLiteral("vorla_wifi.instance");

#ifdef Q_OS_WIN
// The user of a process's token, as a copy of its SID.
std::vector<BYTE> tokenUser(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    const bool ok =
        size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size) != 0;
    CloseHandle(token);
    if (!ok)
        return {};
    const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    std::vector<BYTE> copy(GetLengthSid(sid));
    if (!CopySid(DWORD(copy.size()), copy.data(), sid))
        return {};
    return copy;
}

const std::vector<BYTE>& ownUser() {
    static const std::vector<BYTE> user = tokenUser(GetCurrentProcess());
    return user;
}
#else
// A folder only the user can enter: a real folder (not a link), the user's own, closed to
// everyone else. With ours (the program's own folder), a missing one is made so, and one
// that others may enter is closed to them.
bool isPrivateFolder(const QString& path, bool ours) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0) {
        if (!ours || ::mkdir(name.constData(), 0700) != 0 || ::lstat(name.constData(), &info) != 0)
            return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    if ((info.st_mode & 077) == 0)
        return true;
    return ours && ::chmod(name.constData(), 0700) == 0;
}
#endif

// Whether the process at the other end of a connected socket runs as this user: a name
// another user took first (a squat) must not pass for the running instance.
bool peerIsThisUser(QLocalSocket& socket) {
#ifdef Q_OS_WIN
    const auto pipe = reinterpret_cast<HANDLE>(socket.socketDescriptor());
    ULONG pid = 0;
    if (!GetNamedPipeServerProcessId(pipe, &pid))
        return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return false;
    const std::vector<BYTE> peer = tokenUser(process);
    CloseHandle(process);
    const std::vector<BYTE>& own = ownUser();
    return !peer.empty() && !own.empty() && EqualSid(PSID(peer.data()), PSID(own.data()));
#elif defined(SO_PEERCRED)
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials,
                     &size) != 0)
        return false;
    return credentials.uid == ::geteuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    return ::getpeereid(int(socket.socketDescriptor()), &uid, &gid) == 0 && uid == ::geteuid();
#endif
}
} // namespace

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
#ifdef Q_OS_WIN
    // Pipe names are shared by every session of the machine: the user's SID keeps one
    // user's instance apart from another's (and the server's owner is checked, since any
    // user may create a pipe of any name).
    const std::vector<BYTE>& user = ownUser();
    LPWSTR text = nullptr;
    if (user.empty() || !ConvertSidToStringSidW(PSID(user.data()), &text))
        return QString();
    const QString sid = QString::fromWCharArray(text);
    LocalFree(text);
    return QStringLiteral("vorla_wifi-") + sid;
#else
    // The runtime folder when it is the user's alone (mode 0700), as it should be; otherwise
    // a folder of the user's own in the temporary folder, which no other user may have made
    // first. A shared folder would let anyone's socket pass for the running instance.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime, false))
        return QDir(runtime).filePath(kSocketFile);
    const QString own =
        QDir(QDir::tempPath()).filePath(QStringLiteral("vorla_wifi-%1").arg(::geteuid()));
    if (isPrivateFolder(own, true))
        return QDir(own).filePath(kSocketFile);
    return QString();
#endif
}

SingleInstance::Outcome SingleInstance::claim() {
    if (_name.isEmpty()) {
        qCWarning(lcDesktop).noquote()
            << "SingleInstance.claim error: no place of the user's own for the instance socket";
        return Outcome::First;
    }
    // Ask first: listening with access options replaces a socket file in place, so it
    // would not notice a running instance.
    if (_signalRunning())
        return Outcome::AlreadyRunning;
    // Nobody of ours answers on the name: a run that ended without closing it may have left it.
    QLocalServer::removeServer(_name);
    if (_server.listen(_name))
        return Outcome::First;
    qCWarning(lcDesktop).noquote() << "SingleInstance.claim error: " + _server.errorString();
    // Better a second window than none at all.
    return Outcome::First;
}

bool SingleInstance::_signalRunning() {
    QLocalSocket socket;
    socket.connectToServer(_name);
    if (!socket.waitForConnected(connectTimeoutMs))
        return false;
    if (!peerIsThisUser(socket)) {
        qCWarning(lcDesktop).noquote()
            << "SingleInstance.claim error: the socket's listener is another user's; ignored";
        socket.abort();
        return false;
    }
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
