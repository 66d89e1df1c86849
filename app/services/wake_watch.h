#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

#include <memory>

#ifndef Q_OS_WIN
#include <QDBusConnection>
#endif

// Tells when the computer is back from sleep or its network changed, so that the session is
// read at once instead of at the next tick: Windows' WM_POWERBROADCAST with
// PBT_APMRESUMEAUTOMATIC (through a native event filter on the application), logind's
// PrepareForSleep(false) on the system bus elsewhere, and Qt's network information on both.
class WakeWatch : public QObject {
    Q_OBJECT
public:
    enum class Cause { Resume, NetworkChange };
    Q_ENUM(Cause)

    explicit WakeWatch(QObject* parent = nullptr);
    ~WakeWatch() override;

    // Follows every source this system has.
    void watchSystem();
#ifdef Q_OS_WIN
    // The power messages of the application's windows and thread.
    void watchPowerMessages();
#else
    // logind on that bus (the system bus in the program; a private one in tests). False
    // when the bus cannot be reached.
    bool watchLogind(QDBusConnection bus);
#endif
    // The network's reachability and medium as Qt's network information reports them; false
    // when this system has no backend for it.
    bool watchNetwork();

    // Network changes come in bursts (the link, then its address): one signal for a burst.
    std::chrono::milliseconds networkSettle{std::chrono::milliseconds(500)};

signals:
    void woke(WakeWatch::Cause cause);

private slots:
    void _onPrepareForSleep(bool sleeping);

private:
    void _networkChanged();

    class PowerFilter;

    QTimer _networkBurst;
    std::unique_ptr<PowerFilter> _powerFilter;
};
