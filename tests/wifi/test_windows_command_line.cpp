#include "services/windows_command_line.h"

#include <QTest>

namespace {

// The C runtime's splitting of a command line (the rules of CommandLineToArgvW and of
// the Microsoft C runtime since 2008), so that quoting is checked against how netsh reads it.
QStringList splitWindowsCommandLine(const QString& line) {
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool inQuotes = false;
    qsizetype i = 0;
    while (i < line.size()) {
        const QChar c = line.at(i);
        if (!inQuotes && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
            if (inArgument)
                arguments.append(current);
            current.clear();
            inArgument = false;
            ++i;
            continue;
        }
        inArgument = true;
        if (c == QLatin1Char('\\')) {
            qsizetype backslashes = 0;
            while (i < line.size() && line.at(i) == QLatin1Char('\\')) {
                ++backslashes;
                ++i;
            }
            if (i < line.size() && line.at(i) == QLatin1Char('"')) {
                current += QString(backslashes / 2, QLatin1Char('\\'));
                if (backslashes % 2 == 1) {
                    current += QLatin1Char('"');
                    ++i;
                }
            } else {
                current += QString(backslashes, QLatin1Char('\\'));
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            if (inQuotes && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                current += QLatin1Char('"');
                i += 2;
                continue;
            }
            inQuotes = !inQuotes;
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    if (inArgument)
        arguments.append(current);
    return arguments;
}

} // namespace

class TestWindowsCommandLine : public QObject {
    Q_OBJECT

private slots:
    void quoting_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("quoted");

        QTest::newRow("plain") << "interfaces"
                               << "interfaces";
        QTest::newRow("registry path")
            << "HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\NetworkConnectivityStatusIndicator"
            << "HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\NetworkConnectivityStatusIndicator";
        QTest::newRow("empty") << ""
                               << "\"\"";
        QTest::newRow("space") << "Wi-Fi 2"
                               << "\"Wi-Fi 2\"";
        QTest::newRow("quoted name") << "name=\"Guest\""
                                     << "\"name=\\\"Guest\\\"\"";
        QTest::newRow("quoted name with space") << "name=\"My SSID\""
                                                << "\"name=\\\"My SSID\\\"\"";
        QTest::newRow("backslashes before a quote") << "a\\\\\"b"
                                                    << "\"a\\\\\\\\\\\"b\"";
        QTest::newRow("trailing backslash") << "C:\\Temp dir\\"
                                            << "\"C:\\Temp dir\\\\\"";
        QTest::newRow("backslash alone stays") << "C:\\Temp\\x.xml"
                                               << "C:\\Temp\\x.xml";
    }

    void quoting() {
        QFETCH(QString, argument);
        QFETCH(QString, quoted);
        QCOMPARE(quoteWindowsArgument(argument), quoted);
    }

    // Whatever the list holds, the program gets back exactly that list.
    void roundTrip_data() {
        QTest::addColumn<QStringList>("arguments");

        QTest::newRow("connect") << QStringList{"wlan", "connect",
                                                "name=\"Caf\u00e9 & Bar's \"5G\"\""};
        QTest::newRow("profile file") << QStringList{
            "wlan", "add", "profile",
            "filename=\"C:\\Users\\A B\\AppData\\Local\\Temp\\vorla_wifi_1.xml\"", "user=current"};
        QTest::newRow("empty and spaces") << QStringList{"", " ", "\t", "a b", ""};
        QTest::newRow("backslashes") << QStringList{"\\", "\\\\", "a\\", "\\\"", "x\\\\\"y\\"};
        QTest::newRow("interface name")
            << QStringList{"interface", "ip", "set", "address", "name=\"Wi-Fi 2\"", "source=dhcp"};
    }

    void roundTrip() {
        QFETCH(QStringList, arguments);
        QCOMPARE(splitWindowsCommandLine(windowsCommandLineArguments(arguments)), arguments);
    }

    void joinsWithSingleSpaces() {
        QCOMPARE(windowsCommandLineArguments({"wlan", "connect", "name=\"Guest\""}),
                 QStringLiteral("wlan connect \"name=\\\"Guest\\\"\""));
        QCOMPARE(windowsCommandLineArguments({}), QString());
    }
};

QTEST_GUILESS_MAIN(TestWindowsCommandLine)
#include "test_windows_command_line.moc"
