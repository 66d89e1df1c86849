// The alerts as desktop notifications: NotificationService hands them to the freedesktop
// notifier, which calls Notify on python-dbusmock's notification daemon on a private bus.

#include "desktop/freedesktop_notifier.h"
#include "services/notification_service.h"

#include "dbusmock_calls.h"
#include "log_capture.h"
#include "private_bus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kMock = QStringLiteral("org.freedesktop.DBus.Mock");

QDBusMessage mockCall(const QString& method) {
    return QDBusMessage::createMethodCall(kService, kPath, kMock, method);
}

// The arguments of every Notify call the daemon received, oldest first.
QList<QVariantList> notifyCalls(const QDBusConnection& bus) {
    QDBusMessage call = mockCall(QStringLiteral("GetMethodCalls"));
    call << QStringLiteral("Notify");
    return dbusmockCalls(bus.call(call, QDBus::Block, 5000));
}

QStringList strings(const QVariant& value) {
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QStringList>(value.value<QDBusArgument>());
    return value.toStringList();
}
} // namespace

class TestFreedesktopNotifier : public QObject {
    Q_OBJECT

    PrivateBus _bus;
    QString _skip;

private slots:
    void initTestCase() {
        if (!_bus.start(&_skip) || !_bus.startNotificationDaemon(&_skip))
            qWarning().noquote() << "No private notification daemon:" << _skip;
    }

    void init() {
        if (!_skip.isEmpty() &&
            QTest::currentTestFunction() != QByteArray("withoutADaemonTheWindowShowsIt"))
            QSKIP(qPrintable(_skip));
        _bus.connection().call(mockCall(QStringLiteral("ClearCalls")), QDBus::Block, 5000);
    }

    void alertBecomesANotifyCall() {
        const QString title = QStringLiteral("Expiration imminente");
        const QString body = QStringLiteral("Temps restant : 00:09:58 — VXKQTP");
        FreedesktopNotifier notifier(_bus.connection());
        notifier.actionText = QStringLiteral("Ouvrir");
        notifier.appIcon = QStringLiteral("/tmp/vorla_wifi.png");
        NotificationService notifications;
        notifications.setPresenter(&notifier);
        QSignalSpy inApp(&notifications, &NotificationService::inAppAlert);
        LogCapture log;

        notifications.showAlert(title, body);
        QList<QVariantList> calls;
        QTRY_VERIFY((calls = notifyCalls(_bus.connection())).size() == 1);
        const QVariantList& call = calls.first();
        QCOMPARE(call.size(), 8);
        QCOMPARE(call[0].toString(), QStringLiteral("Vorla Wifi"));
        QCOMPARE(call[2].toString(), QStringLiteral("/tmp/vorla_wifi.png"));
        QCOMPARE(call[3].toString(), title);
        QCOMPARE(call[4].toString(), body);
        const QStringList actions = strings(call[5]);
        QVERIFY2(actions.contains(QStringLiteral("open")), qPrintable(actions.join(',')));
        QCOMPARE(actions.value(actions.indexOf(QStringLiteral("open")) + 1),
                 QStringLiteral("Ouvrir"));
        QTRY_COMPARE(notifier.shownIds().size(), 1); // the daemon's reply has arrived
        QCOMPARE(inApp.size(), 0);                   // and nothing went to the window
        QVERIFY(!log.contains(QStringLiteral("VXKQTP")));
    }

    // The notification's action opens the window; an action on another program's
    // notification does nothing.
    void actionOpensTheWindow_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("ours");
        QTest::addColumn<bool>("opens");
        QTest::newRow("open button") << "open" << true << true;
        QTest::newRow("click on the notification") << "default" << true << true;
        QTest::newRow("another program's notification") << "open" << false << false;
    }
    void actionOpensTheWindow() {
        QFETCH(QString, action);
        QFETCH(bool, ours);
        QFETCH(bool, opens);
        FreedesktopNotifier notifier(_bus.connection());
        QSignalSpy opened(&notifier, &FreedesktopNotifier::openRequested);
        bool failed = false;
        notifier.present(QStringLiteral("t"), QStringLiteral("b"), [&] { failed = true; });
        QTRY_COMPARE(notifier.shownIds().size(), 1);
        const uint shown = notifier.shownIds().first();
        const uint id = ours ? shown : shown + 1000;
        QDBusMessage emitSignal = mockCall(QStringLiteral("EmitSignal"));
        emitSignal << kService << QStringLiteral("ActionInvoked") << QStringLiteral("us")
                   << QVariantList{QVariant::fromValue(id), action};
        const QDBusMessage reply = _bus.connection().call(emitSignal, QDBus::Block, 5000);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        if (!opens) {
            // Signals arrive in order: once one for our notification has opened the window,
            // the other one has been handled, and opened nothing.
            QDBusMessage ourSignal = mockCall(QStringLiteral("EmitSignal"));
            ourSignal << kService << QStringLiteral("ActionInvoked") << QStringLiteral("us")
                      << QVariantList{QVariant::fromValue(shown), QStringLiteral("open")};
            QCOMPARE(_bus.connection().call(ourSignal, QDBus::Block, 5000).type(),
                     QDBusMessage::ReplyMessage);
        }
        QTRY_COMPARE(opened.size(), 1);
        QVERIFY(!failed);
    }

    // Only the notification service may say that the user chose our notification: another
    // program on the bus sending the same signal with our id opens nothing.
    void actionFromAnotherSenderIsIgnored() {
        FreedesktopNotifier notifier(_bus.connection());
        QSignalSpy opened(&notifier, &FreedesktopNotifier::openRequested);
        notifier.present(QStringLiteral("t"), QStringLiteral("b"), [] {});
        QTRY_COMPARE(notifier.shownIds().size(), 1);
        const uint shown = notifier.shownIds().first();

        QDBusConnection forger = QDBusConnection::connectToBus(_bus.address(), u"forger"_s);
        const auto disconnect =
            qScopeGuard([] { QDBusConnection::disconnectFromBus(u"forger"_s); });
        QVERIFY(forger.isConnected());
        QDBusMessage forged = QDBusMessage::createSignal(kPath, kService, u"ActionInvoked"_s);
        forged << shown << QStringLiteral("open");
        QVERIFY(forger.send(forged));
        // Sent to us alone, too.
        QDBusMessage direct = QDBusMessage::createTargetedSignal(
            _bus.connection().baseService(), kPath, kService, u"ActionInvoked"_s);
        direct << shown << QStringLiteral("default");
        QVERIFY(forger.send(direct));
        // The bus hands on a sender's messages in order: once it has answered the forger,
        // both signals are on their way to us, ahead of the daemon's.
        QVERIFY(forger
                    .call(QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s,
                                                         u"/org/freedesktop/DBus"_s,
                                                         u"org.freedesktop.DBus"_s, u"GetId"_s))
                    .type() == QDBusMessage::ReplyMessage);

        QDBusMessage genuine = mockCall(QStringLiteral("EmitSignal"));
        genuine << kService << QStringLiteral("ActionInvoked") << QStringLiteral("us")
                << QVariantList{QVariant::fromValue(shown), QStringLiteral("open")};
        QCOMPARE(_bus.connection().call(genuine, QDBus::Block, 5000).type(),
                 QDBusMessage::ReplyMessage);
        QTRY_COMPARE(opened.size(), 1);
        // Whatever came after the daemon's signal has come too.
        QTest::qWait(0);
        QCOMPARE(opened.size(), 1);
    }

    // A bus without a notification daemon: the alert goes to the window, and only the
    // daemon's error is logged, never the texts.
    void withoutADaemonTheWindowShowsIt() {
        PrivateBus bare;
        QString why;
        if (!bare.start(&why))
            QSKIP(qPrintable(why));
        FreedesktopNotifier notifier(bare.connection());
        NotificationService notifications;
        notifications.setPresenter(&notifier);
        QSignalSpy inApp(&notifications, &NotificationService::inAppAlert);
        LogCapture log;
        notifications.showAlert(QStringLiteral("Temps de connexion épuisé"),
                                QStringLiteral("La session hotspot va se terminer. — VXKQTP"));
        QTRY_COMPARE(inApp.size(), 1);
        QCOMPARE(inApp[0][0].toString(), QStringLiteral("Temps de connexion épuisé"));
        QCOMPARE(log.count(QStringLiteral("FreedesktopNotifier.present error: ")), 1);
        QVERIFY(!log.contains(QStringLiteral("VXKQTP")));
    }
};

QTEST_GUILESS_MAIN(TestFreedesktopNotifier)
#include "test_freedesktop_notifier.moc"
