import QtQuick
import QtQuick.Templates as T

// Thickness 6, radius 3, in the scrollbar thumb colour.
T.ScrollBar {
    id: control
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 2
    visible: policy !== T.ScrollBar.AlwaysOff
    minimumSize: orientation === Qt.Horizontal ? height / width : width / height

    contentItem: Rectangle {
        implicitWidth: control.interactive ? FluentTheme.scrollBarThickness : 2
        implicitHeight: control.interactive ? FluentTheme.scrollBarThickness : 2
        radius: FluentTheme.scrollBarThickness / 2
        color: FluentTheme.scrollbarThumb
        opacity: 0.0
        states: State {
            name: "active"
            when: control.policy === T.ScrollBar.AlwaysOn || (control.active && control.size < 1.0)
            PropertyChanges { target: control.contentItem; opacity: 1.0 }
        }
        transitions: Transition {
            from: "active"
            SequentialAnimation {
                PauseAnimation { duration: 600 }
                NumberAnimation { target: control.contentItem; property: "opacity"; duration: 200; to: 0.0 }
            }
        }
    }
}
