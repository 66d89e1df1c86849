pragma Singleton
import QtQuick
import QtQuick.Controls

// The root navigation of the application (its navigator key): the page stack, pages
// opened for a result above everything else, modal dialogs and the snack bar queue.
// The application root registers itself here when it is built.
QtObject {
    property Item root: null
    property StackView stack: null
    property SnackBarHost snackBars: null
    property Component pageRoute: null
    // The dialogs and pages open now. Holding them here keeps the script engine from
    // collecting them while they are shown.
    property var shown: []

    function _hold(object) {
        shown = shown.concat([object]);
    }

    function _release(object) {
        shown = shown.filter(function(other) { return other !== object; });
    }

    function push(component, properties) {
        return stack ? stack.push(component, properties || {}) : null;
    }

    function pop() {
        if (stack && stack.depth > 1)
            stack.pop();
    }

    // Opens a full page above the stack and any dialog; done(result) runs when the page
    // closes, with the value the page finished with (undefined for the back action).
    function openPage(component, properties, done) {
        if (!root || !pageRoute)
            return null;
        const route = pageRoute.createObject(root, { pageComponent: component,
                                                     pageProperties: properties || {} });
        route.finished.connect(function(result) {
            if (done)
                done(result);
        });
        _hold(route);
        route.closed.connect(function() { _release(route); });
        route.open();
        return route;
    }

    // Opens a modal dialog; done(result) runs once when it closes (false when it was
    // dismissed). The dialog is destroyed after it closed.
    function showDialog(component, properties, done) {
        if (!root)
            return null;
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
            _release(dialog);
            if (typeof dialog.destroy === "function")
                dialog.destroy(500);
        });
        _hold(dialog);
        dialog.open();
        return dialog;
    }

    // Queues a snack bar message with one text and, optionally, one action.
    function showSnackBar(text, actionText, action) {
        if (snackBars)
            snackBars.enqueue(text, actionText || "", action || null);
    }
}
