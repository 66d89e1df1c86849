import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import VorlaFluent
import Vorla

// The About page: what the application does, the zone's tariffs, who made it and a link
// to the developer's web page.
Page {
    id: screen
    objectName: "infoScreen"
    property bool alive: true
    Component.onDestruction: alive = false

    InfoView {
        id: view
        controller: SessionController
    }

    title: L10n.t("info")
    header: AppBar {
        title: screen.title
        showBack: true
        backTooltip: L10n.t("back")
        onBackRequested: Navigator.pop()
    }

    function openPortfolio() {
        const self = screen;
        Links.openAsync(view.developerUrl).then(function(opened) {
            if (!opened && self.alive)
                Navigator.showSnackBar(L10n.t("url_open_failed"));
        });
    }

    component SectionLabel: Label {
        property string label
        leftPadding: 16
        topPadding: 12
        bottomPadding: 0
        text: label.toUpperCase()
        font.family: FluentTheme.fontFamily
        font.pixelSize: FluentTheme.textSize(12)
        font.weight: Font.DemiBold
        font.letterSpacing: 1.2
        color: FluentTheme.muted
    }

    component PriceCard: Rectangle {
        id: price
        required property zoneTariff tariff
        required property string title
        required property string description
        readonly property bool popular: tariff.popular
        // The width its longest title word, or its price, needs: a title wraps between
        // words only, a price not at all.
        readonly property real minimumWidth: Math.max(longestWord.implicitWidth, priceWidth.implicitWidth) + 20
        objectName: "priceCard"
        implicitHeight: lines.implicitHeight + lines.y + 12
        radius: FluentTheme.radius
        color: FluentTheme.surface
        border.color: FluentTheme.stroke
        border.width: FluentTheme.borderWidth

        Text {
            id: longestWord
            visible: false
            text: price.title.split(/\s+/).join("\n")
            font: FluentTheme.titleSmall
        }
        Text {
            id: priceWidth
            visible: false
            text: price.tariff.price
            font: priceLabel.font
        }
        ColumnLayout {
            id: lines
            objectName: "priceLines"
            x: 10
            y: price.popular ? 24 : 12
            width: price.width - 20
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: price.title
                font: FluentTheme.titleSmall
                wrapMode: Text.WordWrap
            }
            Label {
                id: priceLabel
                Layout.fillWidth: true
                text: price.tariff.price
                font.family: FluentTheme.fontFamily
                font.pixelSize: FluentTheme.textSize(17)
                font.weight: Font.ExtraBold
                color: FluentTheme.primary
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                text: price.description
                font: FluentTheme.bodySmall
                color: FluentTheme.muted
                wrapMode: Text.Wrap
            }
        }
        Rectangle {
            objectName: "popularBadge"
            visible: price.popular
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 4
            width: badgeText.implicitWidth + 10
            height: badgeText.implicitHeight + 4
            radius: FluentTheme.radius
            color: FluentTheme.tertiaryContainer
            Accessible.role: Accessible.StaticText
            Accessible.name: badgeText.text
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: L10n.t("popular")
                font.family: FluentTheme.fontFamily
                font.pixelSize: FluentTheme.textSize(10)
                font.weight: Font.Bold
                color: FluentTheme.tertiaryContainerForeground
            }
        }
    }

    RefreshableList {
        anchors.fill: parent

        Card {
            width: parent.width
            ColumnLayout {
                width: parent.width
                spacing: 8
                RowLayout {
                    spacing: 10
                    Icon {
                        name: "wifi_tethering"
                        size: 24
                        color: FluentTheme.primary
                    }
                    Label {
                        text: L10n.t("app_title")
                        font: FluentTheme.titleMedium
                    }
                }
                Label {
                    Layout.fillWidth: true
                    text: L10n.t("about_app")
                    font: FluentTheme.bodySmall
                    color: FluentTheme.secondaryText
                    lineHeight: 1.6
                    wrapMode: Text.Wrap
                }
            }
        }

        SectionLabel {
            objectName: "pricingLabel"
            visible: view.groups.count > 0
            label: L10n.t("pricing")
        }
        Card {
            objectName: "pricingCard"
            width: parent.width
            visible: view.groups.count > 0
            Column {
                width: parent.width
                spacing: 16
                Repeater {
                    model: view.groups
                    Column {
                        id: group
                        required property string label
                        required property TariffRowModel rows
                        objectName: "tariffGroup"
                        width: parent.width
                        spacing: 8
                        Label {
                            objectName: "groupLabel"
                            visible: group.label.length > 0
                            text: group.label
                            font.family: FluentTheme.fontFamily
                            font.pixelSize: FluentTheme.textSize(13)
                            font.weight: Font.Bold
                        }
                        Repeater {
                            model: group.rows
                            // The cards of a row share its width equally and take the
                            // height of the tallest; with large text, fewer go side by
                            // side, so that every title word fits its card.
                            Flow {
                                id: priceRow
                                required property TariffModel cards
                                readonly property int count: cards.count
                                readonly property int columns: {
                                    let widest = 0;
                                    for (let i = 0; i < cardRepeater.count; ++i) {
                                        const card = cardRepeater.itemAt(i);
                                        if (card)
                                            widest = Math.max(widest, card.minimumWidth);
                                    }
                                    let n = Math.max(1, count);
                                    while (n > 1 && (width - spacing * (n - 1)) / n < widest)
                                        --n;
                                    return n;
                                }
                                readonly property real cardWidth: Math.floor((width - spacing * (columns - 1)) / columns)
                                property real tallest: 0
                                objectName: "tariffRow"
                                width: parent.width
                                spacing: 8
                                Repeater {
                                    id: cardRepeater
                                    model: priceRow.cards
                                    PriceCard {
                                        width: priceRow.cardWidth
                                        height: Math.max(implicitHeight, priceRow.tallest)
                                        onImplicitHeightChanged: priceRow.measure()
                                        Component.onCompleted: priceRow.measure()
                                    }
                                }
                                function measure() {
                                    let tallest = 0;
                                    for (let i = 0; i < cardRepeater.count; ++i) {
                                        const card = cardRepeater.itemAt(i);
                                        if (card)
                                            tallest = Math.max(tallest, card.implicitHeight);
                                    }
                                    priceRow.tallest = tallest;
                                }
                            }
                        }
                    }
                }
            }
        }

        SectionLabel { label: L10n.t("developed_by") }
        Card {
            width: parent.width
            RowLayout {
                width: parent.width
                spacing: 12
                Rectangle {
                    implicitWidth: 44
                    implicitHeight: 44
                    radius: 22
                    color: Qt.rgba(FluentTheme.accent.r, FluentTheme.accent.g, FluentTheme.accent.b, 0.14)
                    Icon {
                        anchors.centerIn: parent
                        name: "code"
                        size: 22
                        color: FluentTheme.primary
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        objectName: "developerName"
                        Layout.fillWidth: true
                        text: L10n.t("dev_name")
                        font: FluentTheme.titleMedium
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        text: L10n.t("dev_role")
                        font: FluentTheme.bodySmall
                        color: FluentTheme.secondaryText
                        elide: Text.ElideRight
                    }
                }
            }
        }

        SectionLabel { label: L10n.t("portfolio") }
        Card {
            width: parent.width
            contentPadding: 8
            ListTile {
                objectName: "portfolioLine"
                width: parent.width
                glyph: "public"
                text: L10n.t("portfolio")
                subtitle: view.developerUrl
                Accessible.role: Accessible.Link
                trailing: Icon {
                    name: "open_in_new"
                    color: FluentTheme.secondaryText
                }
                onClicked: screen.openPortfolio()
            }
        }
    }
}
