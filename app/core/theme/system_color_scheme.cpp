#include "core/theme/system_color_scheme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QJSEngine>
#include <QSettings>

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
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return isDarkPalette(QGuiApplication::palette());
#endif
}
