#include "core/theme/screen_reader.h"

#include <QAccessible>
#include <QQuickItem>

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
