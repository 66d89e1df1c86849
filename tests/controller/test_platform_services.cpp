#include "services/floating_widget_service.h"
#include "services/method_channel.h"
#include "services/notification_service.h"

#include "log_capture.h"

#include <QCoroTask>
#include <QTest>

class TestPlatformServices : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { MethodChannel::setHandler(QStringLiteral("vorla_wifi/floating_widget"), {}); }

    // The desktop host registers no handler: the check logs and answers false, the
    // request only logs.
    void floatingWidgetWithoutHandler() {
        LogCapture log;
        auto& service = FloatingWidgetService::instance();
        QCOMPARE(QCoro::waitFor(service.checkOverlayPermission()), false);
        QCoro::waitFor(service.requestOverlayPermission());
        const QStringList lines = log.lines();
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith("FloatingWidgetService.checkOverlayPermission error: "));
        QVERIFY(lines[0].contains("vorla_wifi/floating_widget"));
        QVERIFY(lines[1].startsWith("FloatingWidgetService.requestOverlayPermission error: "));
    }

    void floatingWidgetWithAHandler_data() {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("granted");
        QTest::newRow("granted") << QVariant(true) << true;
        QTest::newRow("refused") << QVariant(false) << false;
        QTest::newRow("empty answer") << QVariant() << false;
    }
    void floatingWidgetWithAHandler() {
        QFETCH(QVariant, answer);
        QFETCH(bool, granted);
        QStringList methods;
        MethodChannel::setHandler(QStringLiteral("vorla_wifi/floating_widget"),
                                  [&](const QString& method, const QVariant&) {
                                      methods << method;
                                      return MethodChannel::Reply{answer, {}};
                                  });
        LogCapture log;
        QCOMPARE(QCoro::waitFor(FloatingWidgetService::instance().checkOverlayPermission()),
                 granted);
        QCoro::waitFor(FloatingWidgetService::instance().requestOverlayPermission());
        QCOMPARE(methods, (QStringList{"checkOverlayPermission", "requestOverlayPermission"}));
        QVERIFY(log.lines().isEmpty());
    }

    void alertsCompleteAtOnceWithoutEffect() {
        NotificationService notifications;
        LogCapture log;
        for (int i = 0; i < 3; ++i)
            notifications.showAlert(QStringLiteral("Expiration imminente"),
                                    QStringLiteral("Temps restant : 00:05:00 — VC-1"));
        QVERIFY(log.lines().isEmpty()); // the body names the voucher: it is never logged
    }
};

QTEST_GUILESS_MAIN(TestPlatformServices)
#include "test_platform_services.moc"
