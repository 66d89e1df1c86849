#include "core/theme/system_accessibility.h"

#include "core/theme/system_color_scheme.h"
#include "core/theme/windows_accessibility.h"

namespace {
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kContrast = QStringLiteral("contrast");
const QString kGnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString kTextScaling = QStringLiteral("text-scaling-factor");
const QString kAnimations = QStringLiteral("enable-animations");

QColor fromRgb(std::uint32_t rgb) {
    return QColor::fromRgb(QRgb(0xFF000000u | rgb));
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

SystemAccessibility* SystemAccessibility::instance() {
    static SystemAccessibility* settings = new SystemAccessibility();
    return settings;
}

SystemAccessibility::SystemAccessibility() : SystemSettingsWatcher("SystemAccessibility") {
    // The contrast colours elsewhere follow the light or dark mode.
    connect(SystemColorScheme::instance(), &SystemColorScheme::darkChanged, this,
            &SystemAccessibility::_update);
    _update();
    watchPortal({{kAppearance, kContrast},
                 {kGnomeInterface, kTextScaling},
                 {kGnomeInterface, kAnimations}});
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

void SystemAccessibility::portalValueChanged(const QString& group, const QString& key,
                                             const QVariant& inner) {
    bool ok = false;
    if (group == kAppearance && key == kContrast) {
        const uint contrast = inner.toUInt(&ok);
        _portalContrast = highContrastFromPortal(ok ? std::optional<uint>(contrast) : std::nullopt);
    } else if (group == kGnomeInterface && key == kTextScaling) {
        const double factor = inner.toDouble(&ok);
        _portalScale = scaleFromFactor(ok ? std::optional<double>(factor) : std::nullopt);
    } else if (group == kGnomeInterface && key == kAnimations) {
        if (inner.metaType().id() == QMetaType::Bool)
            _portalAnimations = inner.toBool();
    } else {
        return;
    }
    _update();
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
