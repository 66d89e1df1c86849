/*
 * Checks two text readers: one turns router durations into a length of time, the other turns
 * voucher expiry texts into a local date and time. Both take an optional text and return an
 * optional result, so each table needs a way to write absent on both sides: a null QVariant for
 * the input, and -1 or an invalid QDateTime for the output. The rows cover accepted forms, refused
 * ones, and figures at the edge of what a duration or date can hold.
 */
#include "core/utils/routeros_time.h"
#include "data/sources/mikhmon_parser.h"

#include <QTest>

using namespace std::chrono;

class TestRouterosTime : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        QTest::addColumn<QVariant>("text");     // null QVariant = absent text
        QTest::addColumn<qint64>("expectedMs"); // -1 = absent result
        // Taking ms as qint64 converts the plain int literals below to the column's type, which Qt
        // Test would otherwise refuse.
        auto row = [](const char* name, QVariant text, qint64 ms) {
            QTest::newRow(name) << text << ms;
        };
        row("absent", QVariant(), -1);
        row("empty", QString(), -1);
        // Zero written with a unit means no value, while the clock form 00:00:00 below gives a
        // real zero. The two must stay apart.
        row("0s is absent", QStringLiteral("0s"), -1);
        row("no unit", QStringLiteral("abc"), -1);
        row("00:00:00 is zero", QStringLiteral("00:00:00"), 0);
        row("clock", QStringLiteral("1:02:03"), 3723000);
        row("clock short fields", QStringLiteral("1:2:3"), 3723000);
        // Minutes and seconds above 59 are added as they are: 3600 + 4500 + 90 = 8190 s.
        row("clock no range check", QStringLiteral("1:75:90"), (3600 + 75 * 60 + 90) * 1000LL);
        row("clock many hours", QStringLiteral("100:00:00"), 360000000);
        // The clock form takes at most two digits for minutes, and without a unit letter the text
        // can't be read the other way either.
        row("three-digit minutes is neither form", QStringLiteral("1:002:03"), -1);
        row("units", QStringLiteral("1h30m"), 5400000);
        row("upper case units", QStringLiteral("2D4H"), 187200000);
        row("minutes only", QStringLiteral("3m"), 180000);
        row("order and spacing free", QStringLiteral("5s 3m"), 185000);
        // The text isn't a pure clock, so it is read by units. Only 1 has a unit letter after it;
        // 03:04:05 adds nothing.
        row("mixed text takes the day only", QStringLiteral("1d03:04:05"), 86400000);
        // Long vouchers carry a week component and short figures milliseconds.
        row("weeks count seven days", QStringLiteral("1w2d"), 9 * 86400000LL);
        row("full week form", QStringLiteral("1w2d3h4m5s"),
            (9 * 86400 + 3 * 3600 + 4 * 60 + 5) * 1000LL);
        // The unit ms has to be tried before m, or this would become 250 minutes.
        row("milliseconds are not minutes", QStringLiteral("250ms"), 250);
        row("seconds and milliseconds", QStringLiteral("1s200ms"), 1200);
        // Both units in one text: 2 min is 120000 ms, plus 5 ms.
        row("minutes beside milliseconds", QStringLiteral("2m5ms"), 120005);
        row("weekly voucher time left", QStringLiteral("6d23h59m"),
            (6 * 86400 + 23 * 3600 + 59 * 60) * 1000LL);
        // Figures too large for a duration stop at the longest one instead of wrapping
        // round to a negative time left.
        const qint64 longest = duration_cast<milliseconds>(Duration::max()).count();
        row("week count at the 64-bit limit", QStringLiteral("9223372036854775807w"), longest);
        // The hours fit in 64 bits, but times 3600 they make about 3.6e19 s, which doesn't. The
        // limit must therefore be checked before multiplying.
        row("clock hours past the limit", QStringLiteral("9999999999999999:0:0"), longest);
        row("seconds past the limit", QStringLiteral("9300000000000s"), longest);
        // The number itself can't be held in 64 bits. It must still give the longest duration, not
        // an absent one.
        row("digits past 64 bits", QStringLiteral("99999999999999999999999d"), longest);
        // Here the sum has to be limited as well, since one day is already counted when the huge
        // figure is added.
        row("milliseconds past the limit", QStringLiteral("1d9223372036854775807ms"), longest);
        // Counterpart of the 9300000000000s row: this one still fits and must come out exact, so
        // the limit can't be set too low.
        row("largest that fits", QStringLiteral("9000000000000s"), 9'000'000'000'000'000LL);
    }
    void parse() {
        QFETCH(QVariant, text);
        QFETCH(qint64, expectedMs);
        const std::optional<QString> input =
            text.isNull() ? std::nullopt : std::optional<QString>(text.toString());
        const auto result = RouterosTime::parse(input);
        // Only negative values mean absent, so an expected 0 demands a result that is present and
        // zero.
        if (expectedMs < 0) {
            QVERIFY2(!result, "expected an absent duration");
        } else {
            QVERIFY(result);
            QCOMPARE(duration_cast<milliseconds>(*result).count(), expectedMs);
        }
    }

    void expiry_data() {
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid = absent
        const QDateTime jan15(QDate(2024, 1, 15), QTime(10, 30, 0));
        QTest::newRow("absent") << QVariant() << QDateTime();
        QTest::newRow("voucher form") << QVariant(QStringLiteral("jan/15/2024 10:30:00")) << jan15;
        QTest::newRow("month in capitals")
            << QVariant(QStringLiteral("JAN/15/2024 10:30:00")) << jan15;
        // Whatever follows the time is ignored, so a comment that carries more words still yields
        // its date.
        QTest::newRow("trailing words")
            << QVariant(QStringLiteral("jan/15/2024 10:30:00 vc 5")) << jan15;
        QTest::newRow("no time piece") << QVariant(QStringLiteral("jan/15/2024")) << QDateTime();
        QTest::newRow("unknown month")
            << QVariant(QStringLiteral("xyz/15/2024 10:30:00")) << QDateTime();
        QTest::newRow("iso form") << QVariant(QStringLiteral("2024-01-15 10:30:00")) << jan15;
        // Date and time must be parted by a space; the T of the ISO standard isn't accepted.
        QTest::newRow("iso with T")
            << QVariant(QStringLiteral("2024-01-15T10:30:00")) << QDateTime();
        QTest::newRow("iso without seconds")
            << QVariant(QStringLiteral("2024-01-15 10:30")) << QDateTime();
        QTest::newRow("day first is neither form")
            << QVariant(QStringLiteral("15/01/2024 10:30:00")) << QDateTime();
        // Fields too large carry over instead of failing. February 2024 has 29 days, so day 30 is
        // one past its end: March 1.
        QTest::newRow("day overflow carries") << QVariant(QStringLiteral("feb/30/2024 00:00:00"))
                                              << QDateTime(QDate(2024, 3, 1), QTime(0, 0));
        QTest::newRow("hour 24 is next midnight") << QVariant(QStringLiteral("2024-12-31 24:00:00"))
                                                  << QDateTime(QDate(2025, 1, 1), QTime(0, 0));
        QTest::newRow("month 13 is next january") << QVariant(QStringLiteral("2024-13-01 08:00:00"))
                                                  << QDateTime(QDate(2025, 1, 1), QTime(8, 0));
        QTest::newRow("non-numeric field")
            << QVariant(QStringLiteral("jan/1x/2024 10:30:00")) << QDateTime();
        // Carrying works downwards too: month 0 is the one before January 2024. An unknown month
        // name, by contrast, gives no date.
        QTest::newRow("month 0 is the previous december")
            << QVariant(QStringLiteral("2024-00-15 08:00:00"))
            << QDateTime(QDate(2023, 12, 15), QTime(8, 0));
        // Dates whose time left would not fit a duration are no dates.
        for (const char* text : {"jan/15/0 00:00:00", "jan/15/-1 00:00:00", "jan/15/10000 00:00:00",
                                 "jan/2147483647/2024 00:00:00", "2024-2147483647-01 00:00:00",
                                 "2024-01-15 2147483647:00:00", "9999-12-31 24:00:00"})
            QTest::newRow(text) << QVariant(QString::fromLatin1(text)) << QDateTime();
        // The last accepted moment. The range holds for the date after carrying: 24:00:00 on this
        // same day would land in year 10000 and is refused above.
        QTest::newRow("last second of year 9999")
            << QVariant(QStringLiteral("9999-12-31 23:59:59"))
            << QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59));
    }
    void expiry() {
        QFETCH(QVariant, text);
        QFETCH(QDateTime, expected);
        const std::optional<QString> input =
            text.isNull() ? std::nullopt : std::optional<QString>(text.toString());
        const auto result = MikhmonParser::parseExpiryDate(input);
        if (!expected.isValid()) {
            QVERIFY2(!result, "expected an absent date");
        } else {
            QVERIFY(result);
            QCOMPARE(*result, expected);
            // QDateTime equality compares moments, so a UTC value could pass the line above on a
            // machine set to UTC. This pins the local time spec.
            QCOMPARE(result->timeSpec(), Qt::LocalTime);
        }
    }
};

// No GUI is needed, so a QCoreApplication is enough. The moc include must follow the class that
// uses Q_OBJECT.
QTEST_GUILESS_MAIN(TestRouterosTime)
#include "test_routeros_time.moc"
