/*
 * Checks the session snapshot, tariff, zone and saved network models with fixed inputs. Where a
 * test has a partner whose name ends in _data, Qt Test calls that one first to fill a table, then
 * runs the test once per row, each time on a newly built object. Optional fields can't go straight
 * into the numeric columns, so a marker value means absent and the test leaves that field unset.
 * Results that may be absent are tested for presence before they are read.
 */
#include "data/models/saved_network.h"
#include "data/models/session_snapshot.h"
#include "data/models/zone_config.h"
#include "data/models/zone_tariff.h"

#include <QTest>

using namespace std::chrono;

namespace {
// A fixed moment handed to the time methods, so the expected seconds don't depend on when the
// tests run.
const QDateTime kNow(QDate(2026, 6, 1), QTime(12, 0, 0));
}

class TestModels : public QObject {
    Q_OBJECT
private slots:
    // The share is used time over used plus left time, and it is absent when either part is absent
    // or their sum is zero. For the quarter row: 900 s / (900 s + 2700 s) = 25 %.
    void usagePercent_data() {
        QTest::addColumn<qint64>("uptimeMs"); // -1 = absent
        QTest::addColumn<qint64>("leftMs");   // -1 = absent
        QTest::addColumn<double>("expected"); // -1 = absent
        // The LL suffixes matter: Qt Test compares each value's type with its column's, and a
        // plain int is not accepted in a qint64 column.
        QTest::newRow("half") << 1800000LL << 1800000LL << 50.0;
        // 1900 ms counts as 1 s and 500 ms as 0 s, so 1 / (1 + 0) gives 100. Dividing the raw
        // milliseconds would give about 79.
        QTest::newRow("whole seconds truncated") << 1900LL << 500LL << 100.0;
        QTest::newRow("nothing counted") << 0LL << 0LL << -1.0;
        QTest::newRow("time left absent") << 1000LL << -1LL << -1.0;
        QTest::newRow("uptime absent") << -1LL << 1000LL << -1.0;
        // The -5 s left counts as zero, giving 10 / 10. Unlimited, it would make 10 / 5, or 200
        // percent.
        QTest::newRow("negative left is limited") << 10000LL << -5000LL << 100.0;
        QTest::newRow("quarter") << 900000LL << 2700000LL << 25.0;
    }
    void usagePercent() {
        QFETCH(qint64, uptimeMs);
        QFETCH(qint64, leftMs);
        QFETCH(double, expected);
        SessionSnapshot s{.connected = true, .source = QStringLiteral("rest")};
        if (uptimeMs >= 0)
            s.uptime = milliseconds(uptimeMs);
        // Compared with -1 rather than tested for >= 0, so that the -5000 row really reaches the
        // snapshot as a negative time.
        if (leftMs != -1)
            s.sessionTimeLeft = milliseconds(leftMs);
        s.expiresAt = kNow.addDays(1); // never used by the share of time
        const auto p = s.usagePercent();
        if (expected < 0) {
            QVERIFY(!p);
        } else {
            QVERIFY(p);
            QCOMPARE(*p, expected);
        }
    }

    void expiryAndEffectiveTimeLeft_data() {
        QTest::addColumn<QVariant>("profile");         // null = absent
        QTest::addColumn<qint64>("leftS");             // -1 = absent
        QTest::addColumn<qint64>("expiresInS");        // INT64_MIN = absent
        QTest::addColumn<qint64>("expectedEffective"); // -1 = absent
        // Here -1 can't mean absent, since an expiry that lies some seconds back is a valid input,
        // as in the -60 row.
        const qint64 none = std::numeric_limits<qint64>::min();
        QTest::newRow("router time left")
            << QVariant(QStringLiteral("weekly")) << 600LL << 7200LL << 600LL;
        // The profile name is matched without regard to case or outer spaces. For this profile the
        // expiry, 7200 s, wins over the router's 600 s.
        QTest::newRow("default profile uses expiry")
            << QVariant(QStringLiteral(" Default ")) << 600LL << 7200LL << 7200LL;
        QTest::newRow("default prefix is another profile")
            << QVariant(QStringLiteral("default-2")) << 600LL << 7200LL << 600LL;
        QTest::newRow("no profile, no time left: expiry") << QVariant() << -1LL << 7200LL << 7200LL;
        QTest::newRow("nothing known") << QVariant() << -1LL << none << -1LL;
        // A passed expiry gives a present zero, which callers can tell from the absent result of
        // the row above.
        QTest::newRow("expiry passed is zero") << QVariant() << -1LL << -60LL << 0LL;
        // The 600 s are not used as a fallback: for the default profile only the expiry counts,
        // even when there is none.
        QTest::newRow("default without expiry is absent")
            << QVariant(QStringLiteral("default")) << 600LL << none << -1LL;
    }
    void expiryAndEffectiveTimeLeft() {
        QFETCH(QVariant, profile);
        QFETCH(qint64, leftS);
        QFETCH(qint64, expiresInS);
        QFETCH(qint64, expectedEffective);
        SessionSnapshot s{.connected = true, .source = QStringLiteral("rest")};
        if (!profile.isNull())
            s.profile = profile.toString();
        if (leftS >= 0)
            s.sessionTimeLeft = seconds(leftS);
        if (expiresInS != std::numeric_limits<qint64>::min())
            s.expiresAt = kNow.addSecs(expiresInS);
        const auto effective = s.effectiveTimeLeft(kNow);
        if (expectedEffective < 0) {
            QVERIFY(!effective);
        } else {
            QVERIFY(effective);
            QCOMPARE(duration_cast<seconds>(*effective).count(), expectedEffective);
        }
        // The time to expiry is present exactly when an expiry date is, and it stops at zero
        // instead of going negative.
        if (!s.expiresAt)
            QVERIFY(!s.timeToExpiry(kNow));
        else
            QVERIFY(*s.timeToExpiry(kNow) >= Duration::zero());
    }

    // Unlimited only when nothing bounds the session in time; a time left that was dropped
    // as frozen still stands for a limit.
    void timeUnlimited_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("unlimited");
        QTest::newRow("member without limits") << QString() << true;
        QTest::newRow("router time left") << "sessionTimeLeft" << false;
        QTest::newRow("time allowance") << "limitUptime" << false;
        QTest::newRow("expiry date") << "expiresAt" << false;
        QTest::newRow("time left dropped as frozen") << "timeLeftFrozen" << false;
        QTest::newRow("no session") << "notConnected" << false;
    }
    // Every row starts from a connected session without a time limit, and at most one field is
    // changed. A misspelled field name would leave the session unlimited, so a row expecting false
    // would fail rather than pass unnoticed.
    void timeUnlimited() {
        QFETCH(QString, field);
        QFETCH(bool, unlimited);
        SessionSnapshot s{.connected = true, .source = QStringLiteral("rest")};
        s.uptime = minutes(5);
        s.limitBytesTotal = 1024; // a data limit is no time limit
        if (field == QLatin1String("sessionTimeLeft"))
            s.sessionTimeLeft = hours(1);
        else if (field == QLatin1String("limitUptime"))
            s.limitUptime = hours(1);
        else if (field == QLatin1String("expiresAt"))
            s.expiresAt = kNow.addDays(1);
        else if (field == QLatin1String("timeLeftFrozen"))
            s.timeLeftFrozen = true;
        else if (field == QLatin1String("notConnected"))
            s.connected = false;
        QCOMPARE(s.timeUnlimited(), unlimited);
    }

    // Together the rows fix the fallback order for a language without text: the plain text, then
    // French, then the first entry that isn't blank. Blank means empty or spaces only.
    void resolve_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<I18nText>("texts");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("expected");
        const I18nText full{{"fr", "Abonnement"}, {"en", "Subscription"}, {"mg", "Abonnement"}};
        QTest::newRow("own language") << "en" << full << ""
                                      << "Subscription";
        // Plain text is trimmed when used, unlike a text in the asked language, which the "own
        // text kept as stored" row returns with its spaces.
        QTest::newRow("unknown language falls to plain") << "de" << full << "  Plain  "
                                                         << "Plain";
        QTest::newRow("unknown language falls to french") << "de" << full << ""
                                                          << "Abonnement";
        QTest::newRow("only english, mg asked") << "mg" << I18nText{{"en", "Hourly"}} << ""
                                                << "Hourly";
        QTest::newRow("blank english uses french")
            << "en" << I18nText{{"fr", "Abonnement"}, {"en", "   "}} << ""
            << "Abonnement";
        // Stored order decides, not alphabetical order: mg stands before en here, so "Volana"
        // wins. A container that sorts its keys would return "Monthly".
        QTest::newRow("first non-blank in map order")
            << "fr" << I18nText{{"mg", "Volana"}, {"en", "Monthly"}} << " "
            << "Volana";
        QTest::newRow("own text kept as stored") << "fr" << I18nText{{"fr", " Jour "}} << ""
                                                 << " Jour ";
        QTest::newRow("nothing at all") << "fr" << I18nText{{"fr", " "}} << ""
                                        << "";
    }
    void resolve() {
        QFETCH(QString, language);
        QFETCH(I18nText, texts);
        QFETCH(QString, plain);
        QFETCH(QString, expected);
        QCOMPARE(ZoneTariff::_resolve(language, texts, plain), expected);
    }

    void shippedTariffsResolveToFrenchForUnknownLanguage() {
        const auto zone = ZoneConfig::shipped();
        // Must come before the indexed lines: a failed QCOMPARE leaves the test, so a shorter list
        // is never read past its end.
        QCOMPARE(zone.tariffs.size(), 6);
        QCOMPARE(zone.tariffs[0].categoryFor("xx"), QStringLiteral("À l'heure"));
        QCOMPARE(zone.tariffs[3].titleFor("xx"), QStringLiteral("Hebdomadaire"));
        QCOMPARE(zone.tariffs[3].titleFor("mg"), QStringLiteral("Herinandro"));
        QCOMPARE(zone.tariffs[5].descriptionFor("en"), QStringLiteral("30 days - 2 devices"));
        QVERIFY(zone.tariffs[3].popular);
        QCOMPARE(zone.tariffs[1].price, QStringLiteral("1 300 Ar"));
    }

    void savedNetworkEquality() {
        const SavedNetwork a{"Zone", ""};
        const SavedNetwork b{"Zone", "secret"};
        const SavedNetwork c{"zone", ""};
        // The two differ in password and are still equal, so equality rests on the name alone.
        QVERIFY(a == b);
        QVERIFY(!(a == c)); // equality is case-sensitive
        QVERIFY(a.isOpen());
        // A password of spaces only counts as none. The round brackets keep the comma inside one
        // macro argument; bare braces would split it in two.
        QVERIFY(SavedNetwork({"x", "   "}).isOpen());
        QVERIFY(!b.isOpen());
    }
};

// Runs the tests under a QCoreApplication, without a GUI. As Q_OBJECT is used in a .cpp file, the
// moc output has to be included below the class.
QTEST_GUILESS_MAIN(TestModels)
#include "test_models.moc"
