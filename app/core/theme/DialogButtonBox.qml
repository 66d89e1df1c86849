import QtQuick
import QtQuick.Templates as T

// The footer of a dialog, as Windows lays one out: the buttons share the width in the
// Windows order (the default button first, Cancel last) on a band of the background
// colour under a stroke line. A single button keeps its own width at the end.
T.DialogButtonBox {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    spacing: 8
    padding: 24
    topPadding: 20
    bottomPadding: 20
    // (qmllint of Qt 6.4 does not see the dialog helper's enums: hence its disable marks on
    // the lines that name them, here and in the dialogs.)
    buttonLayout: T.DialogButtonBox.WinLayout // qmllint disable
    alignment: count === 1 ? Qt.AlignRight : 0
    // Qt Quick Controls make the box a tab list: it is left out, its buttons belong to
    // the dialog.
    Accessible.ignored: true

    delegate: Button { outlined: true }

    // The shared width is bound, not set once by the box: a button whose own width changes
    // (the default one shows a spinner while busy) would otherwise fall back to it.
    function shareWidth() {
        for (let i = 0; i < count; ++i) {
            const item = itemAt(i);
            if (item && count > 1)
                item.width = Qt.binding(function() {
                    return (control.availableWidth - (control.count - 1) * control.spacing) / control.count;
                });
        }
    }
    onCountChanged: shareWidth()
    Component.onCompleted: shareWidth()

    contentItem: ListView {
        implicitWidth: contentWidth
        model: control.contentModel
        spacing: control.spacing
        orientation: ListView.Horizontal
        boundsBehavior: Flickable.StopAtBounds
        interactive: false
    }

    background: Item {
        implicitHeight: 76
        // The dialog's rounded bottom corners, square at the top under the stroke line.
        Rectangle {
            anchors.fill: parent
            anchors.margins: FluentTheme.borderWidth
            radius: FluentTheme.dialogRadius - FluentTheme.borderWidth
            color: FluentTheme.background
        }
        Rectangle {
            height: FluentTheme.dialogRadius
            color: FluentTheme.background
            anchors.top: parent.top
            anchors.topMargin: FluentTheme.borderWidth
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: FluentTheme.borderWidth
            anchors.rightMargin: FluentTheme.borderWidth
        }
        Rectangle {
            width: parent.width
            height: FluentTheme.borderWidth
            color: FluentTheme.stroke
        }
    }
}
