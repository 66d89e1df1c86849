// Keyboard focus, driven offscreen in the real root over the zone simulator: Tab reaches
// every control of the connect dialog and of the settings in reading order, and the focus
// ring shows for keyboard focus only.

#include "ui_fixture.h"

#include "providers/session_controller.h"

#include <QQuickWindow>
#include <QTest>

namespace {
// The objectName of the focused item, or of its nearest named ancestor.
QString focusedName(UiFixture& ui) {
    for (QQuickItem* item = ui.view->activeFocusItem(); item; item = item->parentItem())
        if (!item->objectName().isEmpty())
            return item->objectName();
    return {};
}

// The names Tab visits, from the current focus, until it comes back to the first one.
QStringList tabCycle(UiFixture& ui, int limit = 40) {
    QStringList names;
    for (int i = 0; i < limit; ++i) {
        ui.pressKey(Qt::Key_Tab);
        const QString name = focusedName(ui);
        if (!names.isEmpty() && name == names.first())
            break;
        names.append(name);
    }
    return names;
}
QQuickItem* ring(UiFixture& ui, const char* name) {
    return ui.item(QLatin1String(name))->findChild<QQuickItem*>(QStringLiteral("focusRing"));
}
} // namespace

class UiFocusTest : public QObject {
    Q_OBJECT

private slots:
    void settingsInReadingOrder() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.click(QStringLiteral("settingsButton")));
        QVERIFY(ui.waitShown(QStringLiteral("settingsScreen")));
        ui.settle();
        QCOMPARE(tabCycle(ui), (QStringList{"appBarBack", "apiTestLine", "pinnedTile",
                                            "floatingWidgetTile", "stayConnectedTile",
                                            "startAtSignInTile", "paceAlertTile", "languageBox"}));

        // The ring shows on the focused row, and Enter on it toggles its switch.
        QQuickItem* tile = ui.item(QStringLiteral("pinnedTile"));
        for (int i = 0; i < 10 && focusedName(ui) != QLatin1String("pinnedTile"); ++i)
            ui.pressKey(Qt::Key_Tab);
        QVERIFY(tile->findChild<QQuickItem*>(QStringLiteral("focusRing"))->isVisible());
        const bool pinned = ui.controller()->settings()->pinnedNotification();
        ui.pressKey(Qt::Key_Return);
        QVERIFY(ui.waitFor(
            [&] { return ui.controller()->settings()->pinnedNotification() != pinned; }));

        // A click gives the focus without the ring.
        QVERIFY(ui.click(QStringLiteral("floatingWidgetTile")));
        QQuickItem* clicked = ui.item(QStringLiteral("floatingWidgetTile"));
        ui.settle();
        QVERIFY(!clicked->findChild<QQuickItem*>(QStringLiteral("focusRing"))->isVisible());
    }

    // A page opened above the screens takes the focus: Tab goes through its own controls.
    void scanScreensTakeTheFocus() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.waitShown(QStringLiteral("emptyState")));
        QVERIFY(ui.click(QStringLiteral("scanTicketButton")));
        QVERIFY(ui.waitShown(QStringLiteral("ticketOcrScreen")));
        ui.settle();
        QCOMPARE(tabCycle(ui), (QStringList{"appBarBack", "switchToQr"}));
        ui.pressKey(Qt::Key_Tab);
        QCOMPARE(focusedName(ui), QStringLiteral("switchToQr"));
        QVERIFY(ring(ui, "switchToQr")->isVisible());
        ui.pressKey(Qt::Key_Return);
        QVERIFY(ui.waitShown(QStringLiteral("qrScanScreen")));
        ui.settle();
        QCOMPARE(tabCycle(ui), QStringList{"appBarBack"});
    }

    // Each dialog and page opened from a control gives the focus back to it when it closes
    // (Escape), with the ring where the keyboard had put it.
    void focusReturnsToTheOpener() {
        struct Case {
            const char* opener;
            const char* opens;
            bool session = false;
            // Opened first, from the home screen.
            const char* within = nullptr;
            const char* withinShown = nullptr;
        };
        const Case cases[] = {
            {"connection_action_connect", "connectDialog"},
            {"settingsButton", "settingsScreen"},
            {"infoButton", "infoScreen"},
            {"historyButton", "historyScreen"},
            {"scanTicketButton", "ticketOcrScreen"},
            {"switchToQr", "qrScanScreen", false, "scanTicketButton", "ticketOcrScreen"},
            {"scanQrButton", "qrScanScreen", false, "connection_action_connect", "connectDialog"},
            {"connection_action_disconnect", "disconnectDialog", true},
        };
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.waitShown(QStringLiteral("emptyState")));
        const auto find = [&](const char* name) {
            const QString text = QLatin1String(name);
            return text.startsWith(QLatin1String("connection_action_"))
                       ? ui.connectionButton(text.mid(18))
                       : ui.item(text);
        };
        const auto open = [&](const char* opener, const char* opens) {
            QQuickItem* item = find(opener);
            if (!item)
                return false;
            item->forceActiveFocus(Qt::TabFocusReason);
            ui.pressKey(Qt::Key_Space);
            return ui.waitShown(QLatin1String(opens)) && (ui.settle(), true);
        };
        for (const Case& c : cases) {
            const QString label = QLatin1String(c.opener);
            if (c.session && !ui.controller()->monitor()->snapshot()->connected)
                QVERIFY(ui.startSession());
            if (c.within)
                QVERIFY2(open(c.within, c.withinShown), c.within);
            QVERIFY2(open(c.opener, c.opens), c.opener);
            ui.pressKey(Qt::Key_Escape);
            QVERIFY2(ui.waitGone(QLatin1String(c.opens)), c.opens);
            ui.settle();
            QQuickItem* opener = find(c.opener);
            QVERIFY2(ui.waitFor([&] { return opener->hasActiveFocus(); }, 2000),
                     qPrintable(label + QStringLiteral(": focus on ") + focusedName(ui)));
            QVERIFY2(opener->findChild<QQuickItem*>(QStringLiteral("focusRing"))->isVisible(),
                     c.opener);
            if (c.within) {
                ui.pressKey(Qt::Key_Escape);
                QVERIFY(ui.waitGone(QLatin1String(c.withinShown)));
                ui.settle();
            }
        }
    }

    void connectDialogInReadingOrder() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.openConnectDialog());
        QVERIFY(ui.waitFor([&] { return focusedName(ui) == QLatin1String("voucherField"); }));
        // The selector bar is one stop (its chosen item); the footer's default button comes
        // before Cancel, as Windows lays them out.
        QCOMPARE(tabCycle(ui), (QStringList{"scanTextButton", "scanQrButton", "connectButton",
                                            "cancelButton", "voucherTab", "voucherField"}));
        QCOMPARE(focusedName(ui), QStringLiteral("scanTextButton"));
        QTest::keyClick(ui.view.get(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusedName(ui), QStringLiteral("voucherField"));
        QTest::keyClick(ui.view.get(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusedName(ui), QStringLiteral("voucherTab"));
        QVERIFY(ring(ui, "voucherTab")->isVisible());

        // The member form: the arrow chooses it and its user-name field takes the focus, the
        // password field follows it in the Tab order, and the bar's stop is now the member item.
        QObject* tabs = ui.find(QStringLiteral("connectTabs"));
        ui.pressKey(Qt::Key_Right);
        QCOMPARE(tabs->property("currentIndex").toInt(), 1);
        QVERIFY(ui.waitFor([&] { return focusedName(ui) == QLatin1String("usernameField"); }));
        ui.settle(); // the forms' cross-fade
        QCOMPARE(tabCycle(ui),
                 (QStringList{"passwordField", "rememberSwitch", "scanTextButton", "scanQrButton",
                              "connectButton", "cancelButton", "memberTab", "usernameField"}));
        QTest::keyClick(ui.view.get(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyClick(ui.view.get(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusedName(ui), QStringLiteral("memberTab"));
        // Back to the voucher form: the focus stays on the bar, with its ring.
        ui.pressKey(Qt::Key_Left);
        QCOMPARE(tabs->property("currentIndex").toInt(), 0);
        QCOMPARE(focusedName(ui), QStringLiteral("voucherTab"));
        QVERIFY(ring(ui, "voucherTab")->isVisible());
        ui.pressKey(Qt::Key_Left);
        QCOMPARE(tabs->property("currentIndex").toInt(), 0);
        ui.pressKey(Qt::Key_End);
        QCOMPARE(tabs->property("currentIndex").toInt(), 1);
    }
};

QTEST_MAIN(UiFocusTest)
#include "test_ui_focus.moc"
