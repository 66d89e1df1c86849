import QtQuick
import QtQuick.Templates as T

// Linear progress: accent on a stroke-coloured track.
T.ProgressBar {
    id: control
    property color fillColor: FluentTheme.accent
    property real barHeight: 4

    implicitWidth: 200
    implicitHeight: barHeight

    background: Rectangle {
        radius: control.barHeight / 2
        color: FluentTheme.stroke
    }
    contentItem: Item {
        clip: true
        Rectangle {
            id: bar
            // Without animations a running bar fills the track and stands still.
            readonly property bool still: control.indeterminate && FluentTheme.reducedMotion
            width: still ? parent.width : (control.indeterminate ? parent.width / 3 : parent.width * control.position)
            height: parent.height
            radius: control.barHeight / 2
            color: control.fillColor
            opacity: still ? 0.5 : 1
            onStillChanged: {
                if (still)
                    x = 0;
            }
            // Indeterminate: the bar runs across the track, only while it is shown in a
            // window that is not minimised or hidden.
            NumberAnimation on x {
                objectName: "runningBarMotion"
                running: control.indeterminate && control.visible && !bar.still
                         && control.Window.visibility !== Window.Minimized
                         && control.Window.visibility !== Window.Hidden
                loops: Animation.Infinite
                from: -bar.width
                to: control.width
                duration: 1200
            }
        }
    }
}
