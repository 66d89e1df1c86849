import QtQuick
import QtQuick.Layouts
import VorlaFluent
import Vorla

// Below the session hero: the one way to end the session.
Card {
    id: card
    objectName: "disconnectCard"
    signal disconnectRequested()

    ConnectionActionButton {
        width: parent.width
        glyph: "logout"
        text: L10n.t("disconnect")
        destructive: true
        onClicked: card.disconnectRequested()
    }
}
