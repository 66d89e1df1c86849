#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A D-Bus session bus of the test's own (dbus-daemon on a socket in a temporary folder)
// and, on it, python-dbusmock's notification daemon. Either may be missing on a machine:
// start() then says why, and the test skips.
class PrivateBus {
public:
    ~PrivateBus();

    bool start(QString* why);
    // Starts the mock notification daemon on the bus.
    bool startNotificationDaemon(QString* why);

    QString address() const { return _address; }
    QDBusConnection connection() const;

private:
    QTemporaryDir _dir;
    QProcess _daemon;
    QProcess _mock;
    QString _address;
    QString _name;
};
