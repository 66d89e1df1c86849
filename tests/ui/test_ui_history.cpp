// The history screen over the zone simulator: opened from the home screen's app bar, its
// chart and list over a made history, the readings of a running session, the export.
#include "made_history.h"
#include "ui_fixture.h"

#include "history/history_store.h"
#include "history/session_history.h"
#include "providers/session_account.h"
#include "providers/session_controller.h"
#include "views/history_view.h"

#include <QAccessible>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

namespace {

// An item without an accessible interface gives an empty name, so the caller's comparison fails
// and no null pointer is followed.
QString accessibleName(QQuickItem* item) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
    return face ? face->text(QAccessible::Name) : QString();
}

// The names a screen reader finds under an item, in the accessibility tree's order.
void collectNames(QAccessibleInterface* face, QStringList& names) {
    for (int i = 0; i < face->childCount(); ++i) {
        QAccessibleInterface* child = face->child(i);
        // Skipping an invisible child also skips everything beneath it, since the recursion below
        // is not reached.
        if (!child || child->state().invisible)
            continue;
        // A child without a name adds nothing itself but is still descended into. A named one
        // comes before its own descendants.
        if (!child->text(QAccessible::Name).isEmpty())
            names.append(child->text(QAccessible::Name));
        collectNames(child, names);
    }
}

// The item's own name is left out, as collecting starts at its children. Without an accessible
// interface the list is empty.
QStringList accessibleNames(QQuickItem* item) {
    QStringList names;
    if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item))
        collectNames(face, names);
    return names;
}

// Null while no such object exists or when it has another type, so callers check it or wait for
// the screen first.
HistoryView* historyView(UiFixture& ui) {
    return qobject_cast<HistoryView*>(ui.find(QStringLiteral("historyView")));
}

} // namespace

class UiHistoryTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the tests. Qt otherwise leaves accessibility inactive until an assistive
    // client asks for it, and these tests read the tree themselves.
    void initTestCase() { QAccessible::setActive(true); }

    // The app bar's button, named for a screen reader and reached with the keyboard, opens
    // the screen; the chart's thirty days and the sessions read as text.
    void madeHistoryFromTheAppBar() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        // The store is filled before the button is pressed, so the screen opens onto an existing
        // history.
        fillMadeHistory(*ui.holder->history()->store(), QDateTime::currentDateTime());
        QQuickItem* button = ui.item(QStringLiteral("historyButton"));
        QVERIFY(button);
        QCOMPARE(accessibleName(button), ui.tr(QStringLiteral("history")));
        button->forceActiveFocus(Qt::TabFocusReason);
        ui.pressKey(Qt::Key_Space);
        QVERIFY(ui.waitShown(QStringLiteral("historyScreen")));

        HistoryView* view = historyView(ui);
        QVERIFY(view);
        const QList<HistoryDayRow>& days = view->days()->rows();
        QCOMPARE(days.size(), 30);
        QCOMPARE(days.last().day, QDate::currentDate());
        ui.settle();
        const QStringList chart = accessibleNames(ui.item(QStringLiteral("historyChart")));
        QStringList expected;
        for (const HistoryDayRow& day : days)
            expected.append(day.accessibleText);
        // Whole lists are compared: one name for each day, in the rows' order, with no extra named
        // element in the chart.
        QCOMPARE(chart, expected);
        // A day of use shows its data and time; a day off reads as nothing used.
        const HistoryDayRow& busy = days.at(days.size() - 2);
        QVERIFY2(busy.bytesShare > 0 && busy.timeShare > 0, qPrintable(busy.accessibleText));
        // The comparison is exact: at least one day has to reach the full data share, not merely
        // come near it.
        QVERIFY(std::any_of(days.begin(), days.end(),
                            [](const HistoryDayRow& day) { return day.bytesShare == 1.0; }));

        const QStringList sessions = accessibleNames(ui.item(QStringLiteral("historySessions")));
        // Equal counts mean that a session row exposes a single name. A second named element
        // inside a row would break this.
        QCOMPARE(sessions.size(), view->sessions()->count());
        QVERIFY(sessions.size() > 30);
        QVERIFY2(sessions.first().startsWith(QStringLiteral("VX••••")) ||
                     sessions.first().startsWith(QStringLiteral("rindra")),
                 qPrintable(sessions.first()));
        QCOMPARE(ui.text(QStringLiteral("historyPace")),
                 ui.tr(QStringLiteral("history_pace_none")));
    }

    // A running session shows at once with its pace; its logout closes it.
    void runningSessionAndItsLogout() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.startSession());
        QVERIFY(ui.click(QStringLiteral("historyButton")));
        QVERIFY(ui.waitShown(QStringLiteral("historyScreen")));
        HistoryView* view = historyView(ui);
        QVERIFY(view);
        QVERIFY(ui.waitFor([&] { return view->sessions()->count() == 1; }));
        // A copy, so the checks below do not depend on the model keeping this row unchanged.
        const HistorySessionRow running = view->sessions()->rows().first();
        QCOMPARE(running.account, QStringLiteral("VX••••"));
        QCOMPARE(running.endReasonText, ui.tr(QStringLiteral("history_end_open")));
        QVERIFY(ui.text(QStringLiteral("historyPace")) !=
                ui.tr(QStringLiteral("history_pace_none")));

        // waitFor runs an event loop until the logout's coroutine has finished, so its result is
        // known before the row is polled.
        QCOMPARE(QCoro::waitFor(ui.controller()->account()->logout()).success, true);
        // value(0) gives a default row when the list is empty, so a poll during a model update
        // simply tries again instead of reading out of range.
        QVERIFY(ui.waitFor([&] {
            return view->sessions()->rows().value(0).endReasonText ==
                   ui.tr(QStringLiteral("history_end_logout"));
        }));
        QCOMPARE(ui.text(QStringLiteral("historyPace")),
                 ui.tr(QStringLiteral("history_pace_none")));
    }

    // Without a portal or a native dialog, the file goes to the documents folder, and the
    // message says where.
    void exportWritesTheSessions() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.startSession());
        QVERIFY(ui.click(QStringLiteral("historyButton")));
        QVERIFY(ui.waitShown(QStringLiteral("historyScreen")));
        QVERIFY(ui.waitFor([&] { return historyView(ui)->sessions()->count() == 1; }));
        // The button is looked up at each poll, because it may not exist yet or may still be
        // disabled.
        QVERIFY(ui.waitFor([&] {
            QQuickItem* button = ui.item(QStringLiteral("historyExportButton"));
            return button && button->isEnabled();
        }));
        ui.settle();
        QVERIFY(ui.click(QStringLiteral("historyExportButton")));
        QVERIFY(ui.waitFor([&] { return !ui.snackBarTexts().isEmpty(); }, 20000));
        const QString file =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
            QStringLiteral("/vorla-wifi-%1.csv").arg(QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(ui.snackBarTexts().last(),
                 ui.tr(QStringLiteral("history_exported")).arg(QDir::toNativeSeparators(file)));
        QFile csv(file);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QByteArray content = csv.readAll();
        QVERIFY(content.contains("account,plan,start"));
        QVERIFY(content.contains("VX••••"));
        // The export may carry the masked account only: the full voucher code must appear nowhere
        // in the file.
        QVERIFY(!content.contains(UiFixture::demoVoucher().toUtf8()));
#ifndef Q_OS_WIN
        // Qt reports the current user's rights beside the owner's, so the user bits are masked out
        // first. What remains must be exactly owner read and write (0600 on Unix): a
        // group-readable file would keep ReadGroup and fail.
        QCOMPARE(csv.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
#endif
    }

    void textsFollowTheLanguage() {
        UiFixture ui;
        UiOptions options;
        options.locale = QStringLiteral("mg");
        QVERIFY2(ui.start(options), qPrintable(ui.error));
        QVERIFY(ui.click(QStringLiteral("historyButton")));
        QVERIFY(ui.waitShown(QStringLiteral("historyScreen")));
        // Compared with the Malagasy words themselves, not through ui.tr, so the check does not
        // depend on what that lookup returns.
        QCOMPARE(ui.text(QStringLiteral("historyPace")),
                 QStringLiteral("Tsy misy fifandraisana mandeha."));
        QCOMPARE(ui.item(QStringLiteral("historyScreen"))->property("title").toString(),
                 QStringLiteral("Tantara"));
    }
};

// The generated main runs the private slots as tests. Q_OBJECT stands in a .cpp file here, so the
// .moc include has to follow the class.
QTEST_MAIN(UiHistoryTest)
#include "test_ui_history.moc"
