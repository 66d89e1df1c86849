#include "core/theme/system_color_scheme.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSettings>

namespace {
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");
} // namespace

SystemColorScheme* SystemColorScheme::instance() {
    static SystemColorScheme* scheme = new SystemColorScheme();
    return scheme;
}

SystemColorScheme::SystemColorScheme() : SystemSettingsWatcher("SystemColorScheme") {
    _dark = _systemDark();
    watchPortal({{kAppearance, kColorScheme}});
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

void SystemColorScheme::portalValueChanged(const QString& group, const QString& key,
                                           const QVariant& value) {
    if (group != kAppearance || key != kColorScheme)
        return;
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    _portalDark = darkFromPortalColorScheme(ok ? std::optional<uint>(scheme) : std::nullopt);
    _update();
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
