#include "core/theme/system_accessibility.h"

#include "core/theme/system_color_scheme.h"
#include "core/theme/windows_accessibility.h"

#include <QCoreApplication>
#include <QEvent>
#include <QJSEngine>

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
const char* const kContrast = "contrast";
const char* const kGnomeInterface = "org.gnome.desktop.interface";
const char* const kTextScaling = "text-scaling-factor";
const char* const kAnimations = "enable-animations";

QColor fromRgb(std::uint32_t rgb) {
    return QColor::fromRgb(QRgb(0xFF000000u | rgb));
}

QVariant unwrapped(const QVariant& value) {
    QVariant inner = value;
#ifdef VORLA_HAS_DBUS
    // Portals wrap the value in one variant or two.
    while (inner.canConvert<QDBusVariant>())
        inner = qvariant_cast<QDBusVariant>(inner).variant();
#endif
    return inner;
}
} // namespace

ContrastPalette ContrastPalette::white() {
    return {fromRgb(0xFFFFFF), fromRgb(0x000000), fromRgb(0x37006E), fromRgb(0xFFFFFF),
            fromRgb(0xFFFFFF), fromRgb(0x000000), fromRgb(0x600000), fromRgb(0x00009F)};
}

ContrastPalette ContrastPalette::black() {
    return {fromRgb(0x000000), fromRgb(0xFFFFFF), fromRgb(0x1AEBFF), fromRgb(0x000000),
            fromRgb(0x000000), fromRgb(0xFFFFFF), fromRgb(0x3FF23F), fromRgb(0xFFFF00)};
}

#ifdef VORLA_HAS_DBUS
// Receives the portal's change announcements (a D-Bus signal needs a slot to land in).
class AccessibilityPortalListener : public QObject {
    Q_OBJECT

public:
    explicit AccessibilityPortalListener(SystemAccessibility* settings)
        : QObject(settings), _settings(settings) {}

public slots:
    void settingChanged(const QDBusMessage& message) {
        const QList<QVariant> arguments = message.arguments();
        if (arguments.size() >= 3)
            _settings->_portalValue(arguments.at(0).toString(), arguments.at(1).toString(),
                                    arguments.at(2));
    }

private:
    SystemAccessibility* _settings;
};
#endif

SystemAccessibility* SystemAccessibility::instance() {
    static SystemAccessibility* settings = new SystemAccessibility();
    return settings;
}

SystemAccessibility* SystemAccessibility::create(QQmlEngine*, QJSEngine*) {
    SystemAccessibility* settings = instance();
    QJSEngine::setObjectOwnership(settings, QJSEngine::CppOwnership);
    return settings;
}

SystemAccessibility::SystemAccessibility() : QObject(QCoreApplication::instance()) {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    // The contrast colours elsewhere follow the light or dark mode.
    connect(SystemColorScheme::instance(), &SystemColorScheme::darkChanged, this,
            &SystemAccessibility::_update);
#ifdef Q_OS_WIN
    _poll.setInterval(2000);
    connect(&_poll, &QTimer::timeout, this, &SystemAccessibility::_update);
    _poll.start();
#endif
    _update();
    _watchPortal();
}

qreal SystemAccessibility::scaleFromPercent(std::optional<int> percent) {
    if (!percent || *percent < 100 || *percent > 225)
        return 1.0;
    return *percent / 100.0;
}

qreal SystemAccessibility::scaleFromFactor(std::optional<double> factor) {
    if (!factor || !(*factor >= 1.0 && *factor <= 3.0))
        return 1.0;
    return *factor;
}

bool SystemAccessibility::highContrastFromPortal(std::optional<uint> contrast) {
    return contrast == 1u;
}

void SystemAccessibility::setHighContrastOverride(std::optional<ContrastPalette> palette) {
    _contrastOverride = palette;
    _update();
}

void SystemAccessibility::setTextScaleOverride(std::optional<qreal> scale) {
    _scaleOverride = scale;
    _update();
}

void SystemAccessibility::setReducedMotionOverride(std::optional<bool> reduced) {
    _motionOverride = reduced;
    _update();
}

void SystemAccessibility::_watchPortal() {
#if defined(VORLA_HAS_DBUS) && !defined(Q_OS_WIN)
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.connect(QLatin1String(kPortalService), QLatin1String(kPortalPath),
                QLatin1String(kPortalSettings), QStringLiteral("SettingChanged"),
                new AccessibilityPortalListener(this), SLOT(settingChanged(QDBusMessage)));
    const std::pair<const char*, const char*> wanted[] = {
        {kAppearance, kContrast}, {kGnomeInterface, kTextScaling}, {kGnomeInterface, kAnimations}};
    for (const auto& [group, key] : wanted) {
        QDBusMessage read = QDBusMessage::createMethodCall(
            QLatin1String(kPortalService), QLatin1String(kPortalPath),
            QLatin1String(kPortalSettings), QStringLiteral("Read"));
        read << QLatin1String(group) << QLatin1String(key);
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, portalTimeoutMs), this);
        const QString groupName = QLatin1String(group);
        const QString keyName = QLatin1String(key);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, groupName, keyName](QDBusPendingCallWatcher* call) {
                    const QDBusPendingReply<QDBusVariant> reply = *call;
                    // A portal without the setting answers an error: the default stays.
                    if (reply.isError())
                        qCWarning(lcTheme).noquote()
                            << "SystemAccessibility.portal error: " + keyName + ": " +
                                   reply.error().message();
                    else
                        _portalValue(groupName, keyName, reply.value().variant());
                    call->deleteLater();
                });
    }
#endif
}

void SystemAccessibility::_portalValue(const QString& group, const QString& key,
                                       const QVariant& value) {
    const QVariant inner = unwrapped(value);
    bool ok = false;
    if (group == QLatin1String(kAppearance) && key == QLatin1String(kContrast)) {
        const uint contrast = inner.toUInt(&ok);
        _portalContrast = highContrastFromPortal(ok ? std::optional<uint>(contrast) : std::nullopt);
    } else if (group == QLatin1String(kGnomeInterface) && key == QLatin1String(kTextScaling)) {
        const double factor = inner.toDouble(&ok);
        _portalScale = scaleFromFactor(ok ? std::optional<double>(factor) : std::nullopt);
    } else if (group == QLatin1String(kGnomeInterface) && key == QLatin1String(kAnimations)) {
        if (inner.metaType().id() == QMetaType::Bool)
            _portalAnimations = inner.toBool();
    } else {
        return;
    }
    _update();
}

bool SystemAccessibility::eventFilter(QObject* watched, QEvent* event) {
    // Windows changes the application's palette with its system colours.
    if (watched == QCoreApplication::instance() &&
        event->type() == QEvent::ApplicationPaletteChange)
        _update();
    return QObject::eventFilter(watched, event);
}

void SystemAccessibility::_update() {
    bool contrast = false;
    ContrastPalette palette =
        SystemColorScheme::instance()->dark() ? ContrastPalette::black() : ContrastPalette::white();
    qreal scale = 1.0;
    bool reduced = false;
#ifdef Q_OS_WIN
    contrast = windows_accessibility::highContrastOn().value_or(false);
    if (contrast) {
        const windows_accessibility::ContrastColors colors = windows_accessibility::systemColors();
        palette = {fromRgb(colors.window),     fromRgb(colors.windowText),
                   fromRgb(colors.highlight),  fromRgb(colors.highlightText),
                   fromRgb(colors.buttonFace), fromRgb(colors.buttonText),
                   fromRgb(colors.grayText),   fromRgb(colors.hotlight)};
    }
    scale = scaleFromPercent(windows_accessibility::textScalePercent());
    reduced = !windows_accessibility::clientAreaAnimation().value_or(true);
#else
    contrast = _portalContrast.value_or(false);
    scale = _portalScale.value_or(1.0);
    reduced = !_portalAnimations.value_or(true);
#endif
    if (_contrastOverride) {
        contrast = true;
        palette = *_contrastOverride;
    }
    if (_scaleOverride)
        scale = *_scaleOverride;
    if (_motionOverride)
        reduced = *_motionOverride;

    if (palette != _palette) {
        _palette = palette;
        emit contrastPaletteChanged();
    }
    if (contrast != _highContrast) {
        _highContrast = contrast;
        emit highContrastChanged();
    }
    if (!qFuzzyCompare(scale, _textScale)) {
        _textScale = scale;
        emit textScaleChanged();
    }
    if (reduced != _reducedMotion) {
        _reducedMotion = reduced;
        emit reducedMotionChanged();
    }
}

#ifdef VORLA_HAS_DBUS
#include "system_accessibility.moc"
#endif
