#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QQuickItem>

// What the screens tell a screen reader beyond the tree: a state change a sighted user
// sees without the focus moving (a login's result, the router gone). From Qt 6.8 that is
// an announcement; before, the item's role (a notification, an alert) appearing in the
// tree is what screen readers read.
class ScreenReader : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ScreenReader(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE void announce(QQuickItem* item, const QString& text, bool assertive = false);
    // How many announcements were made (tests).
    int announced() const { return _announced; }

private:
    int _announced = 0;
};
