import QtQuick
import QtQuick.Layouts
import VorlaFluent
import Vorla

// Below the session hero: the one way to end the session. While a logout is sent and
// verified the button says so and takes no second one.
Card {
    id: card
    objectName: "disconnectCard"
    property bool busy: false
    signal disconnectRequested()

    ConnectionActionButton {
        width: parent.width
        glyph: "logout"
        text: L10n.t(card.busy ? "disconnecting" : "disconnect")
        busy: card.busy
        busySize: 22
        busyStroke: 2.5
        enabled: !card.busy
        destructive: true
        onClicked: card.disconnectRequested()
    }
}
