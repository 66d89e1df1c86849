import QtQuick
import QtQuick.Window
import QtQuick.Layouts
import VorlaFluent
import Vorla

// A small window above every other one with the session's figures: the time left, the
// share of the time used and the data used. It can be dragged anywhere and comes back
// where it was left; a double click opens the main window.
Window {
    id: widget
    objectName: "floatingWidget"

    readonly property DesktopStatus status: DesktopShell.status
    readonly property bool connected: status.state !== DesktopStatus.NotConnected
    readonly property bool low: status.state === DesktopStatus.TimeLow
    // The router has not answered since the last reading: its figures, greyed, with its time.
    readonly property bool lastKnown: status.state === DesktopStatus.LastKnown
    property bool placed: false

    title: "Vorla Wifi"
    width: 232
    height: 92
    // A tool window: no task-bar entry of its own, and it never takes the keyboard focus
    // from the window the user works in (on Windows a tool window that does not activate).
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.WindowDoesNotAcceptFocus
    color: FluentTheme.surface
    visible: true

    // The stored place when it is still on one of the screens, else the top right corner.
    function place() {
        const stored = DesktopShell.widgetPosition();
        const screens = Qt.application.screens;
        for (let i = 0; i < screens.length; ++i) {
            const s = screens[i];
            if (stored.x >= s.virtualX && stored.y >= s.virtualY
                    && stored.x + 24 <= s.virtualX + s.width && stored.y + 24 <= s.virtualY + s.height) {
                x = stored.x;
                y = stored.y;
                placed = true;
                return;
            }
        }
        const screen = widget.screen;
        x = screen.virtualX + screen.desktopAvailableWidth - width - 24;
        y = screen.virtualY + 48;
        placed = true;
    }

    Component.onCompleted: place()
    onXChanged: if (placed) saveTimer.restart()
    onYChanged: if (placed) saveTimer.restart()

    Timer {
        id: saveTimer
        interval: 400
        onTriggered: DesktopShell.saveWidgetPosition(widget.x, widget.y)
    }

    Rectangle {
        anchors.fill: parent
        color: FluentTheme.surface
        border.color: FluentTheme.stroke
        border.width: 1

        MouseArea {
            id: mover
            objectName: "widgetMover"
            anchors.fill: parent
            property point pressedAt
            property point startedAt
            // Moving: by the window manager (system), or here following the pointer (manual).
            property bool moving: false
            property bool manual: false
            // A press only marks the place: a move starts once the pointer has gone past the
            // drag distance, so that the clicks of a double click reach the widget.
            onPressed: function(mouse) {
                moving = false;
                manual = false;
                pressedAt = mover.mapToGlobal(mouse.x, mouse.y);
                startedAt = Qt.point(widget.x, widget.y);
            }
            onPositionChanged: function(mouse) {
                if (!pressed)
                    return;
                const now = mover.mapToGlobal(mouse.x, mouse.y);
                if (!moving) {
                    if (Math.abs(now.x - pressedAt.x) < Qt.styleHints.startDragDistance
                            && Math.abs(now.y - pressedAt.y) < Qt.styleHints.startDragDistance)
                        return;
                    moving = true;
                    // The window manager moves the window where it can; elsewhere it
                    // follows the pointer.
                    manual = !widget.startSystemMove();
                }
                if (manual) {
                    widget.x = startedAt.x + now.x - pressedAt.x;
                    widget.y = startedAt.y + now.y - pressedAt.y;
                }
            }
            onReleased: moving = false
            onCanceled: moving = false
            onDoubleClicked: DesktopShell.openMainWindow()
        }

        RowLayout {
            anchors.fill: parent
            anchors.margins: 12
            spacing: 12

            Icon {
                objectName: "widgetIcon"
                name: widget.lastKnown ? "cloud_off" : widget.connected ? "wifi" : "wifi_off"
                size: 28
                color: widget.low ? FluentTheme.error
                     : widget.connected && !widget.lastKnown ? FluentTheme.primary : FluentTheme.muted
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Label {
                    objectName: "widgetTimeLeft"
                    Layout.fillWidth: true
                    text: widget.connected ? widget.status.timeLeftText : L10n.t("disconnected")
                    font.family: FluentTheme.fontFamily
                    font.pixelSize: widget.connected ? 22 : 16
                    font.weight: Font.Bold
                    color: widget.low ? FluentTheme.error
                         : widget.lastKnown ? FluentTheme.secondaryText : FluentTheme.text
                    elide: Text.ElideRight
                }
                Rectangle {
                    Layout.fillWidth: true
                    visible: widget.status.percentText.length > 0
                    implicitHeight: 6
                    radius: 3
                    color: FluentTheme.stroke
                    Rectangle {
                        width: parent.width * widget.status.usedFraction
                        height: parent.height
                        radius: 3
                        color: widget.low ? FluentTheme.error
                             : widget.lastKnown ? FluentTheme.muted : FluentTheme.primary
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    visible: widget.connected
                    spacing: 8
                    Label {
                        objectName: "widgetPercent"
                        // While last known the row says when, and the bar keeps the share.
                        visible: text.length > 0 && !widget.lastKnown
                        text: widget.status.percentText
                        font: FluentTheme.labelLarge
                    }
                    Label {
                        objectName: "widgetData"
                        Layout.fillWidth: true
                        text: widget.lastKnown ? L10n.t("last_read") + widget.status.lastReadText
                                               : L10n.t("notif_data") + widget.status.dataText
                        font: FluentTheme.bodySmall
                        color: FluentTheme.secondaryText
                        horizontalAlignment: Text.AlignRight
                        elide: Text.ElideLeft
                    }
                }
            }
        }
    }
}
