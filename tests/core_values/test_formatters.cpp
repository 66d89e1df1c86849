#include "core/utils/formatters.h"

#include <QTest>
#include <QTimeZone>

#include <limits>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<Duration>)
Q_DECLARE_METATYPE(std::optional<QDateTime>)

namespace {
std::optional<Duration> seconds(qint64 s) {
    return Duration(std::chrono::seconds(s));
}
} // namespace

class TestFormatters : public QObject {
    Q_OBJECT

private slots:
    void bytes_data() {
        QTest::addColumn<std::optional<qint64>>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent") << std::optional<qint64>() << u"—"_s;
        QTest::newRow("zero") << std::optional<qint64>(0) << u"0 o"_s;
        QTest::newRow("negative") << std::optional<qint64>(-5) << u"-5 o"_s;
        QTest::newRow("most negative") << std::optional<qint64>(std::numeric_limits<qint64>::min())
                                       << u"-9223372036854775808 o"_s;
        QTest::newRow("1023") << std::optional<qint64>(1023) << u"1023 o"_s;
        QTest::newRow("1024") << std::optional<qint64>(1024) << u"1.0 Ko"_s;
        QTest::newRow("1536") << std::optional<qint64>(1536) << u"1.5 Ko"_s;
        // 1.25 is an exact half: it goes up, not to the even digit.
        QTest::newRow("1280 half up") << std::optional<qint64>(1280) << u"1.3 Ko"_s;
        QTest::newRow("1075 below half") << std::optional<qint64>(1075) << u"1.0 Ko"_s;
        QTest::newRow("1100 rounds up") << std::optional<qint64>(1100) << u"1.1 Ko"_s;
        QTest::newRow("1048575") << std::optional<qint64>(1048575) << u"1024.0 Ko"_s;
        QTest::newRow("1048576") << std::optional<qint64>(1048576) << u"1.0 Mo"_s;
        QTest::newRow("2.25 Mo half up") << std::optional<qint64>(2359296) << u"2.3 Mo"_s;
        QTest::newRow("1073741823") << std::optional<qint64>(1073741823) << u"1024.0 Mo"_s;
        QTest::newRow("1073741824") << std::optional<qint64>(1073741824) << u"1.00 Go"_s;
        QTest::newRow("1610612736") << std::optional<qint64>(1610612736) << u"1.50 Go"_s;
        QTest::newRow("1.125 Go half up") << std::optional<qint64>(1207959552) << u"1.13 Go"_s;
        QTest::newRow("largest") << std::optional<qint64>(std::numeric_limits<qint64>::max())
                                 << u"8589934592.00 Go"_s;
    }
    void bytes() {
        QFETCH(std::optional<qint64>, count);
        QFETCH(QString, expected);
        QCOMPARE(Formatters::bytes(count), expected);
    }

    void duration_data() {
        QTest::addColumn<std::optional<Duration>>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent") << std::optional<Duration>() << u"—"_s;
        QTest::newRow("zero") << seconds(0) << u"0 s"_s;
        QTest::newRow("59 s") << seconds(59) << u"59 s"_s;
        QTest::newRow("59.9 s") << std::optional<Duration>(59'900'000us) << u"59 s"_s;
        QTest::newRow("61 s") << seconds(61) << u"1 min 1 s"_s;
        QTest::newRow("3600 s") << seconds(3600) << u"1 h"_s;
        QTest::newRow("3661 s") << seconds(3661) << u"1 h 1 min"_s;
        QTest::newRow("7205 s") << seconds(7205) << u"2 h"_s;
        QTest::newRow("one day") << seconds(86400) << u"1 j 0 min"_s;
        QTest::newRow("1 j 1 h 1 min 1 s") << seconds(90061) << u"1 j 1 h 1 min"_s;
        QTest::newRow("2 days 5 s") << seconds(2 * 86400 + 5) << u"2 j 0 min"_s;
        QTest::newRow("minus 30 s") << seconds(-30) << u"-30 s"_s;
        QTest::newRow("minus 2 h") << seconds(-7200) << u"0 s"_s;
    }
    void duration() {
        QFETCH(std::optional<Duration>, value);
        QFETCH(QString, expected);
        QCOMPARE(Formatters::duration(value), expected);
    }

    void clock_data() {
        QTest::addColumn<std::optional<Duration>>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent") << std::optional<Duration>() << u"—"_s;
        QTest::newRow("zero") << seconds(0) << u"00:00:00"_s;
        QTest::newRow("3725 s") << seconds(3725) << u"01:02:05"_s;
        QTest::newRow("26 h 3 min") << seconds(26 * 3600 + 180) << u"26:03:00"_s;
        QTest::newRow("100 h") << seconds(100 * 3600) << u"100:00:00"_s;
        QTest::newRow("fraction dropped") << std::optional<Duration>(59'999'999us) << u"00:00:59"_s;
    }
    void clock() {
        QFETCH(std::optional<Duration>, value);
        QFETCH(QString, expected);
        QCOMPARE(Formatters::clock(value), expected);
    }

    void dateTime_data() {
        QTest::addColumn<std::optional<QDateTime>>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent") << std::optional<QDateTime>() << u"—"_s;
        QTest::newRow("invalid") << std::optional<QDateTime>(QDateTime()) << u"—"_s;
        QTest::newRow("5 March 2025 07:04")
            << std::optional<QDateTime>(QDateTime(QDate(2025, 3, 5), QTime(7, 4, 59)))
            << u"05/03/2025  07:04"_s;
        QTest::newRow("midnight") << std::optional<QDateTime>(
                                         QDateTime(QDate(2024, 12, 31), QTime(0, 0)))
                                  << u"31/12/2024  00:00"_s;
        // The fields of the date-time's own zone, not converted to local time.
        QTest::newRow("own zone") << std::optional<QDateTime>(QDateTime(
                                         QDate(2025, 1, 2), QTime(23, 30), QTimeZone(5 * 3600)))
                                  << u"02/01/2025  23:30"_s;
    }
    void dateTime() {
        QFETCH(std::optional<QDateTime>, value);
        QFETCH(QString, expected);
        QCOMPARE(Formatters::dateTime(value), expected);
    }
};

QTEST_GUILESS_MAIN(TestFormatters)
#include "test_formatters.moc"
