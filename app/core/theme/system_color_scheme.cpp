#include "core/theme/system_color_scheme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QJSEngine>
#include <QSettings>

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
const char* const kAppearance = "org.freedesktop.appearance";
const char* const kColorScheme = "color-scheme";
} // namespace

#ifdef VORLA_HAS_DBUS
// Receives the portal's change announcements (a D-Bus signal needs a slot to land in).
class PortalListener : public QObject {
    Q_OBJECT

public:
    explicit PortalListener(SystemColorScheme* scheme) : QObject(scheme), _scheme(scheme) {}

public slots:
    // The whole message: a slot typed (QString, QString, QDBusVariant) is not matched to
    // the signal's "ssv" by every Qt version.
    void settingChanged(const QDBusMessage& message) {
        const QList<QVariant> arguments = message.arguments();
        if (arguments.size() < 3)
            return;
        if (arguments.at(0).toString() == QLatin1String(kAppearance) &&
            arguments.at(1).toString() == QLatin1String(kColorScheme)) {
            _scheme->_portalAnnounced = true;
            _scheme->_setPortalScheme(arguments.at(2));
        }
    }

private:
    SystemColorScheme* _scheme;
};
#endif

SystemColorScheme* SystemColorScheme::instance() {
    static SystemColorScheme* scheme = new SystemColorScheme();
    return scheme;
}

SystemColorScheme* SystemColorScheme::create(QQmlEngine*, QJSEngine*) {
    SystemColorScheme* scheme = instance();
    QJSEngine::setObjectOwnership(scheme, QJSEngine::CppOwnership);
    return scheme;
}

SystemColorScheme::SystemColorScheme() : QObject(QCoreApplication::instance()) {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
#ifdef Q_OS_WIN
    _poll.setInterval(2000);
    connect(&_poll, &QTimer::timeout, this, &SystemColorScheme::_update);
    _poll.start();
#endif
    _dark = _systemDark();
    _watchPortal();
}

void SystemColorScheme::setOverride(std::optional<bool> dark) {
    _override = dark;
    _update();
}

bool SystemColorScheme::isDarkPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128;
}

bool SystemColorScheme::darkFromAppsUseLightTheme(std::optional<int> appsUseLightTheme) {
    return appsUseLightTheme && *appsUseLightTheme == 0;
}

std::optional<bool> SystemColorScheme::darkFromPortalColorScheme(std::optional<uint> colorScheme) {
    if (colorScheme == 1u)
        return true;
    if (colorScheme == 2u)
        return false;
    return std::nullopt;
}

void SystemColorScheme::_watchPortal() {
#if defined(VORLA_HAS_DBUS) && !defined(Q_OS_WIN)
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.connect(QLatin1String(kPortalService), QLatin1String(kPortalPath),
                QLatin1String(kPortalSettings), QStringLiteral("SettingChanged"),
                new PortalListener(this), SLOT(settingChanged(QDBusMessage)));
    QDBusMessage read =
        QDBusMessage::createMethodCall(QLatin1String(kPortalService), QLatin1String(kPortalPath),
                                       QLatin1String(kPortalSettings), QStringLiteral("Read"));
    read << QLatin1String(kAppearance) << QLatin1String(kColorScheme);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, portalTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                const QDBusPendingReply<QDBusVariant> reply = *call;
                // A change announced meanwhile is newer than this answer.
                if (reply.isError())
                    qCWarning(lcTheme).noquote()
                        << "SystemColorScheme.portal error: " + reply.error().message();
                else if (!_portalAnnounced)
                    _setPortalScheme(reply.value().variant());
                call->deleteLater();
            });
#endif
}

void SystemColorScheme::_setPortalScheme(const QVariant& value) {
    QVariant inner = value;
#ifdef VORLA_HAS_DBUS
    // Older portals wrap the value in one more variant.
    while (inner.canConvert<QDBusVariant>())
        inner = qvariant_cast<QDBusVariant>(inner).variant();
#endif
    bool ok = false;
    const uint scheme = inner.toUInt(&ok);
    _portalDark = darkFromPortalColorScheme(ok ? std::optional<uint>(scheme) : std::nullopt);
    _update();
}

bool SystemColorScheme::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance() &&
        event->type() == QEvent::ApplicationPaletteChange)
        _update();
    return QObject::eventFilter(watched, event);
}

void SystemColorScheme::_update() {
    const bool dark = _override ? *_override : _systemDark();
    if (dark == _dark)
        return;
    _dark = dark;
    emit darkChanged();
}

bool SystemColorScheme::_systemDark() const {
#ifdef Q_OS_WIN
    const QSettings personalize(
        QStringLiteral(
            "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QSettings::NativeFormat);
    const QVariant value = personalize.value(QStringLiteral("AppsUseLightTheme"));
    bool ok = false;
    const int number = value.toInt(&ok);
    return darkFromAppsUseLightTheme(value.isValid() && ok ? std::optional<int>(number)
                                                           : std::nullopt);
#else
    if (_portalDark)
        return *_portalDark;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return isDarkPalette(QGuiApplication::palette());
#endif
}

#ifdef VORLA_HAS_DBUS
#include "system_color_scheme.moc"
#endif
