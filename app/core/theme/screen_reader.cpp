#include "core/theme/screen_reader.h"

#include <QAccessible>
#include <QMetaType>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqml.h>

namespace {
// The Accessible object attached to an item, made when it has none. Its type is Qt Quick's
// own (private): found by name once.
QObject* accessibleOf(QQuickItem* item) {
    static const QMetaObject* const type =
        QMetaType::fromName("QQuickAccessibleAttached*").metaObject();
    if (!type)
        return nullptr;
    const QQmlAttachedPropertiesFunc attach = qmlAttachedPropertiesFunction(item, type);
    return attach ? qmlAttachedPropertiesObject(item, attach, true) : nullptr;
}

// The item a popup shows itself in (Qt Quick's popup item): its content's parent.
QQuickItem* popupItemOf(QObject* popup) {
    const auto* content = popup ? popup->property("contentItem").value<QQuickItem*>() : nullptr;
    return content ? content->parentItem() : nullptr;
}

// Every item of the tree a screen reader reads but the dialog and the items that hold it.
void collectBehind(QAccessibleInterface* node, QQuickItem* dialog, QList<QQuickItem*>* behind) {
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        auto* item = child ? qobject_cast<QQuickItem*>(child->object()) : nullptr;
        if (!item || item == dialog)
            continue;
        if (!item->isAncestorOf(dialog))
            behind->append(item);
        collectBehind(child, dialog, behind);
    }
}
} // namespace

void ScreenReader::announce(QQuickItem* item, const QString& text, bool assertive) {
    if (!item || text.isEmpty())
        return;
    ++_announced;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (!QAccessible::isActive())
        return;
    QAccessibleAnnouncementEvent event(item, text);
    event.setPoliteness(assertive ? QAccessible::AnnouncementPoliteness::Assertive
                                  : QAccessible::AnnouncementPoliteness::Polite);
    QAccessible::updateAccessibility(&event);
#else
    Q_UNUSED(assertive);
#endif
}

void ScreenReader::hideBehind(QObject* dialog) {
    QQuickItem* shown = popupItemOf(dialog);
    // Footer and content never overlap: the order changes nothing on screen.
    auto* content = dialog ? dialog->property("contentItem").value<QQuickItem*>() : nullptr;
    auto* footer = dialog ? dialog->property("footer").value<QQuickItem*>() : nullptr;
    if (content && footer && footer->parentItem() == content->parentItem())
        footer->stackAfter(content);
    if (!shown || !shown->window() || !QAccessible::isActive() || _hidden.contains(dialog))
        return;
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(shown->window());
    if (!window)
        return;
    QList<QQuickItem*> behind;
    collectBehind(window, shown, &behind);
    QList<QPointer<QObject>>& hidden = _hidden[dialog];
    for (QQuickItem* item : std::as_const(behind)) {
        QObject* accessible = accessibleOf(item);
        if (!accessible || accessible->property("ignored").toBool())
            continue;
        QAccessibleEvent gone(item, QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&gone);
        accessible->setProperty("ignored", true);
        hidden.append(accessible);
    }
}

void ScreenReader::showBehind(QObject* dialog) {
    const QList<QPointer<QObject>> hidden = _hidden.take(dialog);
    for (const QPointer<QObject>& accessible : hidden) {
        if (!accessible)
            continue;
        accessible->setProperty("ignored", false);
        if (auto* item = qobject_cast<QQuickItem*>(accessible->parent())) {
            QAccessibleEvent back(item, QAccessible::ObjectShow);
            QAccessible::updateAccessibility(&back);
        }
    }
}
