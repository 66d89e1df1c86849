import QtQuick
import QtQuick.Templates as T

// The app bar: background colour, no elevation, 48 high, title 15 semi-bold in the text
// colour, not centred unless asked (and it fits). With a back action it starts with a back arrow.
T.ToolBar {
    id: control
    property string title
    property bool centerTitle: false
    property bool showBack: false
    property string backTooltip
    // Icon buttons at the right end.
    default property alias actions: actionRow.data
    signal backRequested()

    implicitHeight: FluentTheme.appBarHeight
    implicitWidth: 320
    padding: 0

    background: Rectangle { color: FluentTheme.background }

    contentItem: Item {
        ToolButton {
            id: back
            objectName: "appBarBack"
            visible: control.showBack
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            glyph: "arrow_back"
            tooltip: control.backTooltip
            onClicked: control.backRequested()
        }
        Text {
            id: titleText
            readonly property real sideRoom: Math.max(back.visible ? back.width + 8 : 0, actionRow.width) + 12
            // Centred only where the whole title fits between equal margins; with many
            // actions it starts at the left instead of shrinking to an ellipsis.
            readonly property bool centred: control.centerTitle
                                            && implicitWidth <= parent.width - 2 * sideRoom
            anchors.verticalCenter: parent.verticalCenter
            x: centred ? sideRoom : (back.visible ? back.x + back.width + 8 : 16)
            width: centred ? parent.width - 2 * sideRoom : actionRow.x - x - 8
            horizontalAlignment: centred ? Text.AlignHCenter : Text.AlignLeft
            text: control.title
            elide: Text.ElideRight
            font: FluentTheme.titleMedium
            Accessible.role: Accessible.Heading
            Accessible.name: text
            color: FluentTheme.text
        }
        Row {
            id: actionRow
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0
        }
    }
}
