/*
 * Checks the history store against real SQLite files, and the CSV export against exact text. Tests
 * record sessions and slot amounts, then read them back as sessions, slots and daily totals. A
 * second database connection plays another program on the same file: it builds files of an older
 * or newer schema and holds locks. When a file cannot be used, the store is expected to move it
 * aside and start a fresh one, or to go on in memory, and in both cases to keep the reading it was
 * given.
 */
#include "history/history_csv.h"
#include "history/history_store.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QDateTime kNow(QDate(2026, 6, 15), QTime(10, 0));

// The id is left at its default, so the first record inserts a row and writes the new id back into
// the object. Without an end the session counts as open.
HistorySession session(const QString& account, const QDateTime& start) {
    return HistorySession{.account = account,
                          .voucher = true,
                          .plan = QStringLiteral("1jour"),
                          .start = start,
                          .lastSeen = start};
}

// The amounts are what one reading adds to the slot, not running totals as in the session; the
// store sums those that share a slot start.
HistorySlot slot(const QDateTime& start, qint64 received, qint64 sent, qint64 used) {
    return HistorySlot{.slotStart = start,
                       .bytesReceived = received,
                       .bytesSent = sent,
                       .secondsUsed = used,
                       .secondsLeft = 600};
}

// A second program's connection on the same file.
class OtherProgram {
public:
    // A failed check in a constructor only returns from it: the failure is recorded, but the test
    // goes on with a closed connection.
    explicit OtherProgram(const QString& path) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(path);
        QVERIFY(db.open());
    }
    ~OtherProgram() {
        { QSqlDatabase::database(kName).close(); }
        QSqlDatabase::removeDatabase(kName);
    }
    // The result is returned and not checked here, so that each caller's own check stops its test;
    // the log names the statement that failed.
    bool exec(const QString& statement) {
        QSqlQuery query(QSqlDatabase::database(kName));
        const bool ok = query.exec(statement);
        if (!ok)
            qWarning() << statement << query.lastError().text();
        return ok;
    }

private:
    static inline const QString kName = QStringLiteral("other-program");
};

} // namespace

class TestHistoryStore : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and each data row, so no test starts without a usable folder.
    void init() { QVERIFY(_dir.isValid()); }

    void freshFileIsOwnerOnlyAtTheNewestSchema() {
        // The folder named fresh does not exist yet; the store has to create it, which is why its
        // permissions are checked as well.
        const QString path = _dir.filePath(QStringLiteral("fresh/history.sqlite"));
        HistoryStore store(path);
        QCOMPARE(store.schemaVersion(), HistoryStore::kSchemaVersion);
        QVERIFY(!store.inMemory());
        QVERIFY(store.setAside().isEmpty());
#ifndef Q_OS_WIN
        // Qt reports the current user's rights next to the owner's. Masking the user bits out
        // leaves owner, group and others, and the comparison then fails on any right given to the
        // last two.
        QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        HistorySession current = session(QStringLiteral("rindra"), kNow);
        // A write is needed first, so that the write-ahead file exists when its permissions are
        // read. It holds recent data and must be as closed as the main file.
        QVERIFY(store.record(current));
        QVERIFY(QFile::exists(path + QStringLiteral("-wal")));
        QCOMPARE(QFile::permissions(path + QStringLiteral("-wal")) &
                     ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        // A folder needs the execute right as well, or its owner could not reach the files in it.
        QCOMPARE(QFile::permissions(_dir.filePath(QStringLiteral("fresh"))) &
                     ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#endif
    }

    // A file of the first schema keeps its sessions and gains what the second adds.
    void firstSchemaIsMigrated() {
        const QString path = _dir.filePath(QStringLiteral("v1.sqlite"));
        {
            // The scope closes this connection before the store opens the file, so the migration
            // meets no other user of it.
            OtherProgram v1(path);
            QVERIFY(v1.exec(QStringLiteral(
                "CREATE TABLE sessions (id INTEGER PRIMARY KEY, account TEXT NOT NULL, voucher "
                "INTEGER NOT NULL, plan TEXT NOT NULL, started_at INTEGER NOT NULL, ended_at "
                "INTEGER, end_reason TEXT, bytes_received INTEGER NOT NULL DEFAULT 0, bytes_sent "
                "INTEGER NOT NULL DEFAULT 0, seconds_used INTEGER NOT NULL DEFAULT 0, "
                "seconds_left INTEGER, limit_bytes INTEGER, last_seen INTEGER NOT NULL)")));
            QVERIFY(
                v1.exec(QStringLiteral("CREATE INDEX sessions_by_start ON sessions (started_at)")));
            QVERIFY(v1.exec(QStringLiteral(
                "CREATE TABLE slots (session_id INTEGER NOT NULL REFERENCES sessions(id) ON DELETE "
                "CASCADE, slot_start INTEGER NOT NULL, bytes_received INTEGER NOT NULL, "
                "bytes_sent INTEGER NOT NULL, seconds_used INTEGER NOT NULL, seconds_left "
                "INTEGER, PRIMARY KEY (session_id, slot_start))")));
            QVERIFY(v1.exec(QStringLiteral("CREATE INDEX slots_by_time ON slots (slot_start)")));
            // Times are stored as milliseconds since the epoch. The second placeholder appears
            // twice, so the end and the last sighting are both one hour after the start.
            QVERIFY(v1.exec(
                QStringLiteral(
                    "INSERT INTO sessions (account, voucher, plan, started_at, ended_at, "
                    "end_reason, "
                    "bytes_received, bytes_sent, seconds_used, last_seen) VALUES ('rindra', 0, "
                    "'membre', %1, %2, 'logout', 5000, 700, 3600, %2)")
                    .arg(kNow.addDays(-3).toMSecsSinceEpoch())
                    .arg(kNow.addDays(-3).addSecs(3600).toMSecsSinceEpoch())));
            QVERIFY(
                v1.exec(QStringLiteral("INSERT INTO slots VALUES (1, %1, 5000, 700, 3600, NULL)")
                            .arg(kNow.addDays(-3).toMSecsSinceEpoch())));
            // The store tells the schema of a file by this number, so it has to say 1 for the
            // migration to run.
            QVERIFY(v1.exec(QStringLiteral("PRAGMA user_version = 1")));
        }
        HistoryStore store(path);
        QCOMPARE(store.schemaVersion(), 2);
        QVERIFY(store.setAside().isEmpty());
        const QList<HistorySession> sessions = store.sessions(10);
        QCOMPARE(sessions.size(), 1);
        QCOMPARE(sessions[0].account, QStringLiteral("rindra"));
        QCOMPARE(sessions[0].endReason, SessionEnd::Logout);
        // The first schema has no column for the validity, so a migrated session has none rather
        // than a made-up date.
        QCOMPARE(sessions[0].expiresAt, std::nullopt);
        // The daily totals the second schema added take the old slot.
        QCOMPARE(store.foldBefore(kNow), 1);
        QCOMPARE(store.days(kNow.addDays(-3).date(), kNow.addDays(-3).date())[0].bytes(), 5700);
    }

    void readingIsWrittenAndReadBack() {
        HistoryStore store(_dir.filePath(QStringLiteral("readings.sqlite")));
        HistorySession current = session(QStringLiteral("VX••••"), kNow);
        current.limitBytesTotal = 2'000'000'000;
        current.expiresAt = kNow.addDays(1);
        current.secondsLeft = 3000;
        // The id is checked next because the later calls pass the same object: with the id set,
        // they update its row instead of adding a session.
        QVERIFY(store.record(current, slot(kNow, 1000, 100, 15)));
        QVERIFY(current.id > 0);
        // Two readings of one slot add up; the next slot is a row of its own.
        QVERIFY(store.record(current, slot(kNow, 500, 50, 15)));
        // Session totals are written as given and not summed from the slots. The test sets 9000
        // itself, to agree with 1000 + 500 + 7500.
        current.bytesReceived = 9000;
        QVERIFY(store.record(current, slot(kNow.addSecs(300), 7500, 0, 15)));

        const std::optional<HistorySession> open = store.openSession();
        QVERIFY(open);
        // Compares the whole session, so a field that is lost or rounded on the way through the
        // file shows up here.
        QCOMPARE(*open, current);
        const QList<HistorySlot> slotRows = store.slotsOf(current.id, kNow);
        QCOMPARE(slotRows.size(), 2);
        QCOMPARE(slotRows[0].bytesReceived, 1500);
        QCOMPARE(slotRows[0].bytesSent, 150);
        QCOMPARE(slotRows[0].secondsUsed, 30);
        QCOMPARE(slotRows[1].bytesReceived, 7500);

        current.end = kNow.addSecs(600);
        current.endReason = SessionEnd::UsedUp;
        // Without a slot, only the session row is updated; the slot amounts checked below stay as
        // they were.
        QVERIFY(store.record(current));
        QCOMPARE(store.openSession(), std::nullopt);
        QCOMPARE(store.sessions(1).value(0).endReason, SessionEnd::UsedUp);

        // Both ends of the range count, and a day without use still gets an entry, with zeros. The
        // second day holds 100 + 50 + 0 = 150 bytes sent and three times 15 s.
        const QList<HistoryDay> days = store.days(kNow.date().addDays(-1), kNow.date());
        QCOMPARE(days.size(), 2);
        QCOMPARE(days[0].bytes(), 0);
        QCOMPARE(days[1], (HistoryDay{kNow.date(), 9000, 150, 45}));
    }

    // Input never becomes SQL: a name made of SQL is kept as a name.
    void accountTextIsBoundNotRun() {
        HistoryStore store(_dir.filePath(QStringLiteral("bound.sqlite")));
        // Pasted into a statement, the quote would end the string and the rest would run as a
        // command. The lookup by account below has to bind the text too.
        HistorySession current = session(QStringLiteral("x'); DROP TABLE sessions; --"), kNow);
        QVERIFY(store.record(current));
        QCOMPARE(store.sessions(5).value(0).account, current.account);
        QCOMPARE(store.sessionsOf(current.account, current.plan, 5).size(), 1);
    }

    void oldSlotsFoldIntoDailyTotals() {
        HistoryStore store(_dir.filePath(QStringLiteral("fold.sqlite")));
        // 400 days back lies before the one-year cutoff, while the recent session of two days ago
        // lies after it.
        const QDateTime old = kNow.addDays(-400);
        HistorySession first = session(QStringLiteral("VX••••"), old);
        QVERIFY(store.record(first, slot(old, 100, 10, 60)));
        QVERIFY(store.record(first, slot(old.addSecs(300), 200, 20, 60)));
        HistorySession second = session(QStringLiteral("rindra"), old.addSecs(3600));
        QVERIFY(store.record(second, slot(old.addSecs(3600), 1000, 0, 300)));
        HistorySession recent = session(QStringLiteral("rindra"), kNow.addDays(-2));
        QVERIFY(store.record(recent, slot(kNow.addDays(-2), 7, 7, 7)));

        const QDateTime cutoff = kNow.addYears(-1);
        // The count is of slots, not sessions: two from the first session and one from the second.
        QCOMPARE(store.foldBefore(cutoff), 3);
        QVERIFY(store.slotsOf(first.id, old).isEmpty());
        QCOMPARE(store.slotsOf(recent.id, kNow.addDays(-3)).size(), 1);
        // The daily total joins both accounts: 100 + 200 + 1000 received, 10 + 20 + 0 sent, 60 +
        // 60 + 300 seconds.
        QCOMPARE(store.days(old.date(), old.date())[0], (HistoryDay{old.date(), 1300, 30, 420}));
        // This day was not folded, so its 7 + 7 bytes still come from the slot; the caller sees no
        // difference between the two sources.
        QCOMPARE(store.days(kNow.addDays(-2).date(), kNow.addDays(-2).date())[0].bytes(), 14);
        // The sessions stay; a later fold of the same day adds to its total.
        QCOMPARE(store.sessions(10).size(), 3);
        // A late slot for a day already folded brings 2 bytes. The next fold must add them to
        // 1330, not replace the total, and one more fold finds nothing left to move.
        QVERIFY(store.record(first, slot(old.addSecs(600), 1, 1, 1)));
        QCOMPARE(store.foldBefore(cutoff), 1);
        QCOMPARE(store.days(old.date(), old.date())[0].bytes(), 1332);
        QCOMPARE(store.foldBefore(cutoff), 0);
    }

    void unusableFileIsSetAsideAndAFreshOneStarted_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("userVersion");
        QTest::newRow("not a database") << QByteArray(8192, 'x') << -1;
        // The 15 characters and the zero byte form the 16-byte signature of an SQLite file. The
        // zero is appended separately because a string literal passed to the constructor ends at
        // its first one. The file thus looks like a database at its start but not after it.
        QByteArray header("SQLite format 3");
        header.append('\0');
        QTest::newRow("damaged database") << header + QByteArray(4080, '\xff') << -1;
        // 99 is above the store's own schema version. The file itself is sound, but the store must
        // not write to a layout it does not know.
        QTest::newRow("newer schema") << QByteArray() << 99;
    }
    void unusableFileIsSetAsideAndAFreshOneStarted() {
        QFETCH(QByteArray, content);
        QFETCH(int, userVersion);
        // The row's tag names the file, so the rows, which share one folder, never meet each
        // other's files.
        const QString path =
            _dir.filePath(QStringLiteral("%1.sqlite").arg(QTest::currentDataTag()));
        // A version of −1 marks the rows that write raw content instead of building a database.
        if (userVersion > 0) {
            OtherProgram newer(path);
            QVERIFY(newer.exec(QStringLiteral("CREATE TABLE future (x)")));
            QVERIFY(newer.exec(QStringLiteral("PRAGMA user_version = %1").arg(userVersion)));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        // The bytes are taken before the store opens the file, to prove below that it was moved
        // aside unchanged.
        const QByteArray before = [&] {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        }();

        HistoryStore store(path);
        QCOMPARE(store.setAside().size(), 1);
        QVERIFY(!store.inMemory());
        QCOMPARE(store.schemaVersion(), HistoryStore::kSchemaVersion);
        QFile aside(store.setAside()[0]);
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), before);
        // The replacement must be fully usable, not just present: it takes a session and a slot at
        // once.
        HistorySession current = session(QStringLiteral("rindra"), kNow);
        QVERIFY(store.record(current, slot(kNow, 1, 2, 3)));
        QCOMPARE(store.sessions(5).size(), 1);
    }

    // Another program holds the file locked: from the start, and between two readings. Windows
    // renames no file another program has open: the run's history is then kept in memory.
    void lockedFileIsSetAsideWithoutLosingTheReading() {
        // A failed check returns from this lambda only, so the test goes on to its next line with
        // the failure recorded.
        const auto checkReplaced = [](const HistoryStore& store) {
#ifdef Q_OS_WIN
            QVERIFY(store.inMemory());
            QVERIFY(store.setAside().isEmpty());
#else
            QVERIFY(!store.inMemory());
            QCOMPARE(store.setAside().size(), 1);
#endif
        };
        const QString path = _dir.filePath(QStringLiteral("locked.sqlite"));
        {
            HistoryStore first(path);
            // Gives the file a session, so that the check on the replacement can tell a fresh file
            // from the old one.
            HistorySession earlier = session(QStringLiteral("rindra"), kNow.addDays(-1));
            QVERIFY(first.record(earlier));
        }
        {
            OtherProgram other(path);
            // The lock is held until the rollback, so the store cannot get past it by waiting.
            QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            HistoryStore store(path, 20);
            HistorySession current = session(QStringLiteral("VX••••"), kNow);
            QVERIFY(store.record(current, slot(kNow, 10, 1, 15)));
            checkReplaced(store);
            // The earlier session stays in the locked file; the replacement starts with the
            // current one alone.
            QCOMPARE(store.sessions(5), QList<HistorySession>{current});
            QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        }
        const QString again = _dir.filePath(QStringLiteral("locked-later.sqlite"));
        HistoryStore store(again, 20);
        HistorySession current = session(QStringLiteral("VX••••"), kNow);
        // The first reading goes through before the lock is taken, so this time a store already at
        // work has to change files in the middle of a session.
        QVERIFY(store.record(current, slot(kNow, 10, 1, 15)));
        OtherProgram other(again);
        QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        current.bytesReceived = 50;
        current.secondsUsed = 30;
        QVERIFY(store.record(current, slot(kNow, 40, 0, 15)));
        checkReplaced(store);
        // The fresh file holds the session as it stands, and the reading.
        QCOMPARE(store.sessions(5).size(), 1);
        QCOMPARE(store.sessions(5)[0].bytesReceived, 50);
        // The session carries its full 50 bytes over, but the slot holds just the 40 of the last
        // reading; the first 10 are left in the old file. The id is used as the last record left
        // it, since the row was written anew.
        QCOMPARE(store.slotsOf(current.id, kNow).value(0).bytesReceived, 40);
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
    }

    // A folder that cannot hold the file: the history lives in memory for the run.
    void unwritableFolderKeepsTheHistoryInMemory() {
        // A plain file stands where the folder should be, so the path cannot be created whatever
        // rights the test runs with.
        QFile blocker(_dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        HistoryStore store(_dir.filePath(QStringLiteral("blocker/history.sqlite")));
        QVERIFY(store.inMemory());
        HistorySession current = session(QStringLiteral("rindra"), kNow);
        QVERIFY(store.record(current, slot(kNow, 1, 1, 1)));
        QCOMPARE(store.sessions(5).size(), 1);
    }

    void csvQuotesAndNeutralisesFormulas_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "1jour"
                               << "1jour";
        QTest::newRow("comma") << "a,b"
                               << "\"a,b\"";
        // A quote inside the text is doubled and the whole field is then put in quotes.
        QTest::newRow("quote") << "say \"hi\""
                               << "\"say \"\"hi\"\"\"";
        QTest::newRow("newline") << "a\nb"
                                 << "\"a\nb\"";
        // A spreadsheet runs a cell that starts with such a character as a formula. The apostrophe
        // in front makes it plain text.
        QTest::newRow("formula") << "=HYPERLINK(1)"
                                 << "'=HYPERLINK(1)";
        QTest::newRow("plus") << "+33"
                              << "'+33";
        QTest::newRow("minus") << "-1"
                               << "'-1";
        QTest::newRow("at") << "@SUM(A1)"
                            << "'@SUM(A1)";
        // The apostrophe goes in first and the quotes around it, so it is still the first
        // character of the cell once the quotes are read away.
        QTest::newRow("formula with comma") << "=1,2"
                                            << "\"'=1,2\"";
        QTest::newRow("tab") << "\tx"
                             << "'\tx";
        QTest::newRow("empty") << ""
                               << "";
    }
    void csvQuotesAndNeutralisesFormulas() {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QCOMPARE(csvField(text), field);
    }

    void csvHoldsOneLinePerSession() {
        HistorySession ended = session(QStringLiteral("VX••••"), kNow);
        ended.plan = QStringLiteral("=cmd,\"x\"");
        ended.end = kNow.addSecs(3600);
        ended.endReason = SessionEnd::Expired;
        ended.bytesReceived = 1234;
        ended.bytesSent = 56;
        ended.secondsUsed = 3600;
        HistorySession open = session(QStringLiteral("rindra"), kNow.addDays(1));
        const QByteArray csv = sessionsCsv({ended, open});
        // The byte order mark tells spreadsheet programs that the text is UTF-8, which the bullets
        // of a masked account need. It is three bytes long, hence the cut before splitting.
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"));
        // The header, two sessions and an empty rest: the last line ends with a line break too.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QStringLiteral("account,plan,start,end,end_reason,bytes_received,"
                                          "bytes_sent,seconds_used"));
        // The plan shows both rules at once, with an apostrophe before the equals sign and doubled
        // quotes inside a quoted field. Converting the times to a fixed offset makes the ISO text
        // include that offset, which it leaves out for local time.
        QCOMPARE(lines[1],
                 QStringLiteral("VX••••,\"'=cmd,\"\"x\"\"\",%1,%2,expired,1234,56,3600")
                     .arg(kNow.toOffsetFromUtc(kNow.offsetFromUtc()).toString(Qt::ISODate),
                          ended.end->toOffsetFromUtc(kNow.offsetFromUtc()).toString(Qt::ISODate)));
        QVERIFY(lines[2].startsWith(QStringLiteral("rindra,1jour,")));
        // An open session leaves its end and end reason empty but keeps their commas, so the
        // columns stay aligned.
        QVERIFY(lines[2].endsWith(QStringLiteral(",,,0,0,0")));
        QCOMPARE(lines[3], QString());
    }

private:
    // One folder serves all the tests and lasts as long as the test object, so each test must use
    // a file name of its own.
    QTemporaryDir _dir;
};

// Provides the core application object that Qt's SQL drivers need, without a display.
QTEST_GUILESS_MAIN(TestHistoryStore)
#include "test_history_store.moc"
