import QtQuick
import QtQuick.Templates as T

// A spinning circular progress indicator in the accent colour. When the system asks for
// fewer animations it stands still as a whole pale ring, as the running bar does.
T.BusyIndicator {
    id: control
    property real strokeWidth: 2.5
    property color color: FluentTheme.accent
    readonly property bool still: FluentTheme.reducedMotion

    implicitWidth: 24
    implicitHeight: 24
    padding: 0

    contentItem: Item {
        visible: control.running
        Canvas {
            id: arc
            objectName: "busyArc"
            anchors.fill: parent
            opacity: control.still ? 0.5 : 1
            onPaint: {
                const ctx = getContext("2d");
                ctx.reset();
                const r = (Math.min(width, height) - control.strokeWidth) / 2;
                ctx.lineWidth = control.strokeWidth;
                ctx.lineCap = "round";
                ctx.strokeStyle = control.color;
                ctx.beginPath();
                ctx.arc(width / 2, height / 2, Math.max(r, 0), 0, control.still ? Math.PI * 2 : Math.PI * 1.5);
                ctx.stroke();
            }
            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            Connections {
                target: control
                function onColorChanged() { arc.requestPaint(); }
                function onStrokeWidthChanged() { arc.requestPaint(); }
                function onStillChanged() {
                    arc.rotation = 0;
                    arc.requestPaint();
                }
            }
            RotationAnimator on rotation {
                objectName: "busySpin"
                from: 0
                to: 360
                duration: 900
                loops: Animation.Infinite
                // Not in a window that is minimised or hidden.
                running: control.running && control.visible && !control.still
                         && control.Window.visibility !== Window.Minimized
                         && control.Window.visibility !== Window.Hidden
            }
        }
    }
}
