import QtQuick
import VorlaFluent

// Shows the queued snack bar messages one after the other, floating above the content at
// the bottom of the window.
Item {
    id: host
    // How long one message stays (ms); tests shorten it.
    property int displayDuration: 4000
    // Every message shown so far, oldest first: [{ text, actionText }].
    property var history: []
    property var queue: []
    property var current: null
    readonly property bool showing: current !== null

    function enqueue(text, actionText, action) {
        const entry = { text: String(text), actionText: actionText, action: action };
        history = history.concat([{ text: entry.text, actionText: actionText }]);
        queue = queue.concat([entry]);
        if (!current)
            next();
    }

    function next() {
        if (queue.length === 0) {
            current = null;
            return;
        }
        current = queue[0];
        queue = queue.slice(1);
        timer.restart();
    }

    function dismiss() {
        timer.stop();
        next();
    }

    Timer {
        id: timer
        interval: host.displayDuration
        onTriggered: host.next()
    }

    SnackBar {
        id: bar
        objectName: "snackBar"
        visible: host.current !== null
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        text: host.current ? host.current.text : ""
        actionText: host.current ? host.current.actionText : ""
        onActionTriggered: {
            const action = host.current ? host.current.action : null;
            host.dismiss();
            if (action)
                action();
        }
    }
}
