#include "services/console_codec.h"
#include "services/windows_netsh_parser.h"

#include <QSet>
#include <QTest>

class TestConsoleCodec : public QObject {
    Q_OBJECT

private slots:
    void cp850_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");

        QTest::newRow("ascii") << QByteArray("SSID : Guest\r\n")
                               << QStringLiteral("SSID : Guest\r\n");
        QTest::newRow("\u00c9tat") << QByteArray("\x90tat") << QStringLiteral("\u00c9tat");
        QTest::newRow("syst\u00e8me") << QByteArray("syst\x8Ame") << QStringLiteral("syst\u00e8me");
        QTest::newRow("activ\u00e9") << QByteArray("activ\x82") << QStringLiteral("activ\u00e9");
        QTest::newRow("r\u00e9seau h\u00e9berg\u00e9")
            << QByteArray("r\x82seau h\x82\x62\x65rg\x82")
            << QStringLiteral("r\u00e9seau h\u00e9berg\u00e9");
        QTest::newRow("\u00e0 \u00e7 \u00f4 \u00ee")
            << QByteArray("\x85 \x87 \x93 \x8C") << QStringLiteral("\u00e0 \u00e7 \u00f4 \u00ee");
        QTest::newRow("\u00ab no-break \u00bb") << QByteArray("\xAE\xFFWi-Fi\xFF\xAF")
                                                << QStringLiteral("\u00ab\u00a0Wi-Fi\u00a0\u00bb");
        QTest::newRow("box and extremes") << QByteArray("\x80\xB0\xC4\xD5\xF2\xFE")
                                          << QStringLiteral("\u00c7\u2591\u2500\u0131\u2017\u25a0");
        QTest::newRow("null byte") << QByteArray("a\0b", 3) << QStringView(u"a\0b", 3).toString();
    }

    void cp850() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(decodeCp850(bytes), text);
    }

    void cp850MapsEveryByteToItsOwnCharacter() {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString text = decodeCp850(all);
        QCOMPARE(text.size(), 256);
        QCOMPARE(QSet<QChar>(text.begin(), text.end()).size(), 256);
    }

    void codePages() {
        const QByteArray utf8 = QStringLiteral("Caf\u00e9").toUtf8();
        QCOMPARE(decodeCodePage(utf8, 65001), QStringLiteral("Caf\u00e9"));
        QCOMPARE(decodeCodePage(QByteArray("Caf\x82"), 850), QStringLiteral("Caf\u00e9"));
#ifndef Q_OS_WIN
        QCOMPARE(decodeConsoleOutput(utf8), QStringLiteral("Caf\u00e9"));
#endif
    }

    // French netsh output as a code-page-850 console writes it keeps its labels and
    // accented SSIDs once decoded.
    void frenchOutputSurvivesDecoding() {
        const QByteArray bytes("Il existe 1 interface sur le syst\x8Ame\xFF:\r\n\r\n"
                               "    Nom                    : Wi-Fi\r\n"
                               "    \x90tat                   : connect\x82\r\n"
                               "    SSID                   : Caf\x82 \x85 la Plage\r\n");
        const QString text = decodeCodePage(bytes, 850);
        QCOMPARE(parseNetshSsid(text),
                 std::optional<QString>(QStringLiteral("Caf\u00e9 \u00e0 la Plage")));
        QCOMPARE(parseNetshInterfaceName(text), std::optional<QString>(QStringLiteral("Wi-Fi")));
        QCOMPARE(parseNetshField(text, QStringLiteral("\u00c9tat")),
                 std::optional<QString>(QStringLiteral("connect\u00e9")));
    }
};

QTEST_GUILESS_MAIN(TestConsoleCodec)
#include "test_console_codec.moc"
