#pragma once

// NetworkManagerMock: NetworkManager as python3-dbusmock's "networkmanager" template
// emulates it, on a private bus of its own (never the computer's system bus): no real
// NetworkManager, no radio. One bus per test program; a fresh mock per start().

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

class NetworkManagerMock {
public:
    static inline const QString kMain = QStringLiteral("/org/freedesktop");
    static inline const QString kManager = QStringLiteral("/org/freedesktop/NetworkManager");
    static inline const QString kWireless =
        QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless");
    static inline const QString kDevice = QStringLiteral("org.freedesktop.NetworkManager.Device");

    NetworkManagerMock();
    ~NetworkManagerMock();

    // Starts the private bus; false, with the reason, where that or dbusmock is missing.
    bool startBus(QString* why);
    // Starts a fresh NetworkManager mock on the bus (one at a time).
    bool start(QString* why = nullptr);
    // Ends the mock; its name leaves the bus.
    void stop();

    QString address() const { return _address; }
    QDBusConnection bus() const;

    // The template's helpers (on the main mock object).
    QString addWifiDevice(const QString& name = QStringLiteral("wlan0"), int state = 30);
    QString addEthernetDevice(const QString& name = QStringLiteral("eth0"));
    QString addAccessPoint(const QString& device, const QString& name, const QString& ssid,
                           int strength = 70, bool secured = false);
    QString addWifiConnection(const QString& device, const QString& name, const QString& ssid);
    void setProperty(const QString& path, const QString& interface, const QString& name,
                     const QVariant& value);
    // The access point the device is on (the template leaves the property out).
    void setActiveAccessPoint(const QString& device, const QString& accessPoint);

    // dbusmock's own interface on any object.
    void addProperty(const QString& path, const QString& interface, const QString& name,
                     const QVariant& value);
    void addMethod(const QString& path, const QString& interface, const QString& name,
                   const QString& in, const QString& out, const QString& code);
    // The arguments of every call of a method of the object, in order.
    QList<QVariantList> calls(const QString& path, const QString& method);
    // How many lines of the mock's own log (every call it received, property reads
    // included) hold the text.
    int logCount(const QString& text) const;

private:
    QDBusMessage _mock(const QString& path, const QString& method, const QVariantList& arguments);
    bool _nameOwned() const;

    QTemporaryDir _dir;
    std::unique_ptr<QProcess> _daemon;
    std::unique_ptr<QProcess> _mockProcess;
    QString _python;
    QString _address;
    QString _logPath;
    int _starts = 0;
};
