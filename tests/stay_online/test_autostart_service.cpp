// The start at sign-in as the system keeps it: on Linux the XDG autostart entry in a private
// config folder, on Windows (under wine) the current user's Run key in the prefix's registry.
#include "services/autostart_service.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>

#include <shellapi.h>
#endif

class TestAutostartService : public QObject {
    Q_OBJECT
private slots:
    void hiddenSwitch();
#ifdef Q_OS_WIN
    void runValueWrittenAndRemoved();
    void switchedOffInTaskManager();
#else
    void init();
    void entryWrittenAndRemoved();
    void execQuotesWhatNeedsIt_data();
    void execQuotesWhatNeedsIt();
    void switchedOffByTheDesktop_data();
    void switchedOffByTheDesktop();
    void unwritableFolderFails();

private:
    QTemporaryDir _config;
#endif
};

void TestAutostartService::hiddenSwitch() {
    const QString program = QStringLiteral("vorla_wifi");
    QVERIFY(AutostartService::startedAtSignIn({program, QStringLiteral("--autostart")}));
    QVERIFY(!AutostartService::startedAtSignIn({program}));
    // The program's own name is no switch.
    QVERIFY(!AutostartService::startedAtSignIn({QStringLiteral("--autostart")}));
}

#ifdef Q_OS_WIN

namespace {
QSettings runKey() {
    return QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\"
                                    "CurrentVersion\\Run"),
                     QSettings::NativeFormat);
}
} // namespace

void TestAutostartService::runValueWrittenAndRemoved() {
    const QString program = QStringLiteral("C:\\Users\\Ny Aina\\AppData\\Local\\Programs\\Vorla "
                                           "Wifi\\vorla_wifi.exe");
    AutostartService service(program);
    QVERIFY(service.setEnabled(false));
    QVERIFY(!service.isEnabled());
    QVERIFY(!runKey().contains(QStringLiteral("VorlaWifi")));

    QVERIFY(service.setEnabled(true));
    QVERIFY(service.isEnabled());
    // Read back through the registry, then split as Windows splits a command line.
    const QString value = runKey().value(QStringLiteral("VorlaWifi")).toString();
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(reinterpret_cast<LPCWSTR>(value.utf16()), &count);
    QVERIFY(argv);
    QStringList arguments;
    for (int i = 0; i < count; ++i)
        arguments.append(QString::fromWCharArray(argv[i]));
    LocalFree(argv);
    QCOMPARE(arguments, (QStringList{program, QStringLiteral("--autostart")}));

    QVERIFY(service.setEnabled(false));
    QVERIFY(!service.isEnabled());
    QVERIFY(!runKey().contains(QStringLiteral("VorlaWifi")));
    QVERIFY(service.setEnabled(false)); // nothing to remove is no failure
}

void TestAutostartService::switchedOffInTaskManager() {
    AutostartService service(QStringLiteral("C:\\vorla_wifi.exe"));
    QVERIFY(service.setEnabled(true));
    QSettings approved(QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\"
                                      "CurrentVersion\\Explorer\\StartupApproved\\Run"),
                       QSettings::NativeFormat);
    // Task Manager's "Disable": 03 and a time stamp.
    const BYTE disabled[12] = {3, 0, 0, 0, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x01};
    QCOMPARE(RegSetKeyValueW(HKEY_CURRENT_USER,
                             L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\"
                             L"StartupApproved\\Run",
                             L"VorlaWifi", REG_BINARY, disabled, sizeof disabled),
             LSTATUS(ERROR_SUCCESS));
    QVERIFY(!service.isEnabled());
    // Switched on again from the program, it is on.
    QVERIFY(service.setEnabled(true));
    QVERIFY(service.isEnabled());
    approved.sync();
    QVERIFY(!approved.contains(QStringLiteral("VorlaWifi")));
    QVERIFY(service.setEnabled(false));
}

#else

void TestAutostartService::init() {
    QVERIFY(_config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(_config.path()));
    QDir(_config.path()).removeRecursively();
    QDir().mkpath(_config.path());
}

void TestAutostartService::entryWrittenAndRemoved() {
    const QString path = _config.path() + QStringLiteral("/autostart/vorla_wifi.desktop");
    QCOMPARE(AutostartService::entryPath(), path);
    AutostartService service(QStringLiteral("/usr/bin/vorla_wifi"));
    QVERIFY(!service.isEnabled());
    QVERIFY(service.setEnabled(false));

    QVERIFY(service.setEnabled(true)); // the folder is made on the way
    QVERIFY(service.isEnabled());
    QSettings entry(path, QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    QCOMPARE(entry.value(QStringLiteral("Type")).toString(), QStringLiteral("Application"));
    QCOMPARE(entry.value(QStringLiteral("Exec")).toString(),
             QStringLiteral("/usr/bin/vorla_wifi --autostart"));

    QVERIFY(service.setEnabled(false));
    QVERIFY(!QFile::exists(path));
    QVERIFY(!service.isEnabled());
}

void TestAutostartService::execQuotesWhatNeedsIt_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << "/opt/vorla/vorla_wifi"
                           << "/opt/vorla/vorla_wifi --autostart";
    QTest::newRow("space") << "/home/ny aina/vorla_wifi"
                           << "\"/home/ny aina/vorla_wifi\" --autostart";
    // Reserved in the quoting ("\$"), then the backslash doubled for the string value.
    QTest::newRow("dollar and percent") << "/tmp/$x/100%/vorla_wifi"
                                        << "\"/tmp/\\\\$x/100%%/vorla_wifi\" --autostart";
}

void TestAutostartService::execQuotesWhatNeedsIt() {
    QFETCH(QString, program);
    QFETCH(QString, exec);
    AutostartService service(program);
    QVERIFY(service.setEnabled(true));
    QFile file(AutostartService::entryPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY2(text.contains(QStringLiteral("\nExec=") + exec + u'\n'), qPrintable(text));
}

void TestAutostartService::switchedOffByTheDesktop_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("hidden") << "Hidden=true" << false;
    QTest::newRow("gnome off") << "X-GNOME-Autostart-enabled=false" << false;
    QTest::newRow("not hidden") << "Hidden=false" << true;
}

void TestAutostartService::switchedOffByTheDesktop() {
    QFETCH(QString, line);
    QFETCH(bool, enabled);
    // The desktop's own settings rewrite the entry with the key; the program reads it as is.
    QDir().mkpath(_config.path() + QStringLiteral("/autostart"));
    QFile file(AutostartService::entryPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(("[Desktop Entry]\nType=Application\nName=Vorla Wifi\nExec=vorla_wifi "
                "--autostart\n" +
                line + u'\n')
                   .toUtf8());
    file.close();
    QCOMPARE(AutostartService(QStringLiteral("/usr/bin/vorla_wifi")).isEnabled(), enabled);
}

void TestAutostartService::unwritableFolderFails() {
    // A file where the folder should be: nothing can be written, and the switch says so.
    QFile blocker(_config.path() + QStringLiteral("/autostart"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AutostartService service(QStringLiteral("/usr/bin/vorla_wifi"));
    QVERIFY(!service.setEnabled(true));
    QVERIFY(!service.isEnabled());
}

#endif

QTEST_GUILESS_MAIN(TestAutostartService)
#include "test_autostart_service.moc"
