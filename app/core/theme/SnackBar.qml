import QtQuick

// A floating snack bar: surface colour with a stroke border and radius 4, text 13 in the
// text colour, and at most one action in the accent colour.
Rectangle {
    id: bar
    property string text
    property string actionText
    signal actionTriggered()

    implicitHeight: Math.max(message.implicitHeight + 28, action.visible ? action.implicitHeight + 12 : 0, 48)
    radius: FluentTheme.radius
    color: FluentTheme.surface
    border.color: FluentTheme.stroke
    border.width: FluentTheme.borderWidth
    // A notification: screen readers read it when it shows.
    Accessible.role: Accessible.Notification
    Accessible.name: text

    Text {
        id: message
        objectName: "snackBarText"
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: action.visible ? action.left : parent.right
        anchors.rightMargin: action.visible ? 8 : 16
        anchors.verticalCenter: parent.verticalCenter
        text: bar.text
        wrapMode: Text.Wrap
        font: FluentTheme.bodyMedium
        color: FluentTheme.text
    }
    Button {
        id: action
        objectName: "snackBarAction"
        visible: bar.actionText.length > 0
        flat: true
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: bar.actionText
        onClicked: bar.actionTriggered()
    }
}
