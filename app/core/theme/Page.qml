import QtQuick
import QtQuick.Templates as T

// A full screen: app bar on top, content on the background colour.
T.Page {
    id: control
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding,
                            implicitHeaderWidth, implicitFooterWidth)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding
                             + (implicitHeaderHeight > 0 ? implicitHeaderHeight + spacing : 0)
                             + (implicitFooterHeight > 0 ? implicitFooterHeight + spacing : 0))
    font: FluentTheme.bodyMedium
    // A screen is a pane named by its title, not a tab outside any tab list.
    // Qt Quick Controls make a page a tab, outside any tab list: it is left out, and the
    // app bar's heading names the screen.
    Accessible.ignored: true
    background: Rectangle { color: FluentTheme.background }
}
