// The keyboard and mouse conventions of Windows programs, driven offscreen in the real root
// over the zone simulator: Enter on a focused button and in the confirmation, the back keys
// and the mouse's back button from each sub-screen, F5 and Ctrl+R.

#include "ui_fixture.h"

#include "providers/session_controller.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono;

namespace {
// Bundles a key with its modifiers so that one test-table column can carry the whole chord, such
// as Left with Alt.
struct Press {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// Clicks the key on the view's window with its modifiers; whichever item or shortcut handles it
// there decides what happens.
void press(UiFixture& ui, const Press& p) {
    QTest::keyClick(ui.view.get(), p.key, p.modifiers);
}

// False while the navigator is missing, so a wait on it simply keeps trying. Depth alone is not
// enough: the stack can already count one page while its transition still runs, hence the check on
// busy.
bool onHome(UiFixture& ui) {
    QObject* stack = ui.find(QStringLiteral("navigator"));
    return stack && stack->property("depth").toInt() == 1 && !stack->property("busy").toBool();
}
} // namespace

// QTest stores column values through Qt's metatype system. The macro specialises a Qt template, so
// it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Press)

class UiKeyboardTest : public QObject {
    Q_OBJECT

private slots:
    // Goes through the same confirmation four times: Enter on Cancel, Alt+A, Alt+S, then Shift+Tab
    // and Enter. The order matters: the first two must leave the session alive for the third to
    // end, and the fourth needs a new one.
    void enterPressesTheFocusedButtonAndConfirms() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.startSession());

        // The confirmation opens on Cancel: Enter declines, so Enter, Enter from the
        // disconnect button keeps the paid session.
        QQuickItem* disconnect = ui.connectionButton(QStringLiteral("disconnect"));
        // Return goes to the item with active focus, so the button must hold it before the key is
        // sent.
        disconnect->forceActiveFocus(Qt::TabFocusReason);
        ui.pressKey(Qt::Key_Return);
        QVERIFY(ui.waitShown(QStringLiteral("disconnectDialog")));
        // The dialog can be shown before its focus has arrived; an Enter sent too early would not
        // test Cancel.
        QVERIFY(ui.waitFor(
            [&] { return ui.item(QStringLiteral("disconnectCancel"))->hasActiveFocus(); }));
        ui.pressKey(Qt::Key_Return);
        QVERIFY(ui.waitGone(QStringLiteral("disconnectDialog")));
        // There is no event to wait for when nothing should happen, so a wrongly started logout is
        // given time to reach the simulator before the check.
        ui.settle();
        QVERIFY(ui.sim.hasSession(UiFixture::demoVoucher()));

        // The logout is reached by its Alt key (the letter its label underlines)...
        QVERIFY(ui.click(ui.connectionButton(QStringLiteral("disconnect"))));
        QVERIFY(ui.waitShown(QStringLiteral("disconnectDialog")));
        QVERIFY(ui.waitFor(
            [&] { return ui.item(QStringLiteral("disconnectCancel"))->hasActiveFocus(); }));
        const QString label = ui.text(QStringLiteral("disconnectConfirm"));
        // The ampersand marks the letter that follows it, which fixes the keys sent further down:
        // S confirms and A cancels.
        QCOMPARE(label, QStringLiteral("&Se déconnecter"));
        QCOMPARE(ui.text(QStringLiteral("disconnectCancel")), QStringLiteral("&Annuler"));
        // Labels that begin alike (Malagasy) each get a letter of their own.
        QCOMPARE(ui.evaluate(QStringLiteral("Mnemonics.assign(['Hiala', 'Hanafoana', 'R&D'])"))
                     .toStringList(),
                 (QStringList{"&Hiala", "H&anafoana", "&R&&D"}));
        QTest::keyClick(ui.view.get(), Qt::Key_A, Qt::AltModifier);
        QVERIFY(ui.waitGone(QStringLiteral("disconnectDialog")));
        ui.settle();
        QVERIFY(ui.sim.hasSession(UiFixture::demoVoucher()));
        QVERIFY(ui.click(ui.connectionButton(QStringLiteral("disconnect"))));
        QVERIFY(ui.waitShown(QStringLiteral("disconnectDialog")));
        ui.settle();
        QTest::keyClick(ui.view.get(), Qt::Key_S, Qt::AltModifier);
        QVERIFY(ui.waitGone(QStringLiteral("disconnectDialog")));
        // The dialog closes before the logout has necessarily reached the simulator, so the
        // session's end is waited for, up to ten seconds.
        QVERIFY(ui.waitFor([&] { return !ui.sim.hasSession(UiFixture::demoVoucher()); }, 10000));

        // ...and by Tab, then Enter.
        QVERIFY(ui.waitFor([&] { return onHome(ui); }));
        // The Alt+S logout ended the first session; the Tab route needs another to disconnect.
        QVERIFY(ui.startSession());
        QVERIFY(ui.click(ui.connectionButton(QStringLiteral("disconnect"))));
        QVERIFY(ui.waitShown(QStringLiteral("disconnectDialog")));
        QVERIFY(ui.waitFor(
            [&] { return ui.item(QStringLiteral("disconnectCancel"))->hasActiveFocus(); }));
        // Qt reports Shift+Tab as Key_Backtab. Confirm comes just before Cancel in the focus
        // order, so one step back reaches it.
        QTest::keyClick(ui.view.get(), Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(ui.item(QStringLiteral("disconnectConfirm"))->hasActiveFocus());
        // Key_Enter is the keypad's key, while Key_Return above is the main one; both must press a
        // button.
        ui.pressKey(Qt::Key_Enter);
        QVERIFY(ui.waitGone(QStringLiteral("disconnectDialog")));
        QVERIFY(ui.waitFor([&] { return !ui.sim.hasSession(UiFixture::demoVoucher()); }, 10000));

        // Enter on a focused tool button opens its screen.
        QVERIFY(ui.waitFor([&] { return onHome(ui); }));
        ui.item(QStringLiteral("settingsButton"))->forceActiveFocus(Qt::TabFocusReason);
        ui.pressKey(Qt::Key_Return);
        QVERIFY(ui.waitShown(QStringLiteral("settingsScreen")));
    }

    // The footers: the default button first and Cancel last, side by side as Windows lays
    // them out; Enter that no control takes presses the default, Escape cancels.
    void dialogFooters() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.openConnectDialog());
        QQuickItem* connect = ui.item(QStringLiteral("connectButton"));
        QQuickItem* cancel = ui.item(QStringLiteral("cancelButton"));
        ui.settle();
        // Both corners are mapped to scene coordinates, so the comparison holds whatever the
        // buttons' parents are. Connect's right edge may touch Cancel's left edge but not pass it.
        QVERIFY(connect->mapToScene(QPointF()).x() + connect->width() <=
                cancel->mapToScene(QPointF()).x());
        QCOMPARE(connect->mapToScene(QPointF()).y(), cancel->mapToScene(QPointF()).y());
        const qreal shared = connect->width();
        QCOMPARE(cancel->width(), shared);

        // The tab does not take Return, so the key falls through to the default button. The
        // voucher field is still empty, which makes the attempt end in the error expected below.
        ui.item(QStringLiteral("voucherTab"))->forceActiveFocus(Qt::TabFocusReason);
        ui.pressKey(Qt::Key_Return);
        QVERIFY(ui.waitShown(QStringLiteral("connectError")));
        QCOMPARE(ui.text(QStringLiteral("connectError")),
                 ui.tr(QStringLiteral("connect_empty_voucher")));
        // The attempt's spinner came and went: the buttons still share the width.
        QCOMPARE(connect->width(), shared);
        QCOMPARE(cancel->width(), shared);
        ui.pressKey(Qt::Key_Escape);
        QVERIFY(ui.waitGone(QStringLiteral("connectDialog")));
        ui.settle();
        QVERIFY(ui.snackBarTexts().isEmpty());

        // The confirmation: Escape declines and the session stays.
        QVERIFY(ui.startSession());
        QVERIFY(ui.click(ui.connectionButton(QStringLiteral("disconnect"))));
        QVERIFY(ui.waitShown(QStringLiteral("disconnectDialog")));
        QVERIFY(ui.item(QStringLiteral("disconnectConfirm"))->mapToScene(QPointF()).x() <
                ui.item(QStringLiteral("disconnectCancel"))->mapToScene(QPointF()).x());
        ui.pressKey(Qt::Key_Escape);
        QVERIFY(ui.waitGone(QStringLiteral("disconnectDialog")));
        ui.settle();
        QVERIFY(ui.sim.hasSession(UiFixture::demoVoucher()));
    }

    // Crosses four screens with two keys into eight rows, tagged like "settingsScreen Alt+Left".
    void backFromEachSubScreen_data() {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<Press>("back");
        const QList<std::pair<const char*, Press>> keys{
            {"Escape", {Qt::Key_Escape, Qt::NoModifier}},
            {"Alt+Left", {Qt::Key_Left, Qt::AltModifier}}};
        const QList<std::pair<QString, QString>> screens{
            {QStringLiteral("settingsButton"), QStringLiteral("settingsScreen")},
            {QStringLiteral("infoButton"), QStringLiteral("infoScreen")},
            {QStringLiteral("historyButton"), QStringLiteral("historyScreen")},
            {QStringLiteral("scanTicketButton"), QStringLiteral("ticketOcrScreen")}};
        for (const auto& [opener, screen] : screens)
            for (const auto& [name, key] : keys)
                QTest::newRow(qPrintable(screen + u' ' + QLatin1String(name)))
                    << opener << screen << key;
    }

    // Each row builds its own fixture, so it starts from the home screen whatever the row before
    // it did.
    void backFromEachSubScreen() {
        QFETCH(QString, opener);
        QFETCH(QString, screen);
        QFETCH(Press, back);
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.waitShown(QStringLiteral("emptyState")));
        QVERIFY(ui.click(opener));
        QVERIFY(ui.waitShown(screen));
        ui.settle();
        press(ui, back);
        QVERIFY(ui.waitGone(screen));
        // The screen being gone does not prove where the user landed; the stack must also be back
        // to its single page and at rest.
        QVERIFY(ui.waitFor([&] { return onHome(ui); }));
        QVERIFY(ui.shown(QStringLiteral("emptyState")));
    }

    void mouseBackButtonFromASubScreen() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.click(QStringLiteral("settingsButton")));
        QVERIFY(ui.waitShown(QStringLiteral("settingsScreen")));
        ui.settle();
        // The click lands on a plain point of the window rather than on a named control.
        QTest::mouseClick(ui.view.get(), Qt::BackButton, Qt::NoModifier, QPoint(220, 400));
        QVERIFY(ui.waitGone(QStringLiteral("settingsScreen")));
    }

    void refreshKeys_data() {
        QTest::addColumn<Press>("key");
        QTest::newRow("F5") << Press{Qt::Key_F5, Qt::NoModifier};
        QTest::newRow("Ctrl+R") << Press{Qt::Key_R, Qt::ControlModifier};
    }

    void refreshKeys() {
        QFETCH(Press, key);
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.startSession());
        SessionController* c = ui.controller();
        // A reading still under way would add its own signals to the spy and could change the
        // uptime taken as the baseline.
        QVERIFY(ui.waitFor([&] { return !c->monitor()->loading(); }));
        const Duration before = *c->monitor()->snapshot()->uptime;
        ui.sim.advance(seconds(40));
        QSignalSpy loading(c->monitor(), &SessionMonitor::loadingChanged);
        // The thin bar under the title bar shows while the refresh runs, and goes after.
        QQuickItem* bar = ui.item(QStringLiteral("refreshBar"));
        QVERIFY(bar);
        // The bar may come and go between two looks of a polling wait, so the handler latches any
        // moment when it is visible during loading.
        bool barShown = false;
        QObject::connect(c->monitor(), &SessionMonitor::loadingChanged, bar, [&] {
            barShown = barShown || (bar->isVisible() && c->monitor()->loading());
        });
        press(ui, key);
        // Loading is also false before the refresh begins. Two changes, on and then off, show that
        // a reading really ran.
        QVERIFY(ui.waitFor([&] { return loading.count() >= 2 && !c->monitor()->loading(); }));
        QVERIFY(barShown);
        QVERIFY(!bar->isVisible());
        // Proves that the key fetched new figures: from an uptime of 10 s, the new reading must
        // give at least 50 s.
        QVERIFY(*c->monitor()->snapshot()->uptime >= before + seconds(40));
    }
};

QTEST_MAIN(UiKeyboardTest)
#include "test_ui_keyboard.moc"
