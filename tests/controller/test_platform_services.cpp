#include "services/floating_widget_service.h"
#include "services/notification_service.h"

#include "log_capture.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

namespace {
// A presenter that shows the alert or, like a desktop without notifications, cannot.
class FakePresenter : public AlertPresenter {
public:
    bool shows = true;
    QStringList shown;
    void present(const QString& title, const QString& body,
                 std::function<void()> unavailable) override {
        if (!shows) {
            unavailable();
            return;
        }
        shown << title + QLatin1Char('|') + body;
    }
};
} // namespace

class TestPlatformServices : public QObject {
    Q_OBJECT
private slots:
    // A desktop needs no right for its own always-on-top window.
    void floatingWidgetNeedsNoPermission() {
        LogCapture log;
        auto& service = FloatingWidgetService::instance();
        QCOMPARE(QCoro::waitFor(service.checkOverlayPermission()), true);
        QVERIFY(log.lines().isEmpty());
    }

    // The desktop's notification first; what it cannot show reaches the window. The body
    // names the voucher: it is never logged.
    void alertsGoToTheDesktopOrTheWindow() {
        const QString title = QStringLiteral("Expiration imminente");
        const QString body = QStringLiteral("Temps restant : 00:05:00 — VC-1");
        NotificationService notifications;
        QSignalSpy inApp(&notifications, &NotificationService::inAppAlert);
        LogCapture log;

        notifications.showAlert(title, body);
        QCOMPARE(inApp.size(), 1);
        QCOMPARE(inApp[0], (QVariantList{title, body}));

        FakePresenter presenter;
        notifications.setPresenter(&presenter);
        for (int i = 0; i < 3; ++i)
            notifications.showAlert(title, body);
        QCOMPARE(presenter.shown.size(), 3);
        QCOMPARE(inApp.size(), 1);

        presenter.shows = false;
        notifications.showAlert(title, body);
        QCOMPARE(inApp.size(), 2);
        QVERIFY(log.lines().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPlatformServices)
#include "test_platform_services.moc"
