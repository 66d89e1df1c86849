#include "core/utils/log.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

class TestLogFile : public QObject {
    Q_OBJECT

private slots:
    // Asked for by the environment, the debug log and Qt's own messages go to the file too,
    // appended to what it already holds, and still reach the handler before it. Without the
    // variable, or with a file that cannot be opened, nothing is installed.
    void messagesAreAppendedToTheNamedFile() {
        QTemporaryDir dir;
        qunsetenv("VORLA_WIFI_LOG");
        QCOMPARE(logToFileFromEnvironment(), QString());

        qputenv("VORLA_WIFI_LOG", QFile::encodeName(dir.filePath(QStringLiteral("no/such.log"))));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Log.logToFile error: "));
        QCOMPARE(logToFileFromEnvironment(), QString());

        const QString path = dir.filePath(QStringLiteral("vorla wifi.log"));
        QFile existing(path);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("earlier line\n");
        existing.close();
        QVERIFY(existing.setPermissions(existing.permissions() | QFile::ReadOther));
        qputenv("VORLA_WIFI_LOG", QFile::encodeName(path));
        QCOMPARE(logToFileFromEnvironment(), path);
        QTest::ignoreMessage(QtWarningMsg, "SessionController.refresh error: timeout");
        qCWarning(lcSession).noquote() << "SessionController.refresh error: timeout";
        QTest::ignoreMessage(QtWarningMsg, "a warning of Qt's");
        qWarning("a warning of Qt's");

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        QCOMPARE(file.readAll(),
                 QByteArray("earlier line\n"
                            "vorla.session: SessionController.refresh error: timeout\n"
                            "a warning of Qt's\n"));
#ifdef Q_OS_UNIX
        // The file it found open to others (an earlier run's) is the user's alone now.
        QCOMPARE(QFileInfo(path).permissions() & kOthers, QFile::Permissions());
#endif
    }

#ifdef Q_OS_UNIX
    // A log the program creates can be read by its user alone, whatever the umask says: it
    // names the zone's networks and the user's failures.
    void aNewLogFileIsTheUsersAlone() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("new.log"));
        qputenv("VORLA_WIFI_LOG", QFile::encodeName(path));
        const mode_t previous = ::umask(0);
        const QString inUse = logToFileFromEnvironment();
        ::umask(previous);
        QCOMPARE(inUse, path);
        QTest::ignoreMessage(QtWarningMsg, "SessionController.refresh error: timeout");
        qCWarning(lcSession).noquote() << "SessionController.refresh error: timeout";
        QCOMPARE(QFileInfo(path).size(),
                 qint64(sizeof("vorla.session: SessionController.refresh error: timeout")));
        QCOMPARE(QFileInfo(path).permissions() & kOthers, QFile::Permissions());
    }
#endif

private:
    static constexpr QFile::Permissions kOthers = QFile::ReadGroup | QFile::WriteGroup |
                                                  QFile::ExeGroup | QFile::ReadOther |
                                                  QFile::WriteOther | QFile::ExeOther;
};

QTEST_GUILESS_MAIN(TestLogFile)
#include "test_log_file.moc"
