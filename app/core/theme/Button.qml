import QtQuick
import QtQuick.Templates as T

// Three button kinds of the theme: filled (the default: accent with text on accent),
// outlined (stroke border, text colour) and flat (a text button in the accent colour).
// An icon is a glyph name of the icon font; while busy a small spinner takes its place.
T.Button {
    id: control

    FocusRing {
        objectName: "focusRing"
        shown: control.visualFocus
    }

    // Enter presses a focused button, as Space does (the Windows convention).
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
    // A screen reader's press is a click.
    Accessible.onPressAction: control.clicked()
    // A screen reader reads the label without its Alt-key mark ("&Annuler": "Annuler").
    Accessible.name: text.replace(/&(.)/g, "$1")

    property bool outlined: false
    property string glyph
    property real glyphSize: 18
    property bool busy: false
    property real busySize: 16
    property real busyStroke: 2
    // Filled buttons only: the background and content colours (destructive buttons
    // pass the error colours).
    property color fillColor: FluentTheme.accent
    property color contentColor: flat ? FluentTheme.accent
                                      : (outlined ? FluentTheme.text : FluentTheme.accentForeground)
    readonly property bool filled: !flat && !outlined
    // The room the icon (or spinner) takes before the label.
    readonly property real leadWidth: busy || glyph.length > 0 ? (busy ? busySize : glyphSize) + spacing
                                                               : 0

    // The label as styled text: the letter after a single "&" underlined, "&&" one "&".
    function mnemonicMarkup(text: string): string {
        const escape = function(c) {
            return c === "<" ? "&lt;" : c === ">" ? "&gt;" : c === "&" ? "&amp;" : c;
        };
        let markup = "";
        for (let i = 0; i < text.length; ++i) {
            if (text[i] === "&" && i + 1 < text.length) {
                ++i;
                markup += text[i] === "&" ? "&amp;" : "<u>" + escape(text[i]) + "</u>";
            } else {
                markup += escape(text[i]);
            }
        }
        return markup;
    }

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    leftPadding: flat ? 12 : (outlined ? 20 : 16)
    rightPadding: leftPadding
    topPadding: flat ? 8 : 10
    bottomPadding: topPadding
    spacing: 8
    font: FluentTheme.labelLarge
    focusPolicy: Qt.StrongFocus

    contentItem: Item {
        implicitWidth: control.leadWidth + label.implicitWidth
        implicitHeight: Math.max(label.implicitHeight, lead.visible ? lead.height : 0)
        Row {
            id: row
            anchors.centerIn: parent
            spacing: control.spacing
            opacity: control.enabled ? 1 : 0.38

            Item {
                id: lead
                visible: control.busy || control.glyph.length > 0
                width: control.busy ? control.busySize : control.glyphSize
                height: width
                anchors.verticalCenter: parent.verticalCenter
                BusyIndicator {
                    anchors.centerIn: parent
                    visible: control.busy
                    running: control.busy
                    width: control.busySize
                    height: control.busySize
                    strokeWidth: control.busyStroke
                    color: control.contentColor
                }
                Icon {
                    anchors.centerIn: parent
                    visible: !control.busy
                    name: control.glyph
                    size: control.glyphSize
                    color: control.contentColor
                }
            }
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, Math.max(0, control.availableWidth - control.leadWidth))
                // A label with an Alt key ("&Annuler") shows its letter underlined.
                readonly property bool hasMnemonic: control.text.indexOf("&") >= 0
                text: hasMnemonic ? control.mnemonicMarkup(control.text) : control.text
                textFormat: hasMnemonic ? Text.StyledText : Text.PlainText
                font: control.font
                color: control.contentColor
                // A label too long for the button (large system text) goes on to more lines.
                wrapMode: Text.WordWrap
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 36
        radius: FluentTheme.radius
        color: control.filled ? (control.enabled ? control.fillColor
                                                 : Qt.rgba(FluentTheme.text.r, FluentTheme.text.g, FluentTheme.text.b, 0.12))
                              : (control.outlined ? FluentTheme.surface : "transparent")
        // A stroke of the text colour, so that the button shows on tinted cards too.
        border.width: control.outlined ? FluentTheme.borderWidth : 0
        border.color: Qt.rgba(FluentTheme.text.r, FluentTheme.text.g, FluentTheme.text.b, 0.3)
        // Hover and press are a light layer of the content colour; no ink splash.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.contentColor
            opacity: !control.enabled ? 0 : (control.down ? 0.12 : (control.hovered || control.visualFocus ? 0.08 : 0))
        }
    }
}
