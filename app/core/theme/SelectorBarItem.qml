import QtQuick
import QtQuick.Templates as T

// One item of a selector bar: its text in the text colour when chosen, in the secondary
// text colour otherwise, on a light hover layer. Only the chosen item takes Tab focus.
T.TabButton {
    id: control

    FocusRing {
        objectName: "focusRing"
        shown: control.visualFocus
        outset: -1
    }
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    // Its own width: the bar lines its items up from the start instead of stretching them.
    width: implicitWidth
    leftPadding: 12
    rightPadding: 12
    topPadding: 8
    bottomPadding: 10
    font: FluentTheme.bodyLarge
    focusPolicy: checked ? Qt.StrongFocus : Qt.ClickFocus
    // A screen reader's press chooses the item, as a click does.
    Accessible.onPressAction: {
        control.checked = true;
        control.clicked();
    }

    contentItem: Text {
        text: control.text
        font: control.font
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: control.checked || control.hovered ? FluentTheme.text : FluentTheme.secondaryText
        opacity: control.enabled ? 1 : 0.38
    }
    background: Rectangle {
        implicitHeight: 40
        radius: FluentTheme.radius
        color: FluentTheme.text
        opacity: control.down ? 0.06 : (control.hovered ? 0.04 : 0)
    }
}
