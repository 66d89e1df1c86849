#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// A D-Bus session bus of the test's own (dbus-daemon on a socket in a temporary folder)
// and, on it, python-dbusmock services (its notification daemon, or any named object).
// Either may be missing on a machine: start() then says why, and the test skips.
class PrivateBus {
public:
    ~PrivateBus();

    bool start(QString* why);
    // Starts the mock notification daemon on the bus.
    bool startNotificationDaemon(QString* why);
    // Starts one dbusmock process with these arguments; true once service is on the bus.
    bool startMock(const QStringList& arguments, const QString& service, QString* why);

    QString address() const { return _address; }
    QDBusConnection connection() const;

private:
    QTemporaryDir _dir;
    QProcess _daemon;
    std::vector<std::unique_ptr<QProcess>> _mocks;
    QString _address;
    QString _name;
};
