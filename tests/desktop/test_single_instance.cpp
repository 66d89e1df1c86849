// One program per user: a later start asks the running one to raise its window and goes,
// also when an earlier run crashed and left its socket behind.

#include "desktop/single_instance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <future>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/stat.h>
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

    // The socket's folder is one only the user can enter: the runtime folder when it is
    // private, else one of the user's own in the temporary folder. A folder another user made
    // or can enter, or a link, is never used.
    void nameIsInAFolderOfTheUsersOwn() {
#ifdef Q_OS_UNIX
        const QByteArray savedTmp = qgetenv("TMPDIR");
        const auto restore = qScopeGuard([&] {
            qputenv("TMPDIR", savedTmp);
            qunsetenv("XDG_RUNTIME_DIR");
        });
        const QString tmp = _dir.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(tmp));
        qputenv("TMPDIR", QFile::encodeName(tmp));
        const QString own = QDir(tmp).filePath(QStringLiteral("vorla_wifi-%1").arg(::geteuid()));
        const QString ownSocket = QDir(own).filePath(QStringLiteral("vorla_wifi.instance"));
        const auto mode = [](const QString& path) {
            struct stat info {};
            return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777
                                                                            : mode_t(-1);
        };

        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(_dir.path()));
        QCOMPARE(SingleInstance::defaultName(), socketPath());

        // Without a runtime folder: a folder of the user's own is made, closed to others.
        qunsetenv("XDG_RUNTIME_DIR");
        QCOMPARE(SingleInstance::defaultName(), ownSocket);
        QCOMPARE(mode(own), mode_t(0700));
        // One of the user's that others may enter is closed to them first.
        QCOMPARE(::chmod(QFile::encodeName(own).constData(), 0755), 0);
        QCOMPARE(SingleInstance::defaultName(), ownSocket);
        QCOMPARE(mode(own), mode_t(0700));
        // A runtime folder others may enter is not used.
        const QString open = _dir.filePath(QStringLiteral("open-runtime"));
        QVERIFY(QDir().mkpath(open));
        QCOMPARE(::chmod(QFile::encodeName(open).constData(), 0777), 0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open));
        QCOMPARE(SingleInstance::defaultName(), ownSocket);
        qunsetenv("XDG_RUNTIME_DIR");

        // A link in its place (to a folder of the user's own, even) is not the folder.
        QVERIFY(QDir(own).removeRecursively());
        QVERIFY(QFile::link(_dir.path(), own));
        QCOMPARE(SingleInstance::defaultName(), QString());
        QVERIFY(QFile::remove(own));

        if (::geteuid() != 0)
            QSKIP("a folder of another user's can only be made as root");
        // Made first by another user: never used, whatever its mode.
        QVERIFY(QDir().mkpath(own));
        QCOMPARE(::chown(QFile::encodeName(own).constData(), 65534, 65534), 0);
        QCOMPARE(::chmod(QFile::encodeName(own).constData(), 0700), 0);
        QCOMPARE(SingleInstance::defaultName(), QString());
        QCOMPARE(::chmod(QFile::encodeName(open).constData(), 0700), 0);
        QCOMPARE(::chown(QFile::encodeName(open).constData(), 65534, 65534), 0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open));
        QCOMPARE(SingleInstance::defaultName(), QString());
        QVERIFY(QDir(own).removeRecursively());

        // Without a place of its own the program still starts, unguarded.
        SingleInstance unguarded(QString{});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^SingleInstance.claim error: "));
        QCOMPARE(unguarded.claim(), SingleInstance::Outcome::First);
#else
        QSKIP("the runtime folder is a Unix matter");
#endif
    }

    // Another user listening on the name (in a folder both can write) is not the running
    // instance: this start goes on, and says nothing to that listener.
    void anotherUsersListenerDoesNotCount() {
#ifdef Q_OS_UNIX
        if (::geteuid() != 0)
            QSKIP("another user's listener can only be started as root");
        const QString shared = _dir.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(shared));
        // Only for this test: the folder is the runtime folder of the others.
        QCOMPARE(::chmod(QFile::encodeName(_dir.path()).constData(), 0755), 0);
        const auto closeAgain =
            qScopeGuard([this] { ::chmod(QFile::encodeName(_dir.path()).constData(), 0700); });
        QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        const QString name = QDir(shared).filePath(QStringLiteral("vorla_wifi.instance"));

        QProcess squatter;
        squatter.setProcessChannelMode(QProcess::MergedChannels);
        squatter.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import os, socket, sys
os.setgid(65534); os.setuid(65534)
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(sys.argv[1]); s.listen(4)
print("listening", flush=True)
while True:
    c, _ = s.accept()
    c.settimeout(5)
    try:
        print("got", c.recv(64), flush=True)
    except OSError:
        print("got nothing", flush=True)
)"),
                                                   name});
        QVERIFY(squatter.waitForStarted(10000));
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += squatter.readAll()).contains("listening") ||
                                     squatter.state() == QProcess::NotRunning,
                                 10000);
        QVERIFY2(squatter.state() == QProcess::Running, said.constData());

        SingleInstance instance(name);
        QSignalSpy raised(&instance, &SingleInstance::raiseRequested);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("another user's"));
        QCOMPARE(instance.claim(), SingleInstance::Outcome::First);
        QTRY_VERIFY((said += squatter.readAll()).contains("got"));
        squatter.kill();
        squatter.waitForFinished();
        said += squatter.readAll();
        QVERIFY2(!said.contains("raise"), said.constData());
        // And it is this instance that a later start of the user's finds.
        QCOMPARE(startElsewhere(name), SingleInstance::Outcome::AlreadyRunning);
        QTRY_COMPARE(raised.size(), 1);
#else
        QSKIP("a socket file is a Unix matter");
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
