#include "services/wake_watch.h"

#include "core/utils/log.h"

#include <QCoreApplication>
#ifndef Q_OS_WIN
#include <QDBusError>
#endif
#include <QNetworkInformation>

#ifdef Q_OS_WIN
#include <QAbstractNativeEventFilter>

#include <windows.h>

// Sees every message of the application's windows and thread queue, and lets each pass.
class WakeWatch::PowerFilter : public QAbstractNativeEventFilter {
public:
    explicit PowerFilter(WakeWatch* watch) : _watch(watch) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~PowerFilter() override {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "windows_generic_MSG" || !message)
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        // Sent after every resume, whether or not a user is at the computer. Told from the
        // event loop, not from inside the window procedure: what follows may wait on it.
        if (msg->message == WM_POWERBROADCAST && msg->wParam == PBT_APMRESUMEAUTOMATIC)
            QMetaObject::invokeMethod(
                _watch, [watch = _watch] { emit watch->woke(Cause::Resume); },
                Qt::QueuedConnection);
        return false;
    }

private:
    WakeWatch* _watch;
};
#else
class WakeWatch::PowerFilter {};
#endif

WakeWatch::WakeWatch(QObject* parent) : QObject(parent) {
    _networkBurst.setSingleShot(true);
    connect(&_networkBurst, &QTimer::timeout, this, [this] { emit woke(Cause::NetworkChange); });
}

WakeWatch::~WakeWatch() = default;

void WakeWatch::watchSystem() {
#ifdef Q_OS_WIN
    watchPowerMessages();
#else
    watchLogind(QDBusConnection::systemBus());
#endif
    watchNetwork();
}

void WakeWatch::_onPrepareForSleep(bool sleeping) {
    if (!sleeping)
        emit woke(Cause::Resume);
}

#ifdef Q_OS_WIN

void WakeWatch::watchPowerMessages() {
    if (!_powerFilter && QCoreApplication::instance())
        _powerFilter = std::make_unique<PowerFilter>(this);
}

#else
bool WakeWatch::watchLogind(QDBusConnection bus) {
    // The signal is taken from logind's name only, whoever else sends one by that name.
    const bool connected =
        bus.isConnected() &&
        bus.connect(QStringLiteral("org.freedesktop.login1"),
                    QStringLiteral("/org/freedesktop/login1"),
                    QStringLiteral("org.freedesktop.login1.Manager"),
                    QStringLiteral("PrepareForSleep"), this, SLOT(_onPrepareForSleep(bool)));
    if (!connected)
        qCDebug(lcDesktop).noquote()
            << "WakeWatch.watchLogind: not followed, the bus says" << bus.lastError().message();
    return connected;
}

#endif

bool WakeWatch::watchNetwork() {
    const bool loaded = QNetworkInformation::loadDefaultBackend();
    QNetworkInformation* information = QNetworkInformation::instance();
    if (!loaded || !information) {
        qCDebug(lcDesktop)
            << "WakeWatch.watchNetwork: not followed, no network information backend";
        return false;
    }
    connect(information, &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                // Off the network there is nothing to read; the way back on is a change too.
                if (reachability != QNetworkInformation::Reachability::Disconnected)
                    _networkChanged();
            });
    connect(information, &QNetworkInformation::transportMediumChanged, this,
            &WakeWatch::_networkChanged);
    return true;
}

void WakeWatch::_networkChanged() {
    _networkBurst.start(networkSettle);
}
