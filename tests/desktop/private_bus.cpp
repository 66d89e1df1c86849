/*
 * Runs dbus-daemon and Python mock services as child processes and reaches them through one named
 * Qt D-Bus connection. start() has to succeed first, because it sets the address and connection
 * name that startMock() and connection() rely on. A step that fails returns false and writes its
 * reason through why, which must not be null.
 */
#include "private_bus.h"

#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

namespace {
// Asks the process to end, then kills it after 5 s, so one stubborn child can hold up the
// destructor for about 10 s.
void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}
} // namespace

PrivateBus::~PrivateBus() {
    if (!_name.isEmpty())
        QDBusConnection::disconnectFromBus(_name);
    // The mocks are clients of the bus, so they stop before the daemon that carries it.
    for (auto& mock : _mocks)
        stop(*mock);
    stop(_daemon);
}

bool PrivateBus::start(QString* why) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty() || !_dir.isValid()) {
        *why = QStringLiteral("dbus-daemon is not installed (scripts/setup installs it)");
        return false;
    }
    // A socket in a folder of its own: nothing outside this test can reach the bus.
    _daemon.start(program, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                            QStringLiteral("--print-address"),
                            QStringLiteral("--address=unix:dir=") + _dir.path()});
    if (!_daemon.waitForStarted(10000)) {
        *why = QStringLiteral("dbus-daemon does not start: ") + _daemon.errorString();
        return false;
    }
    // The address is one printed line, awaited for at most 20 s; if none came, readLine() gives an
    // empty string and the start fails below.
    QDeadlineTimer deadline(20000);
    while (!_daemon.canReadLine() && !deadline.hasExpired())
        _daemon.waitForReadyRead(200);
    _address = QString::fromUtf8(_daemon.readLine()).trimmed();
    if (_address.isEmpty()) {
        *why = QStringLiteral("dbus-daemon printed no address");
        return false;
    }
    // Qt looks connections up by name, so each bus in the process needs its own: the first gets
    // vorla-test-bus-1, the second vorla-test-bus-2.
    static int buses = 0;
    _name = QStringLiteral("vorla-test-bus-%1").arg(++buses);
    if (!connection().isConnected()) {
        *why = QStringLiteral("cannot connect to the private bus: ") +
               connection().lastError().message();
        return false;
    }
    return true;
}

bool PrivateBus::startNotificationDaemon(QString* why) {
    return startMock({QStringLiteral("--template"), QStringLiteral("notification_daemon")},
                     QStringLiteral("org.freedesktop.Notifications"), why);
}

bool PrivateBus::startMock(const QStringList& arguments, const QString& service, QString* why) {
    // Debian's python3-dbusmock belongs to the system's interpreter, whatever else is on PATH.
    QString python = QStringLiteral("/usr/bin/python3");
    if (!QFile::exists(python))
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        *why = QStringLiteral("python3 is not installed");
        return false;
    }
    // The list owns the process before it starts, so the destructor also stops a mock whose start
    // failed or timed out.
    auto& mock = *_mocks.emplace_back(std::make_unique<QProcess>());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the mock at this bus instead of the desktop session's.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), _address);
    mock.setProcessEnvironment(environment);
    // Python reports errors on stderr; merging lets readAll() below include them in the reason.
    mock.setProcessChannelMode(QProcess::MergedChannels);
    mock.start(python, QStringList{QStringLiteral("-m"), QStringLiteral("dbusmock")} + arguments);
    if (!mock.waitForStarted(10000)) {
        *why = QStringLiteral("python3 does not start");
        return false;
    }
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (connection().interface()->isServiceRegistered(service))
            return true;
        if (mock.state() == QProcess::NotRunning) {
            *why = QStringLiteral("python3-dbusmock is not usable (scripts/setup installs it): ") +
                   QString::fromUtf8(mock.readAll()).trimmed();
            return false;
        }
        // Serves as the pause between polls, and ends early if the mock exits.
        mock.waitForFinished(100);
    }
    *why = service + QStringLiteral(" did not appear on the bus");
    return false;
}

// Once the name is connected, connectToBus() returns that same connection, so repeated calls share
// it.
QDBusConnection PrivateBus::connection() const {
    return QDBusConnection::connectToBus(_address, _name);
}
