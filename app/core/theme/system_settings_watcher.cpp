#include "core/theme/system_settings_watcher.h"

#include <QCoreApplication>
#include <QEvent>

#ifdef VORLA_HAS_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#endif

#include "core/utils/log.h"

namespace {
const char* const kPortalService = "org.freedesktop.portal.Desktop";
const char* const kPortalPath = "/org/freedesktop/portal/desktop";
const char* const kPortalSettings = "org.freedesktop.portal.Settings";
// How long the portal is waited for at start.
constexpr int kPortalTimeoutMs = 2000;

QString keyName(const QString& group, const QString& key) {
    return group + QLatin1Char('/') + key;
}
} // namespace

#ifdef VORLA_HAS_DBUS
// Receives the portal's change announcements (a D-Bus signal needs a slot to land in).
class PortalListener : public QObject {
    Q_OBJECT

public:
    explicit PortalListener(SystemSettingsWatcher* watcher) : QObject(watcher), _watcher(watcher) {}

public slots:
    // The whole message: a slot typed (QString, QString, QDBusVariant) is not matched to
    // the signal's "ssv" by every Qt version.
    void settingChanged(const QDBusMessage& message) {
        const QList<QVariant> arguments = message.arguments();
        if (arguments.size() >= 3)
            _watcher->_portalValue(arguments.at(0).toString(), arguments.at(1).toString(),
                                   arguments.at(2), true);
    }

private:
    SystemSettingsWatcher* _watcher;
};
#endif

SystemSettingsWatcher::SystemSettingsWatcher(const char* className)
    : QObject(QCoreApplication::instance()), _className(className) {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
#ifdef Q_OS_WIN
    _poll.setInterval(2000);
    connect(&_poll, &QTimer::timeout, this, [this] { systemSettingsChanged(); });
    _poll.start();
#endif
}

void SystemSettingsWatcher::watchPortal(const QList<std::pair<QString, QString>>& keys) {
    _portalKeys = keys;
#if defined(VORLA_HAS_DBUS) && !defined(Q_OS_WIN)
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.connect(QLatin1String(kPortalService), QLatin1String(kPortalPath),
                QLatin1String(kPortalSettings), QStringLiteral("SettingChanged"),
                new PortalListener(this), SLOT(settingChanged(QDBusMessage)));
    for (const auto& wanted : keys) {
        // Named copies: a lambda cannot capture a structured binding in C++20 as clang has it.
        const QString group = wanted.first;
        const QString key = wanted.second;
        QDBusMessage read = QDBusMessage::createMethodCall(
            QLatin1String(kPortalService), QLatin1String(kPortalPath),
            QLatin1String(kPortalSettings), QStringLiteral("Read"));
        read << group << key;
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, kPortalTimeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, group, key](QDBusPendingCallWatcher* call) {
                    const QDBusPendingReply<QDBusVariant> reply = *call;
                    // A portal without the setting answers an error: the default stays.
                    if (reply.isError())
                        qCWarning(lcTheme).noquote() << QLatin1String(_className) +
                                                            ".portal error: " + key + ": " +
                                                            reply.error().message();
                    else
                        _portalValue(group, key, reply.value().variant(), false);
                    call->deleteLater();
                });
    }
#endif
}

void SystemSettingsWatcher::_portalValue(const QString& group, const QString& key,
                                         const QVariant& value, bool announced) {
    if (!_portalKeys.contains(std::pair(group, key)))
        return;
    // A change announced meanwhile is newer than the answer to the first reading.
    if (announced)
        _announced.insert(keyName(group, key));
    else if (_announced.contains(keyName(group, key)))
        return;
    QVariant inner = value;
#ifdef VORLA_HAS_DBUS
    // Portals wrap the value in one variant or two.
    while (inner.canConvert<QDBusVariant>())
        inner = qvariant_cast<QDBusVariant>(inner).variant();
#endif
    portalValueChanged(group, key, inner);
}

bool SystemSettingsWatcher::eventFilter(QObject* watched, QEvent* event) {
    // The desktop's palette, and on Windows its system colours, come as a palette change.
    if (watched == QCoreApplication::instance() &&
        event->type() == QEvent::ApplicationPaletteChange)
        systemSettingsChanged();
    return QObject::eventFilter(watched, event);
}

#ifdef VORLA_HAS_DBUS
#include "system_settings_watcher.moc"
#endif
