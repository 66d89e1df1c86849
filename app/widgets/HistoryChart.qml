import QtQuick
import QtQuick.Shapes
import VorlaFluent
import Vorla

// The last days as bars of data per day and a dashed line of the time connected, drawn
// with Qt Quick Shapes. Each bar is a text for a screen reader: the day, its data and time.
Item {
    id: chart
    required property HistoryView view
    property string title
    implicitHeight: 160
    Accessible.role: Accessible.List
    Accessible.name: title

    readonly property real slot: width / Math.max(1, bars.count)
    readonly property real plotHeight: height - dayLabels.height - 4

    // One point per day, in the middle of its bar.
    function linePoints(shares, slot, height) {
        const points = [];
        for (let i = 0; i < shares.length; ++i)
            points.push(Qt.point((i + 0.5) * slot, height * (1 - shares[i])));
        return points;
    }

    // The scale: the busiest day's data on the left, its time on the right.
    Label {
        id: maxBytes
        anchors.left: parent.left
        anchors.top: parent.top
        text: chart.view.maxBytesText
        font: FluentTheme.bodySmall
        color: FluentTheme.muted
        Accessible.ignored: true
    }
    Label {
        anchors.right: parent.right
        anchors.top: parent.top
        text: chart.view.maxTimeText
        font: FluentTheme.bodySmall
        color: FluentTheme.muted
        Accessible.ignored: true
    }

    Repeater {
        id: bars
        model: chart.view.days
        delegate: Item {
            id: bar
            required property int index
            required property string dayLabel
            required property real bytesShare
            required property string accessibleText
            x: bar.index * chart.slot
            y: maxBytes.height
            width: chart.slot
            height: chart.plotHeight - maxBytes.height
            Accessible.role: Accessible.ListItem
            Accessible.name: bar.accessibleText

            Shape {
                anchors.fill: parent
                ShapePath {
                    id: barPath
                    strokeWidth: 0
                    strokeColor: "transparent"
                    fillColor: FluentTheme.primary
                    readonly property real left: bar.width * 0.18
                    readonly property real right: bar.width * 0.82
                    // A day with any use shows at least a sliver.
                    readonly property real topClamped: bar.bytesShare > 0
                        ? Math.min(bar.height * (1 - bar.bytesShare), bar.height - 1.5) : bar.height
                    startX: left
                    startY: bar.height
                    PathLine { x: barPath.left; y: barPath.topClamped }
                    PathLine { x: barPath.right; y: barPath.topClamped }
                    PathLine { x: barPath.right; y: bar.height }
                    PathLine { x: barPath.left; y: bar.height }
                }
            }
        }
    }

    // The time connected per day, over the bars.
    Shape {
        id: timeLine
        x: 0
        y: maxBytes.height
        width: chart.width
        height: chart.plotHeight - maxBytes.height
        Accessible.ignored: true
        ShapePath {
            strokeColor: FluentTheme.text
            strokeWidth: 2
            strokeStyle: ShapePath.DashLine
            dashPattern: [3, 2]
            fillColor: "transparent"
            joinStyle: ShapePath.RoundJoin
            PathPolyline {
                path: chart.linePoints(chart.view.timeShares, chart.slot, timeLine.height)
            }
        }
    }

    // Every fifth day's number under its bar.
    Item {
        id: dayLabels
        anchors.bottom: parent.bottom
        width: parent.width
        height: dayMetrics.height
        TextMetrics {
            id: dayMetrics
            font: FluentTheme.bodySmall
            text: "30"
        }
        Accessible.ignored: true
        Repeater {
            model: chart.view.days
            delegate: Label {
                id: dayLabel
                required property int index
                required property string dayLabel
                visible: (bars.count - 1 - dayLabel.index) % 5 === 0
                x: (dayLabel.index + 0.5) * chart.slot - width / 2
                text: dayLabel.dayLabel
                Accessible.ignored: true
                font: FluentTheme.bodySmall
                color: FluentTheme.muted
            }
        }
    }
}
