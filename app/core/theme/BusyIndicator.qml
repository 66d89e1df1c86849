import QtQuick
import QtQuick.Templates as T

// A spinning circular progress indicator in the accent colour.
T.BusyIndicator {
    id: control
    property real strokeWidth: 2.5
    property color color: FluentTheme.accent

    implicitWidth: 24
    implicitHeight: 24
    padding: 0

    contentItem: Item {
        visible: control.running
        Canvas {
            id: arc
            anchors.fill: parent
            onPaint: {
                const ctx = getContext("2d");
                ctx.reset();
                const r = (Math.min(width, height) - control.strokeWidth) / 2;
                ctx.lineWidth = control.strokeWidth;
                ctx.lineCap = "round";
                ctx.strokeStyle = control.color;
                ctx.beginPath();
                ctx.arc(width / 2, height / 2, Math.max(r, 0), 0, Math.PI * 1.5);
                ctx.stroke();
            }
            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            Connections {
                target: control
                function onColorChanged() { arc.requestPaint(); }
                function onStrokeWidthChanged() { arc.requestPaint(); }
            }
            RotationAnimator on rotation {
                from: 0
                to: 360
                duration: 900
                loops: Animation.Infinite
                running: control.running && control.visible
            }
        }
    }
}
