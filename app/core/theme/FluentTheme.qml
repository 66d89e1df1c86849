pragma Singleton
import QtQuick

// The design tokens of the application's two themes: a flat desktop look with thin grey
// borders instead of shadows, small radii and one green accent. Screens and controls take
// every colour from the current roles below and never name a colour value themselves.
QtObject {
    id: theme

    // Set by the application root from the system's light or dark mode.
    property bool darkMode: false
    // A change between light and dark is animated over this time (ms), once the root has
    // drawn its first frame: the theme of the system's mode shows from the start.
    property int transitionDuration: 200
    property bool transitionsEnabled: false

    // A high-contrast theme of the system: every role takes one of its colours instead of
    // the palettes below (set by the root, with the system's colours).
    property bool highContrast: false
    property color contrastWindow: "#FFFFFF"
    property color contrastWindowText: "#000000"
    property color contrastHighlight: "#37006E"
    property color contrastHighlightText: "#FFFFFF"
    property color contrastHotlight: "#00009F"
    // The system's text size (1.5 at 150 %): every text style grows with it.
    property real textScale: 1.0
    // The system asks for fewer animations: transitions and running bars stand still.
    property bool reducedMotion: false
    function textSize(pixels: real): int {
        return Math.round(pixels * textScale);
    }
    function duration(milliseconds: int): int {
        return reducedMotion ? 0 : milliseconds;
    }

    // The two palettes. Roles of the scheme that the palette table does not replace
    // (error, its container, the tertiary container, on-surface-variant) are the tones the
    // Material 3 derivation gives for the accent as seed.
    readonly property QtObject light: QtObject {
        readonly property bool isDark: false
        readonly property color accent: "#2E7D5B"
        readonly property color accentForeground: "#FFFFFF"
        readonly property color background: "#F3F3F3"
        readonly property color surface: "#FFFFFF"
        readonly property color stroke: "#E5E5E5"
        readonly property color text: "#1B1B1B"
        readonly property color secondaryText: "#616161"
        readonly property color inputFill: "#F9F9F9"
        readonly property color chipBackground: "#FFFFFF"
        readonly property color scrollbarThumb: "#C8C8C8"
        readonly property color error: "#BA1A1A"
        readonly property color errorForeground: "#FFFFFF"
        // Destructive buttons: a solid critical colour, the same in both themes.
        readonly property color errorSolid: "#C42B1C"
        readonly property color errorSolidForeground: "#FFFFFF"
        readonly property color errorContainer: "#FFDAD6"
        readonly property color errorContainerForeground: "#410002"
        readonly property color tertiaryContainer: "#C1E8FB"
        readonly property color tertiaryContainerForeground: "#001F29"
        readonly property color surfaceVariantForeground: "#404943"
        readonly property color scrim: "#66000000"
    }
    readonly property QtObject dark: QtObject {
        readonly property bool isDark: true
        readonly property color accent: "#4CAF8A"
        readonly property color accentForeground: "#000000"
        readonly property color background: "#1F1F1F"
        readonly property color surface: "#2B2B2B"
        readonly property color stroke: "#3A3A3A"
        readonly property color text: "#F5F5F5"
        readonly property color secondaryText: "#AAAAAA"
        readonly property color inputFill: "#323232"
        readonly property color chipBackground: "#323232"
        readonly property color scrollbarThumb: "#5A5A5A"
        readonly property color error: "#FFB4AB"
        readonly property color errorForeground: "#690005"
        readonly property color errorSolid: "#C42B1C"
        readonly property color errorSolidForeground: "#FFFFFF"
        readonly property color errorContainer: "#93000A"
        readonly property color errorContainerForeground: "#FFDAD6"
        readonly property color tertiaryContainer: "#254B5B"
        readonly property color tertiaryContainerForeground: "#C1E8FB"
        readonly property color surfaceVariantForeground: "#BFC9C2"
        readonly property color scrim: "#99000000"
    }
    // Text and borders in the window text colour, the accent in the highlight, on the
    // window colour; no tints, no greys that high contrast would not keep.
    readonly property QtObject contrast: QtObject {
        readonly property bool isDark: theme.contrastWindow.hslLightness < 0.5
        readonly property color accent: theme.contrastHighlight
        readonly property color accentForeground: theme.contrastHighlightText
        readonly property color background: theme.contrastWindow
        readonly property color surface: theme.contrastWindow
        readonly property color stroke: theme.contrastWindowText
        readonly property color text: theme.contrastWindowText
        readonly property color secondaryText: theme.contrastWindowText
        readonly property color inputFill: theme.contrastWindow
        readonly property color chipBackground: theme.contrastWindow
        readonly property color scrollbarThumb: theme.contrastWindowText
        readonly property color error: theme.contrastHotlight
        readonly property color errorForeground: theme.contrastWindow
        readonly property color errorSolid: theme.contrastHighlight
        readonly property color errorSolidForeground: theme.contrastHighlightText
        readonly property color errorContainer: theme.contrastWindow
        readonly property color errorContainerForeground: theme.contrastWindowText
        readonly property color tertiaryContainer: theme.contrastHighlight
        readonly property color tertiaryContainerForeground: theme.contrastHighlightText
        readonly property color surfaceVariantForeground: theme.contrastWindowText
        readonly property color scrim: Qt.rgba(theme.contrastWindow.r, theme.contrastWindow.g,
                                               theme.contrastWindow.b, 0.6)
    }
    readonly property var palette: highContrast ? contrast : (darkMode ? dark : light)

    // Current roles; each follows the palette with the theme transition.
    property color accent: palette.accent
    property color accentForeground: palette.accentForeground
    property color background: palette.background
    property color surface: palette.surface
    property color stroke: palette.stroke
    property color text: palette.text
    property color secondaryText: palette.secondaryText
    property color inputFill: palette.inputFill
    property color chipBackground: palette.chipBackground
    property color scrollbarThumb: palette.scrollbarThumb
    property color error: palette.error
    property color errorForeground: palette.errorForeground
    property color errorSolid: palette.errorSolid
    property color errorSolidForeground: palette.errorSolidForeground
    property color errorContainer: palette.errorContainer
    property color errorContainerForeground: palette.errorContainerForeground
    property color tertiaryContainer: palette.tertiaryContainer
    property color tertiaryContainerForeground: palette.tertiaryContainerForeground
    property color surfaceVariantForeground: palette.surfaceVariantForeground
    property color scrim: palette.scrim
    Behavior on accent { enabled: theme.transitionsEnabled && !theme.reducedMotion; ColorAnimation { duration: theme.transitionDuration } }
    Behavior on accentForeground { enabled: theme.transitionsEnabled && !theme.reducedMotion; ColorAnimation { duration: theme.transitionDuration } }
    Behavior on background { enabled: theme.transitionsEnabled && !theme.reducedMotion; ColorAnimation { duration: theme.transitionDuration } }
    Behavior on surface { enabled: theme.transitionsEnabled && !theme.reducedMotion; ColorAnimation { duration: theme.transitionDuration } }
    Behavior on stroke { enabled: theme.transitionsEnabled && !theme.reducedMotion; ColorAnimation { duration: theme.transitionDuration } }
    Behavior on text { enabled: theme.transitionsEnabled && !theme.reducedMotion; ColorAnimation { duration: theme.transitionDuration } }
    Behavior on secondaryText { enabled: theme.transitionsEnabled && !theme.reducedMotion; ColorAnimation { duration: theme.transitionDuration } }
    Behavior on inputFill { enabled: theme.transitionsEnabled && !theme.reducedMotion; ColorAnimation { duration: theme.transitionDuration } }
    Behavior on chipBackground { enabled: theme.transitionsEnabled && !theme.reducedMotion; ColorAnimation { duration: theme.transitionDuration } }
    Behavior on scrollbarThumb { enabled: theme.transitionsEnabled && !theme.reducedMotion; ColorAnimation { duration: theme.transitionDuration } }
    Behavior on error { enabled: theme.transitionsEnabled && !theme.reducedMotion; ColorAnimation { duration: theme.transitionDuration } }
    Behavior on errorForeground { enabled: theme.transitionsEnabled && !theme.reducedMotion; ColorAnimation { duration: theme.transitionDuration } }
    Behavior on errorContainer { enabled: theme.transitionsEnabled && !theme.reducedMotion; ColorAnimation { duration: theme.transitionDuration } }
    Behavior on errorContainerForeground { enabled: theme.transitionsEnabled && !theme.reducedMotion; ColorAnimation { duration: theme.transitionDuration } }
    Behavior on tertiaryContainer { enabled: theme.transitionsEnabled && !theme.reducedMotion; ColorAnimation { duration: theme.transitionDuration } }
    Behavior on tertiaryContainerForeground { enabled: theme.transitionsEnabled && !theme.reducedMotion; ColorAnimation { duration: theme.transitionDuration } }
    Behavior on surfaceVariantForeground { enabled: theme.transitionsEnabled && !theme.reducedMotion; ColorAnimation { duration: theme.transitionDuration } }
    Behavior on scrim { enabled: theme.transitionsEnabled && !theme.reducedMotion; ColorAnimation { duration: theme.transitionDuration } }

    // The scheme's names for the same roles, as the screens name them.
    readonly property color primary: accent
    readonly property color primaryForeground: accentForeground
    readonly property color surfaceForeground: text
    readonly property color outline: stroke
    // Muted texts and icons: the outline role is a border grey that text cannot be read
    // in, so muted text takes the secondary text colour.
    readonly property color muted: secondaryText

    // "Segoe UI" where it is installed, else the closest sans-serif at hand.
    readonly property string fontFamily: {
        const wanted = ["Segoe UI", "Selawik", "Noto Sans", "Open Sans", "Liberation Sans",
                        "DejaVu Sans"];
        const installed = Qt.fontFamilies();
        for (let i = 0; i < wanted.length; ++i) {
            if (installed.indexOf(wanted[i]) >= 0)
                return wanted[i];
        }
        return "sans-serif";
    }

    // The bundled icon font, so that the same glyphs show on every platform.
    readonly property FontLoader iconFontLoader: FontLoader {
        source: Qt.resolvedUrl("MaterialIcons-Regular.ttf")
    }
    readonly property string iconFont: iconFontLoader.name
    readonly property int iconSize: 20

    // Text styles (sizes in logical pixels; semi-bold is weight 600).
    readonly property font headlineLarge: Qt.font({ family: fontFamily, pixelSize: textSize(30), weight: Font.DemiBold })
    readonly property font headlineMedium: Qt.font({ family: fontFamily, pixelSize: textSize(24), weight: Font.DemiBold })
    readonly property font titleLarge: Qt.font({ family: fontFamily, pixelSize: textSize(20), weight: Font.DemiBold })
    readonly property font titleMedium: Qt.font({ family: fontFamily, pixelSize: textSize(15), weight: Font.DemiBold })
    readonly property font titleSmall: Qt.font({ family: fontFamily, pixelSize: textSize(13), weight: Font.DemiBold })
    readonly property font bodyLarge: Qt.font({ family: fontFamily, pixelSize: textSize(14) })
    readonly property font bodyMedium: Qt.font({ family: fontFamily, pixelSize: textSize(13) })
    // Drawn in secondaryText.
    readonly property font bodySmall: Qt.font({ family: fontFamily, pixelSize: textSize(12) })
    readonly property font labelLarge: Qt.font({ family: fontFamily, pixelSize: textSize(13), weight: Font.DemiBold })

    // Component settings.
    readonly property int radius: 4
    readonly property int dialogRadius: 8
    readonly property int borderWidth: 1
    readonly property real focusedBorderWidth: 1.5
    readonly property int appBarHeight: 48
    readonly property int cardMargin: 8
    readonly property int cardPadding: 16
    readonly property int scrollBarThickness: 6
    readonly property real selectionOpacity: 0.25
    readonly property color selectionColor: Qt.rgba(accent.r, accent.g, accent.b, selectionOpacity)
}
