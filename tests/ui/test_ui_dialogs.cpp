// The connect dialog, driven offscreen in the real root over the zone simulator: focus,
// the two tabs and their kept texts, Enter, the busy state, the error line, dismissal
// during an attempt, and a successful login.

#include "ui_fixture.h"

#include "core/localization/app_localizations.h"
#include "data/sources/hotspot_login.h"
#include "providers/session_controller.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono;

namespace {
bool hasFocus(UiFixture& ui, const QString& name) {
    QQuickItem* field = ui.item(name);
    return field && field->hasActiveFocus();
}

// The texts a button draws, its label among them.
QList<QQuickItem*> textsOf(QQuickItem* item) {
    QList<QQuickItem*> texts;
    for (QQuickItem* child : item->childItems()) {
        if (child->inherits("QQuickText"))
            texts.append(child);
        texts.append(textsOf(child));
    }
    return texts;
}

// The footer buttons show their whole label: none is cut short with an ellipsis.
bool labelsWhole(UiFixture& ui, const QStringList& buttons) {
    for (const QString& name : buttons) {
        QQuickItem* button = ui.item(name);
        if (!button)
            return false;
        const QList<QQuickItem*> texts = textsOf(button);
        if (texts.isEmpty())
            return false;
        for (QQuickItem* text : texts) {
            if (text->property("truncated").toBool()) {
                qWarning() << name << "cut short:" << text->property("text").toString();
                return false;
            }
        }
    }
    return true;
}

// Logins take a while, so that a test can act while one runs.
void slowLogins(UiFixture& ui) {
    ui.holder->hotspotLogin()->verifyPause = milliseconds(400);
}
} // namespace

class UiDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void opensOnTheVoucherTabWithTheFocus() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.openConnectDialog());
        // The Wi-Fi step ran first, with its own dialog.
        QVERIFY(ui.waitGone(QStringLiteral("connectingDialog")));
        QVERIFY(ui.waitFor([&] { return hasFocus(ui, QStringLiteral("voucherField")); }));
        QCOMPARE(ui.find(QStringLiteral("connectTabs"))->property("currentIndex").toInt(), 0);
        QVERIFY(!ui.shown(QStringLiteral("connectError")));

        QVERIFY(ui.click(QStringLiteral("memberTab")));
        QVERIFY(ui.waitFor([&] { return hasFocus(ui, QStringLiteral("usernameField")); }));
        // Enter in the user-name field moves on to the password.
        ui.typeText(QStringLiteral("rindra"));
        ui.pressKey(Qt::Key_Return);
        QVERIFY(ui.waitFor([&] { return hasFocus(ui, QStringLiteral("passwordField")); }));
        QVERIFY(!ui.find(QStringLiteral("connectDialog"))->property("busy").toBool());
        QCOMPARE(ui.item(QStringLiteral("passwordField"))->property("echoMode").toInt(), 2);

        // Back on the voucher tab no focus moves.
        QVERIFY(ui.click(QStringLiteral("voucherTab")));
        ui.settle();
        QVERIFY(!hasFocus(ui, QStringLiteral("voucherField")));
    }

    void emptyVoucherShowsTheErrorAndStaysOpen() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.openConnectDialog());
        QVERIFY(ui.click(QStringLiteral("connectButton")));
        QVERIFY(ui.waitShown(QStringLiteral("connectError")));
        // The voucher tab asks for the code; the member tab for a name and a password.
        QCOMPARE(ui.text(QStringLiteral("connectError")),
                 QString::fromUtf8("Saisissez le code du voucher."));
        QCOMPARE(ui.item(QStringLiteral("connectError"))->property("color").value<QColor>(),
                 ui.themeColor(QStringLiteral("error")));
        QVERIFY(ui.shown(QStringLiteral("connectDialog")));
        QVERIFY(ui.item(QStringLiteral("connectButton"))->isEnabled());
        QVERIFY(ui.item(QStringLiteral("cancelButton"))->isEnabled());
        QVERIFY(ui.item(QStringLiteral("scanTextButton"))->isEnabled());
        // The error sits below the two scan buttons.
        ui.settle();
        QVERIFY(ui.item(QStringLiteral("connectError"))->mapToScene(QPointF()).y() >
                ui.item(QStringLiteral("scanQrButton"))->mapToScene(QPointF()).y());

        // Switching tabs keeps the error and the typed texts.
        ui.item(QStringLiteral("voucherField"))->forceActiveFocus();
        ui.typeText(QStringLiteral("AB"));
        QVERIFY(ui.click(QStringLiteral("memberTab")));
        ui.settle();
        QVERIFY(ui.click(QStringLiteral("connectButton")));
        QVERIFY(ui.waitFor([&] {
            return ui.text(QStringLiteral("connectError")) ==
                   ui.tr(QStringLiteral("connect_empty"));
        }));
        QVERIFY(ui.click(QStringLiteral("voucherTab")));
        ui.settle();
        QCOMPARE(ui.text(QStringLiteral("voucherField")), QStringLiteral("AB"));
        QVERIFY(ui.shown(QStringLiteral("connectError")));

        // Cancel closes with false: no message on the home screen.
        QVERIFY(ui.click(QStringLiteral("cancelButton")));
        QVERIFY(ui.waitGone(QStringLiteral("connectDialog")));
        ui.settle();
        QVERIFY(ui.snackBarTexts().isEmpty());
    }

    void enterDuringAnAttemptStartsNothing() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.openConnectDialog());
        slowLogins(ui);
        QSignalSpy logins(&ui.sim, &HotspotSim::sessionStarted);
        QVERIFY(ui.waitFor([&] { return hasFocus(ui, QStringLiteral("voucherField")); }));
        ui.typeText(UiFixture::demoVoucher());
        ui.pressKey(Qt::Key_Return);
        QObject* dialog = ui.find(QStringLiteral("connectDialog"));
        QVERIFY(ui.waitFor([&] { return dialog->property("busy").toBool(); }));
        QVERIFY(!ui.item(QStringLiteral("connectButton"))->isEnabled());
        QVERIFY(!ui.item(QStringLiteral("cancelButton"))->isEnabled());
        QVERIFY(!ui.item(QStringLiteral("scanTextButton"))->isEnabled());
        QVERIFY(!ui.item(QStringLiteral("scanQrButton"))->isEnabled());
        QVERIFY(ui.find(QStringLiteral("connectButton"))->property("busy").toBool());
        // The field stays editable; Enter again starts no second attempt.
        ui.pressKey(Qt::Key_Return);
        ui.pressKey(Qt::Key_Return);

        // The session is active: the dialog closes itself and the home screen says so.
        QVERIFY(ui.waitGone(QStringLiteral("connectDialog"), 10000));
        QVERIFY(ui.waitFor([&] { return ui.snackBarTexts().size() == 1; }));
        QCOMPARE(ui.snackBarTexts(), QStringList{ui.tr(QStringLiteral("connect_success"))});
        QCOMPARE(logins.size(), 1);
        QVERIFY(ui.waitShown(QStringLiteral("sessionHero")));
        QCOMPARE(ui.controller()->account()->isVoucher(), std::optional<bool>(true));
    }

    void dismissalDuringAnAttemptReturnsFalse() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.openConnectDialog());
        slowLogins(ui);
        QVERIFY(ui.waitFor([&] { return hasFocus(ui, QStringLiteral("voucherField")); }));
        ui.typeText(UiFixture::demoVoucher());
        QVERIFY(ui.click(QStringLiteral("connectButton")));
        QObject* dialog = ui.find(QStringLiteral("connectDialog"));
        QVERIFY(ui.waitFor([&] { return dialog->property("busy").toBool(); }));
        // The attempt has reached the hotspot's login page.
        QVERIFY(
            ui.waitFor([&] { return ui.sim.lastChallenge(QHostAddress::LocalHost).has_value(); }));

        // A click outside closes it at once, although the attempt still runs.
        QTest::mouseClick(ui.view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 770));
        QVERIFY(ui.waitGone(QStringLiteral("connectDialog"), 1000));
        QVERIFY(ui.controller()->monitor()->loading() ||
                !ui.controller()->monitor()->snapshot()->connected);

        // The controller's work still completes (its refresh is the login's last step); its
        // result is not shown.
        QVERIFY(ui.waitFor(
            [&] {
                return !ui.controller()->monitor()->loading() &&
                       ui.controller()->monitor()->snapshot() &&
                       ui.controller()->monitor()->snapshot()->connected;
            },
            10000));
        ui.settle();
        QVERIFY(ui.snackBarTexts().isEmpty());
    }

    void failedLoginKeepsTheDialogOpen() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.openConnectDialog());
        QVERIFY(ui.click(QStringLiteral("memberTab")));
        QVERIFY(ui.waitFor([&] { return hasFocus(ui, QStringLiteral("usernameField")); }));
        ui.typeText(QStringLiteral("rindra"));
        ui.item(QStringLiteral("passwordField"))->forceActiveFocus();
        ui.typeText(QStringLiteral("wrong"));
        ui.pressKey(Qt::Key_Return);
        QVERIFY(ui.waitShown(QStringLiteral("connectError"), 10000));
        QVERIFY(!ui.text(QStringLiteral("connectError")).isEmpty());
        QVERIFY(ui.shown(QStringLiteral("connectDialog")));
        QVERIFY(!ui.find(QStringLiteral("connectDialog"))->property("busy").toBool());
        ui.settle();
        const qreal height = ui.find(QStringLiteral("connectDialog"))->property("height").toReal();

        // A new attempt clears the message at its start, without the dialog changing size,
        // and the right password gets in.
        ui.item(QStringLiteral("passwordField"))->setProperty("text", QString());
        ui.item(QStringLiteral("passwordField"))->forceActiveFocus();
        ui.typeText(QStringLiteral("demo-membre"));
        slowLogins(ui);
        ui.pressKey(Qt::Key_Return);
        QVERIFY(ui.waitGone(QStringLiteral("connectError")));
        ui.settle(100);
        QCOMPARE(ui.find(QStringLiteral("connectDialog"))->property("height").toReal(), height);
        QVERIFY(ui.waitGone(QStringLiteral("connectDialog"), 10000));
        QCOMPARE(ui.controller()->account()->isVoucher(), std::optional<bool>(false));
        QVERIFY(ui.sim.hasSession(QStringLiteral("rindra")));
    }

    void loginErrorInTheInterfaceLanguage_data() {
        QTest::addColumn<QString>("locale");
        QTest::newRow("English") << QStringLiteral("en");
        QTest::newRow("Malagasy") << QStringLiteral("mg");
    }

    void loginErrorInTheInterfaceLanguage() {
        QFETCH(QString, locale);
        UiFixture ui;
        QVERIFY2(ui.start(UiOptions{.locale = locale}), qPrintable(ui.error));
        QVERIFY(ui.openConnectDialog());
        QVERIFY(ui.waitFor([&] { return hasFocus(ui, QStringLiteral("voucherField")); }));
        ui.typeText(QStringLiteral("NOPE42"));
        ui.pressKey(Qt::Key_Return);
        QVERIFY(ui.waitShown(QStringLiteral("connectError"), 10000));
        const QString expected =
            AppLocalizations::translate(locale, QStringLiteral("login_invalid"));
        QVERIFY(expected !=
                AppLocalizations::translate(QStringLiteral("fr"), QStringLiteral("login_invalid")));
        QCOMPARE(ui.text(QStringLiteral("connectError")), expected);
    }

    // A code refused by the router: why, in the dialog, which stays open for another try;
    // a code typed in lower case is told that case matters.
    void refusedCodeSaysWhy_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::newRow("unknown code") << "VXZZZZ"
                                      << "login_invalid";
        QTest::newRow("typed in lower case") << "vxkqtp"
                                             << "login_case_hint";
    }
    void refusedCodeSaysWhy() {
        QFETCH(QString, code);
        QFETCH(QString, key);
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.openConnectDialog());
        ui.typeText(code);
        ui.pressKey(Qt::Key_Return);
        QVERIFY(ui.waitShown(QStringLiteral("connectError"), 10000));
        QCOMPARE(ui.text(QStringLiteral("connectError")), ui.tr(key));
        QVERIFY(ui.shown(QStringLiteral("connectDialog")));
        QVERIFY(!ui.controller()->account()->voucherExpired());
    }

    void voucherTypedWithSpacesAroundLogsIn() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.openConnectDialog());
        QVERIFY(ui.waitFor([&] { return hasFocus(ui, QStringLiteral("voucherField")); }));
        ui.typeText(QStringLiteral("  ") + UiFixture::demoVoucher() + QStringLiteral(" "));
        ui.pressKey(Qt::Key_Return);
        QVERIFY(ui.waitGone(QStringLiteral("connectDialog"), 10000));
        QVERIFY(ui.sim.hasSession(UiFixture::demoVoucher()));
        QCOMPARE(ui.controller()->account()->voucher(), UiFixture::demoVoucher());
    }

    // At 150 % text the footer buttons keep their whole label (on two lines where needed),
    // in the connect dialog as in the logout confirmation.
    void footerLabelsFitAtLargeText_data() {
        QTest::addColumn<QString>("locale");
        for (const char* locale : {"fr", "en", "mg"})
            QTest::newRow(locale) << QString::fromLatin1(locale);
    }
    void footerLabelsFitAtLargeText() {
        QFETCH(QString, locale);
        UiFixture ui;
        UiOptions options;
        options.locale = locale;
        options.textScale = 1.5;
        QVERIFY2(ui.start(options), qPrintable(ui.error));
        QVERIFY(ui.openConnectDialog());
        ui.settle();
        QVERIFY(labelsWhole(ui, {QStringLiteral("connectButton"), QStringLiteral("cancelButton")}));
        // The default button still comes first.
        const QPointF connect = ui.item(QStringLiteral("connectButton"))->position();
        const QPointF cancel = ui.item(QStringLiteral("cancelButton"))->position();
        QVERIFY(connect.y() < cancel.y() ||
                (connect.y() == cancel.y() && connect.x() < cancel.x()));
        ui.pressKey(Qt::Key_Escape);
        QVERIFY(ui.waitGone(QStringLiteral("connectDialog")));

        QVERIFY(ui.startSession());
        QVERIFY(ui.click(ui.connectionButton(QStringLiteral("disconnect"))));
        QVERIFY(ui.waitShown(QStringLiteral("disconnectDialog")));
        ui.settle();
        QVERIFY(labelsWhole(
            ui, {QStringLiteral("disconnectConfirm"), QStringLiteral("disconnectCancel")}));
    }

    void scanScreensFromTheDialogReturnNothing() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.openConnectDialog());
        QVERIFY(ui.click(QStringLiteral("scanQrButton")));
        QVERIFY(ui.waitShown(QStringLiteral("qrScanScreen")));
        // Nothing was tried yet: the instruction, not a failure.
        QCOMPARE(ui.find(QStringLiteral("scanMessage"))->property("message").toString(),
                 ui.tr(QStringLiteral("scan_hint")));
        QVERIFY(ui.click(QStringLiteral("appBarBack")));
        QVERIFY(ui.waitGone(QStringLiteral("qrScanScreen")));
        // The dialog is as it was.
        QVERIFY(ui.shown(QStringLiteral("connectDialog")));
        QVERIFY(!ui.shown(QStringLiteral("connectError")));
        QVERIFY(!ui.find(QStringLiteral("connectDialog"))->property("busy").toBool());
    }
};

QTEST_MAIN(UiDialogsTest)
#include "test_ui_dialogs.moc"
