pragma Singleton
import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T

// The root navigation of the application (its navigator key): the page stack, pages
// opened for a result above everything else, modal dialogs and the snack bar queue.
// The application root registers itself here when it is built.
QtObject {
    // A modal dialog opened or closed (the root leaves what it covers out of the
    // accessibility tree meanwhile).
    signal modalOpened(var dialog)
    signal modalClosed(var dialog)
    property Item root: null
    // The stack by its C++ type: the style's StackView is a QML type, which a test program
    // that builds one engine after another (under Qt 6.8) meets as two different types.
    property T.StackView stack: null
    property SnackBarHost snackBars: null
    property Component pageRoute: null
    // The dialogs and pages open now. Holding them here keeps the script engine from
    // collecting them while they are shown.
    property var shown: []

    function _hold(object) {
        shown = shown.concat([object]);
    }

    // Where the keyboard focus goes back to when each of them closes, and the same for the
    // pages pushed on the stack: { object, item, reason } records.
    property var openers: []

    function _release(object) {
        shown = shown.filter(function(other) { return other !== object; });
    }

    function _inside(item, popup) {
        const holder = popup.contentItem ? popup.contentItem.parent : null;
        for (let at = item; at; at = at.parent)
            if (at === holder)
                return true;
        return false;
    }

    // The control that has the keyboard focus now, with the reason it got it; in a dialog or
    // page that is closing, the control that opened that one.
    function _focusNow() {
        const window = root ? root.Window.window : null;
        const item = window ? window.activeFocusItem : null;
        for (let i = openers.length - 1; i >= 0; --i) {
            const entry = openers[i];
            if (entry.object && entry.object.opened === false && _inside(item, entry.object))
                return { item: entry.item, reason: entry.reason };
        }
        return { item: item, reason: item && item.focusReason !== undefined ? item.focusReason
                                                                              : Qt.OtherFocusReason };
    }

    // `now`: _focusNow() before `object` opened.
    function _remember(object, now) {
        openers = openers.concat([{ object: object, item: now.item, reason: now.reason }]);
    }

    // Gives the focus back to the control that opened `object`, unless a dialog or page
    // opened after it is still open (it keeps the focus) or the control is gone. Called
    // before `object` leaves `shown`.
    function _giveBack(object) {
        const entry = openers.find(function(other) { return other.object === object; });
        openers = openers.filter(function(other) { return other.object !== object; });
        if (!entry || !entry.item)
            return;
        const at = shown.indexOf(object);
        const above = at >= 0 ? shown.slice(at + 1) : shown;
        for (let i = 0; i < above.length; ++i)
            if (above[i].visible)
                return;
        if (!entry.item.visible || !entry.item.enabled)
            return;
        entry.item.forceActiveFocus(entry.reason);
        // It may have had the focus back already, for another reason (the stack's own).
        if (entry.item.focusReason !== undefined)
            entry.item.focusReason = entry.reason;
    }

    function push(component, properties) {
        if (!stack)
            return null;
        const now = _focusNow();
        const page = stack.push(component, properties || {});
        _remember(page, now);
        return page;
    }

    function pop() {
        if (!stack || stack.depth <= 1)
            return;
        const page = stack.currentItem;
        stack.pop();
        // The stack hands the focus to the page below once its transition is over: the
        // opener takes it back then.
        const target = stack;
        const done = function() {
            if (target.busy)
                return;
            target.busyChanged.disconnect(done);
            _giveBack(page);
        };
        target.busyChanged.connect(done);
        done();
    }

    // Opens a full page above the stack and any dialog; done(result) runs when the page
    // closes, with the value the page finished with (undefined for the back action).
    function openPage(component, properties, done) {
        if (!root || !pageRoute)
            return null;
        const now = _focusNow();
        const route = pageRoute.createObject(root, { pageComponent: component,
                                                     pageProperties: properties || {} });
        route.finished.connect(function(result) {
            if (done)
                done(result);
        });
        _hold(route);
        _remember(route, now);
        route.closed.connect(function() {
            _giveBack(route);
            _release(route);
        });
        route.open();
        return route;
    }

    // Opens a modal dialog; done(result) runs once when it closes (false when it was
    // dismissed). The dialog is destroyed after it closed.
    function showDialog(component, properties, done) {
        if (!root)
            return null;
        const now = _focusNow();
        const dialog = component.createObject(root, properties || {});
        let reported = false;
        dialog.finished.connect(function(result) {
            if (reported)
                return;
            reported = true;
            if (done)
                done(result === true);
        });
        let released = false;
        dialog.closed.connect(function() {
            // A popup may report its closing again while it is being destroyed.
            if (released)
                return;
            released = true;
            if (!reported) {
                reported = true;
                if (done)
                    done(false);
            }
            modalClosed(dialog);
            _giveBack(dialog);
            _release(dialog);
            if (typeof dialog.destroy === "function")
                dialog.destroy(500);
        });
        _hold(dialog);
        _remember(dialog, now);
        dialog.open();
        if (dialog.modal)
            modalOpened(dialog);
        return dialog;
    }

    // Queues a snack bar message with one text and, optionally, one action.
    function showSnackBar(text, actionText, action) {
        if (snackBars)
            snackBars.enqueue(text, actionText || "", action || null);
    }
}
