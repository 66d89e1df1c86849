/*
 * Checks how a zone's settings come about: from built-in values, from JSON laid over them, or from
 * a file on disk. Reading JSON directly gives an optional zone and an error text, while loading a
 * file always gives a zone and falls back to the built-in one. The tests that load from disk also
 * count log lines, as the log is where a refused file shows. Temporary directories keep them apart
 * from each other and remove their files afterwards.
 */
#include "data/models/zone_config.h"

#include "log_capture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestZoneConfig : public QObject {
    Q_OBJECT
private slots:
    void shippedZone() {
        const auto zone = ZoneConfig::shipped();
        QCOMPARE(zone.id, QStringLiteral("zone_0305550199"));
        QCOMPARE(zone.name, QStringLiteral("Vorla WifiZone"));
        QCOMPARE(zone.ssid, QStringLiteral("Vorla-WifiZone-0305550199"));
        QCOMPARE(zone.gatewayIp, QStringLiteral("192.168.88.1"));
        QCOMPARE(zone.apiUser, QStringLiteral("vorla_wifi"));
        QCOMPARE(zone.apiPort, QStringLiteral("8728"));
        QVERIFY(zone.apiPassword.isEmpty());
        QVERIFY(zone.purchaseUrl.startsWith("https://"));
        QVERIFY(zone.purchaseUrl.endsWith("#paiement-en-ligne"));
        const QStringList ssids{"Vorla-WifiZone5G-0305550199", "Vorla-WifiZone-0305550199",
                                "Vorla-WifiZone-0305550199-Partage", "Vorla-WifiZone-0305550199-3"};
        // Has to pass before the loop, which reads four entries by index.
        QCOMPARE(zone.networks.size(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(zone.networks[i].ssid, ssids[i]);
            QVERIFY(zone.networks[i].isOpen());
        }
    }

    void fileOverridesOnlyItsKeys() {
        // Mixes the cases of one document: changed keys, keys left out such as name, a port given
        // as a number, and a network without a password.
        const QByteArray json = R"({
            "gatewayIp": "127.0.0.1:8080", "apiPassword": "12345678", "apiPort": 18728,
            "networks": [{"ssid": "Lab"}, {"ssid": "Lab-WPA", "password": "pass phrase"}],
            "tariffs": [{"titleI18n": {"mg": "Volana", "en": "Monthly", "fr": "Mensuel"},
                         "price": "9 Ar", "popular": true}]
        })";
        QString error;
        // The second argument supplies the value of every key the JSON lacks. The result is empty
        // on failure, so it is checked before being read.
        const auto zone = ZoneConfig::fromJson(json, ZoneConfig::shipped(), &error);
        QVERIFY2(zone, qPrintable(error));
        QCOMPARE(zone->gatewayIp, QStringLiteral("127.0.0.1:8080"));
        QCOMPARE(zone->apiPassword, QStringLiteral("12345678"));
        // The port is kept as text, so the JSON number 18728 is turned into a string.
        QCOMPARE(zone->apiPort, QStringLiteral("18728"));
        QCOMPARE(zone->name, QStringLiteral("Vorla WifiZone")); // missing key keeps the value
        // A list in the file replaces the built-in one as a whole: two networks, not the four
        // shipped ones plus two.
        QCOMPARE(zone->networks.size(), 2);
        QVERIFY(zone->networks[0].isOpen());
        QCOMPARE(zone->networks[1].password, QStringLiteral("pass phrase"));
        QCOMPARE(zone->tariffs.size(), 1);
        QVERIFY(zone->tariffs[0].popular);
        // The file's language order is not kept: the zone's fr, en, mg order is.
        QCOMPARE(zone->tariffs[0].titleI18n.first().first, QStringLiteral("fr"));
        // German is not among the texts and there is no plain title, so the French one is used.
        QCOMPARE(zone->tariffs[0].titleFor("de"), QStringLiteral("Mensuel"));
    }

    // Each row spoils a single thing, and that is enough to refuse the whole document.
    void malformedDocuments_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not json") << QByteArray("{ nope");
        QTest::newRow("not an object") << QByteArray("[1, 2]");
        QTest::newRow("networks not an array") << QByteArray(R"({"networks": "Lab"})");
        QTest::newRow("network without ssid") << QByteArray(R"({"networks": [{"password": ""}]})");
        QTest::newRow("text field of another type") << QByteArray(R"({"name": true})");
        QTest::newRow("popular not a boolean")
            << QByteArray(R"({"tariffs": [{"price": "1", "popular": "yes"}]})");
        // Numbers that are no port or count: past 2^63 the reading used to overflow.
        QTest::newRow("number past 64 bits") << QByteArray(R"({"apiPassword": 1e19})");
        QTest::newRow("number far past 64 bits") << QByteArray(R"({"id": -1e300})");
        // Below 2^63, yet far above 2^53, from where a double no longer holds every integer. The
        // digits read could differ from those written, so the number is refused.
        QTest::newRow("number past exact doubles")
            << QByteArray(R"({"apiPassword": 9007199254740993000})");
        QTest::newRow("negative number") << QByteArray(R"({"apiPassword": -12345678})");
        QTest::newRow("fraction") << QByteArray(R"({"apiPassword": 1234.5})");
        // An array as port spoils the document, whereas a mere number out of range doesn't, as the
        // next test shows.
        QTest::newRow("port of another type") << QByteArray(R"({"apiPort": [8728]})");
    }
    void malformedDocuments() {
        QFETCH(QByteArray, json);
        QTemporaryDir dir;
        const QString path = dir.filePath("zone.json");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(json);
        // Closing writes out the buffered bytes; without it the load could find an empty or
        // partial file.
        file.close();
        // Created before the load, so that the message logged there is caught.
        LogCapture log;
        const auto zone = ZoneConfig::load(path);
        QCOMPARE(zone.gatewayIp, ZoneConfig::shipped().gatewayIp);
        QCOMPARE(zone.name, ZoneConfig::shipped().name);
        // Exactly one line: the failure must be reported, but not twice.
        QCOMPARE(log.count("ZoneConfig.load error: "), 1);
    }

    // A number that is no port counts as a port text that is none: the rest of the file,
    // the API password with it, still holds, and the standard port is used.
    void numberThatIsNoPortKeepsTheFile_data() {
        // Holds raw JSON text, not a number, so that forms such as 8728.5 and 1e20 reach the
        // parser as written.
        QTest::addColumn<QByteArray>("port");
        QTest::newRow("past 65535") << QByteArray("65536");
        QTest::newRow("zero") << QByteArray("0");
        QTest::newRow("negative") << QByteArray("-8728");
        QTest::newRow("fraction") << QByteArray("8728.5");
        QTest::newRow("past 64 bits") << QByteArray("1e20");
    }
    void numberThatIsNoPortKeepsTheFile() {
        QFETCH(QByteArray, port);
        QString error;
        const auto zone = ZoneConfig::fromJson(
            R"({"apiPassword": "12345678", "gatewayIp": "10.0.0.1", "apiPort": )" + port + "}",
            ZoneConfig::shipped(), &error);
        QVERIFY2(zone, qPrintable(error));
        QCOMPARE(zone->apiPassword, QStringLiteral("12345678"));
        QCOMPARE(zone->gatewayIp, QStringLiteral("10.0.0.1"));
        // The zone is read without error, and the bad port only shows here, when its text is
        // turned into a number.
        QCOMPARE(ZoneConfig::apiPortNumber(zone->apiPort), std::nullopt);
    }

    void fileLongerThanItsCapIsNotRead_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        // The cap itself is still allowed; only a file beyond it is refused.
        QTest::newRow("at the cap") << ZoneConfig::kMaxFileBytes << true;
        QTest::newRow("one byte past it") << ZoneConfig::kMaxFileBytes + 1 << false;
    }
    void fileLongerThanItsCapIsNotRead() {
        QFETCH(qint64, size);
        QFETCH(bool, read);
        QByteArray json = R"({"name": "Big zone"})";
        // Pads with spaces, which JSON allows after the closing brace. Both files are thus valid,
        // and only their length can decide the outcome.
        json.append(QByteArray(size - json.size(), ' '));
        QTemporaryDir dir;
        const QString path = dir.filePath("zone.json");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Makes sure that every byte was taken; a short write would put the second row back under
        // the cap.
        QCOMPARE(file.write(json), size);
        file.close();
        LogCapture log;
        const auto zone = ZoneConfig::load(path);
        QCOMPARE(zone.name, read ? QStringLiteral("Big zone") : ZoneConfig::shipped().name);
        // The byte count is spelled out in the expected message, so changing kMaxFileBytes means
        // changing this text too.
        QCOMPARE(log.count("ZoneConfig.load error: " + path + ": larger than 1048576 bytes"),
                 read ? 0 : 1);
    }

    void missingFileIsTheShippedZone() {
        LogCapture log;
        const auto zone = ZoneConfig::load("/nonexistent/zone.json");
        QCOMPARE(zone.apiPassword, QString());
        QCOMPARE(zone.networks.size(), 4);
        // A missing file is a normal case and logs nothing, unlike a malformed or oversized one.
        QVERIFY(log.lines().isEmpty());
    }
};

// Starts the tests without a GUI; the moc output below needs the full class above it.
QTEST_GUILESS_MAIN(TestZoneConfig)
#include "test_zone_config.moc"
