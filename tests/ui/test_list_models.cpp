/*
 * Drives the list models with hand-made rows and the shipped zone's data while a model tester
 * listens. Where a case counts signals, it attaches the tester and the spies to an empty model
 * first and only then sets rows, since neither sees a change announced before it was attached. The
 * counts then tell an update in place (dataChanged) from a rebuild (modelReset), and reading a
 * role back shows that the new value arrived.
 */
#include "data/models/zone_config.h"
#include "providers/network_model.h"
#include "views/history_models.h"
#include "views/info_view.h"
#include "views/tariff_models.h"
#include "widgets/stat_row_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

// Every list model the screens read, under Qt's own model checker: it checks the model
// when it is attached and again on every change the model announces.
class TestListModels : public QObject {
    Q_OBJECT

private:
    using Tester = QAbstractItemModelTester;
    // Makes a broken model rule fail the running Qt Test case instead of only logging it or
    // aborting the program.
    static constexpr auto kReport = Tester::FailureReportingMode::QtTest;

private slots:
    void networks_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("none") << 0;
        QTest::newRow("the shipped zone's") << int(ZoneConfig::shipped().networks.size());
    }
    // Runs once for each row of networks_data(). The model gets its list in the constructor, so
    // here the tester's work is the check it makes on being attached.
    void networks() {
        QFETCH(int, count);
        // A count of 0 takes an empty list and the full count takes the whole one, so one body
        // serves both rows.
        QList<SavedNetwork> networks = ZoneConfig::shipped().networks.mid(0, count);
        NetworkModel model(networks, nullptr);
        Tester tester(&model, kReport);
        QCOMPARE(model.rowCount(), count);
        // With no networks there is no row 0 to read, and first() must not be called on an empty
        // list.
        if (count > 0)
            QCOMPARE(model.data(model.index(0), NetworkModel::SsidRole), networks.first().ssid);
    }

    // Regrouped in another language, down to none, and back: each row and each card list
    // under the checker too.
    void tariffGroups() {
        const QList<ZoneTariff> tariffs = ZoneConfig::shipped().tariffs;
        QVERIFY(!tariffs.isEmpty());
        TariffGroupModel groups;
        Tester tester(&groups, kReport);
        QSignalSpy reset(&groups, &QAbstractItemModel::modelReset);
        // Holds the testers of the inner models, which are reached only through the roles of the
        // outer ones and so are not covered by the tester on the groups.
        std::vector<std::unique_ptr<Tester>> nested;
        for (const QString& language :
             {QStringLiteral("fr"), QStringLiteral("en"), QStringLiteral("mg")}) {
            groups.setGroups(InfoView::tariffGroups(tariffs, language), language, 2);
            QVERIFY(groups.rowCount() > 0);
            for (int g = 0; g < groups.rowCount(); ++g) {
                auto* rows = groups.data(groups.index(g), TariffGroupModel::RowsRole)
                                 .value<TariffRowModel*>();
                QVERIFY(rows);
                nested.push_back(std::make_unique<Tester>(rows, kReport));
                for (int r = 0; r < rows->rowCount(); ++r) {
                    auto* cards =
                        rows->data(rows->index(r), TariffRowModel::CardsRole).value<TariffModel*>();
                    // The pointer is tested before its rows are counted. A row must hold one or
                    // two cards, in line with the 2 passed to setGroups(): an empty row fails as
                    // much as one with three.
                    QVERIFY(cards && cards->rowCount() >= 1 && cards->rowCount() <= 2);
                    nested.push_back(std::make_unique<Tester>(cards, kReport));
                }
            }
            // Lets go of this language's inner testers before the next setGroups() regroups, so
            // that each pass watches only the row and card models it has just read.
            nested.clear();
        }
        groups.setGroups({}, QStringLiteral("fr"));
        QCOMPARE(groups.rowCount(), 0);
        // One reset for each of the three languages and one for the empty list; a regrouping that
        // announced itself twice, or not at all, would break the count.
        QCOMPARE(reset.count(), 4);
    }

    // A new reading with the same lines changes values in place; other lines reset.
    void statRows() {
        const StatRow uptime{QStringLiteral("timer"),
                             QStringLiteral("stat_uptime"),
                             QStringLiteral("0:10:00"),
                             {},
                             {}};
        const StatRow left{QStringLiteral("hourglass"),
                           QStringLiteral("stat_time_left"),
                           QStringLiteral("0:50:00"),
                           {},
                           {}};
        StatRowModel model;
        Tester tester(&model, kReport);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        model.setRows({uptime, left});
        QCOMPARE(reset.count(), 1);
        // Only the value differs from the row before; icon and label stay, so the model must take
        // it as the same line.
        StatRow later = left;
        later.value = QStringLiteral("0:49:45");
        model.setRows({uptime, later});
        // The uptime row is unchanged and must stay quiet: one dataChanged, and its first
        // argument, the top-left index, points at row 1.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(model.data(model.index(1), StatRowModel::ValueTextRole), later.value);
        model.setRows({uptime, later});
        // Setting equal rows again must announce nothing, so the count stays at 1.
        QCOMPARE(changed.count(), 1);
        model.setRows({uptime});
        model.setRows({});
        // The first fill, the step from two rows to one and the step from one to none make three
        // resets; the two updates in between add none.
        QCOMPARE(reset.count(), 3);
        QCOMPARE(model.rowCount(), 0);
    }

    // The history's days and sessions: the same number of rows again changes the rows that
    // differ in place, another number resets.
    void historyRows() {
        HistoryDayRow day{QDate(2026, 12, 30),
                          QStringLiteral("30/12"),
                          QStringLiteral("12 MB"),
                          QStringLiteral("1 h"),
                          0.5,
                          0.25,
                          QStringLiteral("30/12: 12 MB")};
        // A copy that differs in its day and its share of bytes; the texts stay those of the first
        // day, as the model is not asked to derive them.
        HistoryDayRow busier = day;
        busier.day = day.day.addDays(1);
        busier.bytesShare = 1;
        HistoryDayModel days;
        Tester dayTester(&days, kReport);
        QSignalSpy dayChanged(&days, &QAbstractItemModel::dataChanged);
        days.setRows({day, busier});
        HistoryDayRow later = busier;
        later.bytesText = QStringLiteral("13 MB");
        days.setRows({day, later});
        // Row 0 is set to an equal value, so the single signal belongs to row 1, whose text went
        // from 12 MB to 13 MB.
        QCOMPARE(dayChanged.count(), 1);
        QCOMPARE(days.data(days.index(1), HistoryDayModel::BytesTextRole), later.bytesText);
        days.setRows({});
        QCOMPARE(days.count(), 0);

        const HistorySessionRow session{QStringLiteral("VX\u2022\u2022\u2022\u2022"),
                                        QStringLiteral("1h"),
                                        QStringLiteral("10:00"),
                                        QStringLiteral("11:00"),
                                        QStringLiteral("used up"),
                                        QStringLiteral("40 MB"),
                                        QStringLiteral("1 h"),
                                        QStringLiteral("VX, 40 MB")};
        HistorySessionModel sessions;
        Tester sessionTester(&sessions, kReport);
        sessions.setRows({session});
        // Same session, other end reason: with still one row, the new text has to show up at index
        // 0.
        HistorySessionRow ended = session;
        ended.endReasonText = QStringLiteral("logout");
        sessions.setRows({ended});
        QCOMPARE(sessions.data(sessions.index(0), HistorySessionModel::EndReasonTextRole),
                 ended.endReasonText);
        // Growing from one row to two and then dropping to none changes the row count both ways
        // under the tester.
        sessions.setRows({ended, session});
        sessions.setRows({});
        QCOMPARE(sessions.rowCount(), 0);
    }
};

// Runs the cases with a QCoreApplication, so they need no display: the models are read directly,
// without a view.
QTEST_GUILESS_MAIN(TestListModels)
#include "test_list_models.moc"
