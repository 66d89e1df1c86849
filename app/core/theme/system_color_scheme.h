#pragma once

#include "core/theme/system_settings_watcher.h"

#include <QPalette>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QJSEngine;
class QQmlEngine;

// Whether the system asks applications for their dark look. On Windows that is the
// "AppsUseLightTheme" value of the user's personalisation settings. Elsewhere it is the
// desktop portal's colour-scheme setting where a portal answers, else the desktop's palette
// (a dark window colour means dark). Anything unreadable counts as light.
class SystemColorScheme : public SystemSettingsWatcher {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)

public:
    static SystemColorScheme* instance();
    static SystemColorScheme* create(QQmlEngine*, QJSEngine*) { return forQml(instance()); }

    bool dark() const { return _dark; }
    // Fixes the mode (tests, screenshots); nullopt follows the system again.
    void setOverride(std::optional<bool> dark);
    // Reads the system's mode again (Windows announces its changes to the main window).
    void systemChanged() { _update(); }

    static bool isDarkPalette(const QPalette& palette);
    // The Windows setting: 0 means dark; absent or unreadable means light.
    static bool darkFromAppsUseLightTheme(std::optional<int> appsUseLightTheme);
    // The portal's "color-scheme": 1 prefers dark, 2 prefers light, anything else leaves
    // the choice to the palette (absent).
    static std::optional<bool> darkFromPortalColorScheme(std::optional<uint> colorScheme);

signals:
    void darkChanged();

protected:
    void systemSettingsChanged() override { _update(); }
    void portalValueChanged(const QString& group, const QString& key,
                            const QVariant& value) override;

private:
    SystemColorScheme();
    void _update();
    bool _systemDark() const;

    bool _dark = false;
    std::optional<bool> _override;
    std::optional<bool> _portalDark;
};
