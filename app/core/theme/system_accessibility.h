#pragma once

#include "core/theme/system_settings_watcher.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QJSEngine;
class QQmlEngine;

// The colours of a high-contrast theme: the system's own on Windows (GetSysColor), one of
// two fixed sets (white or black, after the light or dark mode) elsewhere.
struct ContrastPalette {
    Q_GADGET
    QML_VALUE_TYPE(contrastPalette)
    QML_UNCREATABLE("given by SystemAccessibility")
    Q_PROPERTY(QColor window MEMBER window)
    Q_PROPERTY(QColor windowText MEMBER windowText)
    Q_PROPERTY(QColor highlight MEMBER highlight)
    Q_PROPERTY(QColor highlightText MEMBER highlightText)
    Q_PROPERTY(QColor buttonFace MEMBER buttonFace)
    Q_PROPERTY(QColor buttonText MEMBER buttonText)
    Q_PROPERTY(QColor grayText MEMBER grayText)
    Q_PROPERTY(QColor hotlight MEMBER hotlight)

public:
    QColor window;
    QColor windowText;
    QColor highlight;
    QColor highlightText;
    QColor buttonFace;
    QColor buttonText;
    QColor grayText;
    QColor hotlight;

    // Windows' "High Contrast White" and "High Contrast Black".
    static ContrastPalette white();
    static ContrastPalette black();
    bool operator==(const ContrastPalette&) const = default;
};

// What the user asked of every program in the system's accessibility settings: a
// high-contrast theme, a larger text size, fewer animations. On Windows: SPI_GETHIGHCONTRAST
// and the system colours, the accessibility "Text size" (TextScaleFactor) and
// SPI_GETCLIENTAREAANIMATION. Elsewhere: the desktop portal's contrast setting and GNOME's
// text-scaling-factor and enable-animations where the portal gives them. Anything
// unreadable counts as the default (normal contrast, 100 %, animations on).
class SystemAccessibility : public SystemSettingsWatcher {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool highContrast READ highContrast NOTIFY highContrastChanged)
    Q_PROPERTY(ContrastPalette contrastPalette READ contrastPalette NOTIFY contrastPaletteChanged)
    Q_PROPERTY(qreal textScale READ textScale NOTIFY textScaleChanged)
    Q_PROPERTY(bool reducedMotion READ reducedMotion NOTIFY reducedMotionChanged)

public:
    static SystemAccessibility* instance();
    static SystemAccessibility* create(QQmlEngine*, QJSEngine*) { return forQml(instance()); }

    bool highContrast() const { return _highContrast; }
    ContrastPalette contrastPalette() const { return _palette; }
    qreal textScale() const { return _textScale; }
    bool reducedMotion() const { return _reducedMotion; }

    // Fix a setting (tests, screenshots); nullopt follows the system again.
    void setHighContrastOverride(std::optional<ContrastPalette> palette);
    void setTextScaleOverride(std::optional<qreal> scale);
    void setReducedMotionOverride(std::optional<bool> reduced);
    // Reads the system's settings again.
    void systemChanged() { _update(); }

    // The scale of a text size in percent: Windows allows 100 to 225; anything else is 100.
    static qreal scaleFromPercent(std::optional<int> percent);
    // GNOME's factor: 1.0 to 3.0 is honoured, anything else is 1.0.
    static qreal scaleFromFactor(std::optional<double> factor);
    // The portal's "contrast": 1 asks for high contrast.
    static bool highContrastFromPortal(std::optional<uint> contrast);

signals:
    void highContrastChanged();
    void contrastPaletteChanged();
    void textScaleChanged();
    void reducedMotionChanged();

protected:
    void systemSettingsChanged() override { _update(); }
    void portalValueChanged(const QString& group, const QString& key,
                            const QVariant& value) override;

private:
    SystemAccessibility();
    void _update();

    bool _highContrast = false;
    ContrastPalette _palette = ContrastPalette::white();
    qreal _textScale = 1.0;
    bool _reducedMotion = false;

    std::optional<ContrastPalette> _contrastOverride;
    std::optional<qreal> _scaleOverride;
    std::optional<bool> _motionOverride;
    // As the portal gave them.
    std::optional<bool> _portalContrast;
    std::optional<qreal> _portalScale;
    std::optional<bool> _portalAnimations;
};
