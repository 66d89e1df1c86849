import QtQuick
import QtQuick.Templates as T

// A switch: an accent track with a thumb in the text-on-accent colour when on; a stroke
// bordered track with a secondary-text thumb when off.
T.Switch {
    id: control

    FocusRing {
        objectName: "focusRing"
        shown: control.visualFocus
    }
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding,
                            implicitIndicatorWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)
    padding: 4
    spacing: 8
    focusPolicy: Qt.StrongFocus
    // A screen reader's toggle or press is a click: it tells toggled, as the pointer does.
    Accessible.onToggleAction: control.toggleByUser()
    Accessible.onPressAction: control.toggleByUser()
    function toggleByUser() {
        toggle();
        toggled();
    }

    indicator: Rectangle {
        implicitWidth: 44
        implicitHeight: 24
        x: control.text ? (control.mirrored ? control.width - width - control.rightPadding : control.leftPadding)
                        : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: height / 2
        color: control.checked ? FluentTheme.accent : FluentTheme.inputFill
        border.width: control.checked ? 0 : 1
        border.color: FluentTheme.secondaryText
        opacity: control.enabled ? 1 : 0.38

        Rectangle {
            readonly property real size: control.checked || control.down ? 16 : 12
            width: size
            height: size
            radius: size / 2
            y: (parent.height - height) / 2
            x: control.checked ? parent.width - width - 4 : 6
            color: control.checked ? FluentTheme.accentForeground : FluentTheme.secondaryText
            Behavior on x { NumberAnimation { duration: FluentTheme.duration(120) } }
        }
    }
    contentItem: Text {
        leftPadding: control.indicator && !control.mirrored ? control.indicator.width + control.spacing : 0
        rightPadding: control.indicator && control.mirrored ? control.indicator.width + control.spacing : 0
        text: control.text
        font: FluentTheme.bodyLarge
        color: FluentTheme.text
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
}
