// One program per user: a later start asks the running one to raise its window and goes,
// also when an earlier run crashed and left its socket behind.

#include "desktop/single_instance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <future>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {
// A later start, as another program would make it: on a thread of its own, so that the
// running instance's event loop goes on meanwhile.
SingleInstance::Outcome startElsewhere(const QString& name) {
    std::future<SingleInstance::Outcome> later = std::async(std::launch::async, [name] {
        SingleInstance instance(name);
        return instance.claim();
    });
    while (later.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QTest::qWait(5);
    return later.get();
}
} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;

    QString socketPath() const { return _dir.filePath(QStringLiteral("vorla_wifi.instance")); }

private slots:
    void laterStartRaisesTheRunningOne() {
        SingleInstance first(socketPath());
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        QCOMPARE(first.claim(), SingleInstance::Outcome::First);
        for (int start = 1; start <= 2; ++start) {
            QCOMPARE(startElsewhere(socketPath()), SingleInstance::Outcome::AlreadyRunning);
            QTRY_COMPARE(raised.size(), start);
        }
    }

    void nameIsTheUsersOwn() {
#ifdef Q_OS_UNIX
        qputenv("XDG_RUNTIME_DIR", _dir.path().toLocal8Bit());
        QCOMPARE(SingleInstance::defaultName(), socketPath());
        // Without a runtime folder, the user's id keeps users apart.
        qputenv("XDG_RUNTIME_DIR", _dir.filePath(QStringLiteral("missing")).toLocal8Bit());
        QVERIFY(SingleInstance::defaultName().contains(QString::number(::getuid())));
        qunsetenv("XDG_RUNTIME_DIR");
#else
        QSKIP("the runtime folder is a Unix matter");
#endif
    }

    // A socket file nobody listens on any more (the run that made it crashed).
    void staleSocketIsTakenOver() {
#ifdef Q_OS_UNIX
        const QByteArray path = QFile::encodeName(socketPath());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, path.constData(), sizeof(address.sun_path));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
        QVERIFY(QFile::exists(socketPath()));

        SingleInstance next(socketPath());
        QSignalSpy raised(&next, &SingleInstance::raiseRequested);
        QCOMPARE(next.claim(), SingleInstance::Outcome::First);
        QCOMPARE(startElsewhere(socketPath()), SingleInstance::Outcome::AlreadyRunning);
        QTRY_COMPARE(raised.size(), 1);
#else
        QSKIP("a socket file is a Unix matter");
#endif
    }

    // The real program, started while an instance runs: it raises that one and exits 0
    // before it builds anything.
    void secondStartOfTheProgramExitsZero() {
#ifdef Q_OS_UNIX
        SingleInstance running(socketPath());
        QSignalSpy raised(&running, &SingleInstance::raiseRequested);
        QCOMPARE(running.claim(), SingleInstance::Outcome::First);

        // An installation of its own whose zone is on loopback, in case it went further.
        const QString program = _dir.filePath(QStringLiteral("install/vorla_wifi"));
        QVERIFY(QDir().mkpath(_dir.filePath(QStringLiteral("install"))));
        QFile::remove(program);
        QVERIFY(QFile::copy(QStringLiteral(VORLA_WIFI_PROGRAM), program));
        QFile zone(_dir.filePath(QStringLiteral("install/zone.json")));
        QVERIFY(zone.open(QIODevice::WriteOnly));
        zone.write(R"({ "gatewayIp": "127.0.0.1:9", "apiUser": "", "apiPassword": "" })");
        zone.close();

        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), _dir.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           _dir.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(environment);
        second.start(program, {});
        QVERIFY(second.waitForStarted(10000));
        QTRY_COMPARE_WITH_TIMEOUT(raised.size(), 1, 30000);
        if (second.state() != QProcess::NotRunning && !second.waitForFinished(30000)) {
            second.kill();
            second.waitForFinished();
            QFAIL("the second start did not end");
        }
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
#else
        QSKIP("the program's socket name is checked on Unix");
#endif
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
