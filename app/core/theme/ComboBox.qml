import QtQuick
import QtQuick.Templates as T

// A compact outlined drop-down list.
T.ComboBox {
    id: control

    FocusRing {
        objectName: "focusRing"
        shown: control.visualFocus
    }
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)
    leftPadding: 12
    rightPadding: 12 + indicator.width
    font: FluentTheme.bodyLarge

    delegate: ItemDelegate {
        width: ListView.view ? ListView.view.width : implicitWidth
        text: control.textRole ? (Array.isArray(control.model) ? modelData[control.textRole]
                                                               : model[control.textRole])
                               : modelData
        // The entry the arrow keys or the pointer are on; the chosen one has its pill.
        highlighted: control.highlightedIndex === index
        selected: control.currentIndex === index
        hoverEnabled: control.hoverEnabled
    }

    indicator: Icon {
        x: control.width - width - 8
        y: (control.height - height) / 2
        name: "arrow_drop_down"
        color: FluentTheme.text
    }

    contentItem: T.TextField {
        text: control.displayText
        font: control.font
        color: FluentTheme.text
        readOnly: true
        enabled: false
        // The box says its value; this is no field to type in.
        Accessible.ignored: true
        verticalAlignment: Text.AlignVCenter
        background: null
    }

    background: Rectangle {
        implicitWidth: 140
        implicitHeight: 36
        radius: FluentTheme.radius
        color: FluentTheme.inputFill
        border.width: control.visualFocus ? FluentTheme.focusedBorderWidth : FluentTheme.borderWidth
        border.color: control.visualFocus ? FluentTheme.accent : FluentTheme.stroke
    }

    popup: T.Popup {
        y: control.height + 2
        width: control.width
        implicitHeight: Math.min(contentItem.implicitHeight + topPadding + bottomPadding, 300)
        padding: 4

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.delegateModel
            currentIndex: control.highlightedIndex
        }
        background: Rectangle {
            radius: FluentTheme.radius
            color: FluentTheme.surface
            border.color: FluentTheme.stroke
            border.width: FluentTheme.borderWidth
        }
    }
}
