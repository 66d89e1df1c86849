#include "desktop/freedesktop_notifier.h"

#include "core/utils/log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QVariantMap>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kOpenAction = QStringLiteral("open");
} // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus, QObject* parent)
    : QObject(parent), _bus(std::move(bus)) {
    if (!_bus.isConnected())
        return;
    // Only from the process that owns the service name (Qt follows the name to its owner,
    // also when a daemon is replaced): any other program on the bus could send the same
    // signals. Only the ids of our own notifications count.
    _bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(_actionInvoked(uint, QString)));
    _bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                 SLOT(_closed(uint, uint)));
}

void FreedesktopNotifier::present(const QString& title, const QString& body,
                                  std::function<void()> failed) {
    if (!_bus.isConnected()) {
        qCWarning(lcDesktop).noquote() << "FreedesktopNotifier.present error: no session bus";
        failed();
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    const QString label = actionText.isEmpty() ? appName : actionText;
    // "default" is the click on the notification itself; "open" is the button.
    const QStringList actions{QStringLiteral("default"), label, kOpenAction, label};
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("vorla_wifi")},
                            {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))}};
    call << appName << uint(0) << appIcon << title << body << actions << hints << int(-1);

    auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call, callTimeoutMs), this);
    QPointer<FreedesktopNotifier> self(this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [self, watcher, failed = std::move(failed)] {
                watcher->deleteLater();
                const QDBusPendingReply<uint> reply = *watcher;
                if (reply.isError()) {
                    // The texts name the voucher: only the daemon's error is written.
                    qCWarning(lcDesktop).noquote()
                        << "FreedesktopNotifier.present error: " + reply.error().name() + " " +
                               reply.error().message();
                    failed();
                    return;
                }
                if (self)
                    self->_shown.insert(reply.value());
            });
}

void FreedesktopNotifier::_actionInvoked(uint id, const QString& actionKey) {
    if (!_shown.contains(id))
        return;
    if (actionKey == QLatin1String("default") || actionKey == kOpenAction)
        emit openRequested();
}

void FreedesktopNotifier::_closed(uint id, uint) {
    _shown.remove(id);
}
