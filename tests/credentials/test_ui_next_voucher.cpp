// The next voucher and the remembered member login on the screens, driven offscreen in the
// real root over the zone simulator; and where the settings screen says the codes are kept.

#include "ui_fixture.h"

#include <QSettings>
#include <QTest>

using namespace Qt::StringLiterals;

class TestUiNextVoucher : public QObject {
    Q_OBJECT
private slots:
    // While a session runs: the connect dialog takes the code as the next voucher (no tabs,
    // no login), the home screen says one waits (without its code) and removes it.
    void nextVoucherIsEnteredShownAndRemoved() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.startSession());
        QVERIFY(ui.waitShown(u"addNextVoucherButton"_s));
        QVERIFY(ui.click(u"addNextVoucherButton"_s));
        QVERIFY(ui.waitShown(u"connectDialog"_s));
        QVERIFY(ui.waitFor([&] {
            QQuickItem* field = ui.item(u"voucherField"_s);
            return field && field->hasActiveFocus();
        }));
        QCOMPARE(ui.text(u"connectHint"_s), ui.tr(u"next_voucher_hint"_s));
        QVERIFY(!ui.shown(u"connectTabs"_s));
        ui.typeText(u"VXJRWN"_s);
        ui.pressKey(Qt::Key_Return);
        QVERIFY(ui.waitGone(u"connectDialog"_s));
        QVERIFY(ui.waitFor(
            [&] { return ui.snackBarTexts().contains(ui.tr(u"next_voucher_saved"_s)); }));
        QVERIFY(ui.waitShown(u"nextVoucherWaiting"_s));
        QVERIFY(!ui.itemWithText(u"VXJRWN"_s));
        QVERIFY(!ui.sim.hasSession(u"VXJRWN"_s));
        QVERIFY(ui.sim.hasSession(UiFixture::demoVoucher()));
        // (The fixture's store has no keychain: the code is in its settings file.)
        const auto kept = [&] {
            return QSettings(ui.settingsPath(), QSettings::IniFormat)
                .value(u"vorla_next_voucher"_s)
                .toString();
        };
        QCOMPARE(kept(), u"VXJRWN"_s);

        QVERIFY(ui.click(u"removeNextVoucherButton"_s));
        QVERIFY(ui.waitShown(u"addNextVoucherButton"_s));
        QVERIFY(!ui.shown(u"nextVoucherWaiting"_s));
        QVERIFY(ui.waitFor([&] { return kept().isEmpty(); }));
    }

    // The settings store of the fixture has no keychain: the screen says so.
    void settingsSayWhereTheCodesAreKept() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.waitShown(u"emptyState"_s));
        QVERIFY(ui.click(u"settingsButton"_s));
        QVERIFY(ui.waitShown(u"secretsTile"_s));
        QVERIFY(ui.itemWithText(ui.tr(u"secrets_in_settings"_s)));
    }
};

QTEST_MAIN(TestUiNextVoucher)
#include "test_ui_next_voucher.moc"
