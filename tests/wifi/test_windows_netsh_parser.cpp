#include "services/windows_netsh_parser.h"

#include <QTest>

using Maybe = std::optional<QString>;
Q_DECLARE_METATYPE(Maybe)
using MaybeList = std::optional<QStringList>;
Q_DECLARE_METATYPE(MaybeList)

namespace {

// Captures of `netsh wlan show interfaces` (shortened), English and French Windows 11.
const QString kEnglishConnected =
    QStringLiteral("\n"
                   "There is 1 interface on the system: \n"
                   "\n"
                   "    Name                   : Wi-Fi\n"
                   "    Description            : Intel(R) Wi-Fi 6 AX201 160MHz\n"
                   "    GUID                   : 5f8e2c1a-3b4d-4e6f-8a9b-0c1d2e3f4a5b\n"
                   "    Physical address       : a4:c3:f0:12:34:56\n"
                   "    Interface type         : Primary\n"
                   "    State                  : connected\n"
                   "    SSID                   : Vorla Zone\n"
                   "    AP BSSID               : 02:11:22:33:44:55\n"
                   "    Band                   : 5 GHz\n"
                   "    Channel                : 44\n"
                   "    Profile                : Vorla Zone\n"
                   "\n"
                   "    Hosted network status  : Not available\n");

const QString kEnglishDisconnected = QStringLiteral("\n"
                                                    "There is 1 interface on the system: \n"
                                                    "\n"
                                                    "    Name                   : Wi-Fi 2\n"
                                                    "    Description            : Realtek 8821CE\n"
                                                    "    Interface type         : Primary\n"
                                                    "    State                  : disconnected\n"
                                                    "    Radio status           : Hardware On\n"
                                                    "                             Software On\n"
                                                    "\n"
                                                    "    Hosted network status  : Not available\n");

// Uneven padding, a no-break space or nothing before the colon, a typographic apostrophe.
const QString kFrenchConnected =
    QStringLiteral("\n"
                   "Il existe 1 interface sur le syst\u00e8me\u00a0:\n"
                   "\n"
                   "    Nom                    : Wi-Fi\n"
                   "    Description            : Intel(R) Wi-Fi 6 AX201 160MHz\n"
                   "    GUID                   : 5f8e2c1a-3b4d-4e6f-8a9b-0c1d2e3f4a5b\n"
                   "    Adresse physique       : a4:c3:f0:12:34:56\n"
                   "    Type d\u2019interface       : Principal\n"
                   "    \u00c9tat                   : connect\u00e9\n"
                   "    SSID\u00a0:\u00a0Caf\u00e9 du Port\u00a0\n"
                   "    AP BSSID               : 02:11:22:33:44:55\n"
                   "    Bande                  : 2,4\u00a0GHz\n"
                   "    Profil: Caf\u00e9 du Port\n"
                   "\n"
                   "    Statut du r\u00e9seau h\u00e9berg\u00e9  : Non disponible\n");

QString crlf(QString text) {
    return text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

// Every row is tried with LF and with CR LF line breaks.
template <typename... Values> void addRow(const char* name, const QString& text, Values... values) {
    QTestData& lf = QTest::newRow((QByteArray(name) + " LF").constData()) << text;
    (lf << ... << values);
    QTestData& crLf = QTest::newRow((QByteArray(name) + " CRLF").constData()) << crlf(text);
    (crLf << ... << values);
}

} // namespace

class TestWindowsNetshParser : public QObject {
    Q_OBJECT

private slots:
    void field_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::addColumn<Maybe>("expected");

        addRow("empty text", QString(), QStringLiteral("SSID"), Maybe());
        addRow("padded line", QStringLiteral("    SSID            :   Guest  \n"),
               QStringLiteral("SSID"), Maybe(QStringLiteral("Guest")));
        addRow("label in other case", QStringLiteral("  ssid : Guest\n"), QStringLiteral("SSID"),
               Maybe(QStringLiteral("Guest")));
        addRow("value with a colon", QStringLiteral("    SSID : Shop: 2nd floor\n"),
               QStringLiteral("SSID"), Maybe(QStringLiteral("Shop: 2nd floor")));
        addRow("inner spaces kept", QStringLiteral("SSID :  My  Home  Net \n"),
               QStringLiteral("SSID"), Maybe(QStringLiteral("My  Home  Net")));
        addRow("no space before colon", QStringLiteral("    Nom: Wi-Fi\n"), QStringLiteral("Nom"),
               Maybe(QStringLiteral("Wi-Fi")));
        addRow("empty value takes the next line",
               QStringLiteral("    SSID :\n\n    Next line : x\n"), QStringLiteral("SSID"),
               Maybe(QStringLiteral("Next line : x")));
        addRow("empty value at the end", QStringLiteral("    SSID :   \n"), QStringLiteral("SSID"),
               Maybe());
        addRow("label not at line start", QStringLiteral("    AP BSSID : 02:11:22:33:44:55\n"),
               QStringLiteral("SSID"), Maybe());
        addRow("metacharacters in the label are literal",
               QStringLiteral("    Receive rate (Mbps)    : 72.2\n    Receive rate Mbps : 1\n"),
               QStringLiteral("Receive rate (Mbps)"), Maybe(QStringLiteral("72.2")));
        addRow("first of several", QStringLiteral("    SSID : One\n    SSID : Two\n"),
               QStringLiteral("SSID"), Maybe(QStringLiteral("One")));
        addRow("line without colon", QStringLiteral("    SSID Guest\n"), QStringLiteral("SSID"),
               Maybe());
    }

    void field() {
        QFETCH(QString, text);
        QFETCH(QString, label);
        QFETCH(Maybe, expected);
        QCOMPARE(parseNetshField(text, label), expected);
    }

    void fieldStopsAtALoneCarriageReturn() {
        QCOMPARE(parseNetshField(QStringLiteral("SSID : A\rBand : 5 GHz"), QStringLiteral("Band")),
                 Maybe(QStringLiteral("5 GHz")));
        QCOMPARE(parseNetshField(QStringLiteral("SSID : A\rBand : 5 GHz"), QStringLiteral("SSID")),
                 Maybe(QStringLiteral("A")));
    }

    void ssid_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Maybe>("expected");

        addRow("empty", QString(), Maybe());
        addRow("English capture", kEnglishConnected, Maybe(QStringLiteral("Vorla Zone")));
        addRow("French capture", kFrenchConnected, Maybe(QStringLiteral("Caf\u00e9 du Port")));
        addRow("disconnected", kEnglishDisconnected, Maybe());
        addRow("BSSID line first", QStringLiteral("    AP BSSID : 02:11\n    SSID : Guest\n"),
               Maybe(QStringLiteral("Guest")));
        addRow("<unknown>", QStringLiteral("    SSID : <unknown>\n    SSID : Later\n"), Maybe());
        addRow("<UNKNOWN> is a name", QStringLiteral("    SSID : <UNKNOWN>\n"),
               Maybe(QStringLiteral("<UNKNOWN>")));
        addRow("inconnu", QStringLiteral("    SSID : inconnu\n"), Maybe());
        addRow("INCONNU", QStringLiteral("    SSID : INCONNU\n"), Maybe());
        addRow("two interfaces", QStringLiteral("    SSID : First\n\n    SSID : Second\n"),
               Maybe(QStringLiteral("First")));
    }

    void ssid() {
        QFETCH(QString, text);
        QFETCH(Maybe, expected);
        QCOMPARE(parseNetshSsid(text), expected);
    }

    void interfaceName_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Maybe>("expected");

        addRow("empty", QString(), Maybe());
        addRow("English", kEnglishDisconnected, Maybe(QStringLiteral("Wi-Fi 2")));
        addRow("French", kFrenchConnected, Maybe(QStringLiteral("Wi-Fi")));
        addRow("Name wins over an earlier Nom",
               QStringLiteral("    Nom : Sans fil\n    Name : Wireless\n"),
               Maybe(QStringLiteral("Wireless")));
        addRow("neither", QStringLiteral("    State : connected\n"), Maybe());
    }

    void interfaceName() {
        QFETCH(QString, text);
        QFETCH(Maybe, expected);
        QCOMPARE(parseNetshInterfaceName(text), expected);
    }

    void dhcpDisabled_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");

        addRow("empty", QString(), false);
        for (const char* word : {"No", "no", "NO", "Non"})
            addRow(word,
                   QStringLiteral("    DHCP enabled:                         %1\n")
                       .arg(QLatin1String(word)),
                   true);
        for (const char* word : {"Yes", "Oui", "Nope"})
            addRow(word,
                   QStringLiteral("    DHCP enabled:                         %1\n")
                       .arg(QLatin1String(word)),
                   false);
        addRow("English capture",
               QStringLiteral("\nConfiguration for interface \"Wi-Fi\"\n"
                              "    DHCP enabled:                         No\n"
                              "    IP Address:                           10.5.50.23\n"
                              "    Statically Configured DNS Servers:    10.5.50.1\n"),
               true);
        addRow(
            "French capture",
            QStringLiteral("\nConfiguration pour l\u2019interface \u00ab\u00a0Wi-Fi\u00a0\u00bb\n"
                           "    DHCP activ\u00e9\u00a0:                         Non\n"
                           "    Adresse IP\u00a0:                          10.5.50.23\n"),
            true);
        addRow("no DHCP line",
               QStringLiteral("    IP Address: 10.5.50.23\n    Default Gateway: 10.5.50.1\n"),
               false);
        addRow("empty value reads the next line's first word",
               QStringLiteral("    DHCP enabled:\n    No idea\n"), true);
        addRow("only the first DHCP line counts",
               QStringLiteral("    DHCP enabled: Yes\n    DHCP enabled: No\n"), false);
        addRow("first word only", QStringLiteral("    DHCP enabled: No (static)\n"), true);
    }

    void dhcpDisabled() {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(isNetshDhcpDisabled(text), expected);
    }

    void locationDenied_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");

        addRow("English",
               QStringLiteral(
                   "Network shell commands need location permission to access WLAN information.\n"
                   "ms-settings:privacy-location\n"
                   "Function WlanQueryInterface returns error 5: Access is denied.\n"),
               true);
        addRow("error line alone",
               QStringLiteral("Function WlanQueryInterface returns error 5: Access is denied.\n"),
               true);
        addRow(
            "French error line",
            QStringLiteral(
                "La fonction WlanQueryInterface a retourn\u00e9 l\u2019erreur 5\u00a0: Acc\u00e8s "
                "refus\u00e9.\n"),
            true);
        addRow("settings link alone", QStringLiteral("start ms-settings:privacy-location\n"), true);
        addRow("another error", QStringLiteral("Function WlanQueryInterface returns error 1062:\n"),
               false);
        addRow("normal output", kEnglishConnected, false);
        addRow("empty", QString(), false);
    }

    void locationDenied() {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(isNetshLocationDenied(text), expected);
    }

    // `netsh wlan show networks`: the names in range; a hidden network (empty name) is
    // left out; text that is no list gives absent.
    void visibleNetworks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<MaybeList>("expected");
        QTest::newRow("English")
            << QStringLiteral(
                   "\r\nInterface name : Wi-Fi \r\nThere are 3 networks currently visible. \r\n\r\n"
                   "SSID 1 : Vorla Zone\r\n    Network type            : Infrastructure\r\n"
                   "    Authentication          : Open\r\n\r\n"
                   "SSID 2 : \r\n    Network type            : Infrastructure\r\n\r\n"
                   "SSID 3 : Caf\u00e9 : 5G \r\n    Network type            : Infrastructure\r\n")
            << MaybeList(QStringList{"Vorla Zone", "Caf\u00e9 : 5G"});
        QTest::newRow("French")
            << QStringLiteral(
                   "\nNom de l\u2019interface : Wi-Fi \nIl existe 1 r\u00e9seaux actuellement "
                   "visibles."
                   "\n\nSSID 1 : Vorla Zone\n    Type de r\u00e9seau          : Infrastructure\n")
            << MaybeList(QStringList{"Vorla Zone"});
        QTest::newRow("none, English")
            << QStringLiteral("Interface name : Wi-Fi \r\nThere are 0 networks currently visible.")
            << MaybeList(QStringList());
        QTest::newRow("none, French")
            << QStringLiteral("Il existe 0 r\u00e9seaux actuellement visibles.\r\n")
            << MaybeList(QStringList());
        QTest::newRow("interfaces output") << kEnglishConnected << MaybeList();
        QTest::newRow("empty") << QString() << MaybeList();
    }

    void visibleNetworks() {
        QFETCH(QString, text);
        QFETCH(MaybeList, expected);
        QCOMPARE(parseNetshVisibleNetworks(text), expected);
    }
};

QTEST_GUILESS_MAIN(TestWindowsNetshParser)
#include "test_windows_netsh_parser.moc"
