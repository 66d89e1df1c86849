#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QQuickItem>

// What the screens tell a screen reader beyond the tree: a state change a sighted user
// sees without the focus moving (a login's result, the router gone). From Qt 6.8 that is
// an announcement; before, the item's role (a notification, an alert) appearing in the
// tree is what screen readers read. And what a modal dialog covers: Qt Quick leaves the
// controls behind it in the tree, showing, so a screen reader's user could walk out of the
// dialog into them.
class ScreenReader : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ScreenReader(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE void announce(QQuickItem* item, const QString& text, bool assertive = false);
    // While a modal dialog (a popup) is open, everything else of its window is left out of
    // the tree; showBehind puts back what hideBehind took out for it. Nothing happens while
    // no assistive technology is listening. The dialog's footer is read after its content
    // (Qt Quick 6.4 reads the children in the order they were made: the footer first).
    Q_INVOKABLE void hideBehind(QObject* dialog);
    Q_INVOKABLE void showBehind(QObject* dialog);
    // How many announcements were made (tests).
    int announced() const { return _announced; }

private:
    int _announced = 0;
    // The Accessible objects each open dialog turned to ignored.
    QHash<QObject*, QList<QPointer<QObject>>> _hidden;
};
