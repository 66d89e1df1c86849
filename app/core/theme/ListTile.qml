import QtQuick
import QtQuick.Templates as T

// A list line: leading icon in the secondary text colour, title 14, optional subtitle 12,
// and an optional trailing item. Tappable when clicked is connected.
T.AbstractButton {
    id: control
    property string glyph
    property color glyphColor: FluentTheme.secondaryText
    property string subtitle
    property Item trailing: null
    property bool tappable: true

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 8
    rightPadding: 8
    topPadding: 8
    bottomPadding: 8
    hoverEnabled: tappable
    focusPolicy: tappable ? Qt.StrongFocus : Qt.NoFocus
    // Enter presses a focused row, as Space does.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    // A button (or what the screen makes it: a link, a switch) named by its title, its
    // subtitle the description; a line that is not tapped is a text. Outside a list, not
    // the delegate's list item.
    Accessible.role: tappable ? Accessible.Button : Accessible.StaticText
    Accessible.name: text
    Accessible.description: subtitle
    Accessible.onPressAction: {
        if (control.tappable)
            control.clicked();
    }
    Accessible.onToggleAction: {
        if (control.tappable)
            control.clicked();
    }

    FocusRing {
        objectName: "focusRing"
        shown: control.visualFocus
        outset: -1
    }

    onTrailingChanged: {
        if (trailing) {
            trailing.parent = trailingSlot;
            trailing.anchors.verticalCenter = trailingSlot.verticalCenter;
            trailing.anchors.right = trailingSlot.right;
        }
    }

    contentItem: Item {
        implicitHeight: Math.max(texts.implicitHeight, leading.height, trailingSlot.height, 32)
        implicitWidth: 200
        Icon {
            id: leading
            visible: control.glyph.length > 0
            anchors.verticalCenter: parent.verticalCenter
            name: control.glyph
            color: control.glyphColor
        }
        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            x: leading.visible ? leading.width + 16 : 0
            width: trailingSlot.x - x - (trailingSlot.width > 0 ? 12 : 0)
            spacing: 2
            Text {
                width: parent.width
                text: control.text
                font: FluentTheme.bodyLarge
                color: FluentTheme.text
                wrapMode: Text.Wrap
            }
            Text {
                width: parent.width
                visible: control.subtitle.length > 0
                text: control.subtitle
                font: FluentTheme.bodySmall
                color: FluentTheme.secondaryText
                wrapMode: Text.Wrap
            }
        }
        Item {
            id: trailingSlot
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: control.trailing ? control.trailing.width : 0
            height: control.trailing ? control.trailing.height : 0
        }
    }
    background: Rectangle {
        radius: FluentTheme.radius
        color: FluentTheme.text
        opacity: !control.tappable ? 0 : (control.down ? 0.08 : (control.hovered ? 0.04 : 0))
    }
}
