// The computer back from sleep: logind's PrepareForSleep on a private bus (python3-dbusmock's
// logind template standing in for logind), and under wine the Windows power message.
#include "services/wake_watch.h"

#include <QSignalSpy>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include "private_bus.h"

#include <QDBusMessage>
#endif

Q_DECLARE_METATYPE(WakeWatch::Cause)

class TestWakeWatch : public QObject {
    Q_OBJECT
private slots:
    void resumeIsTold();
};

#ifdef Q_OS_WIN

void TestWakeWatch::resumeIsTold() {
    WakeWatch watch;
    watch.watchPowerMessages();
    QSignalSpy woke(&watch, &WakeWatch::woke);
    // Through the thread's queue, as Windows hands a message to the application's event loop.
    const DWORD thread = GetCurrentThreadId();
    QVERIFY(PostThreadMessageW(thread, WM_POWERBROADCAST, PBT_APMSUSPEND, 0));
    QVERIFY(PostThreadMessageW(thread, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0));
    QVERIFY(PostThreadMessageW(thread, WM_POWERBROADCAST, PBT_APMPOWERSTATUSCHANGE, 0));
    QTRY_COMPARE(woke.count(), 1);
    QCOMPARE(woke.first().first().value<WakeWatch::Cause>(), WakeWatch::Cause::Resume);
    QTest::qWait(100);
    QCOMPARE(woke.count(), 1); // going to sleep, or the battery, is no resume
}

#else

namespace {
bool emitPrepareForSleep(PrivateBus& bus, const QString& service, bool sleeping) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("EmitSignal"));
    call << QStringLiteral("org.freedesktop.login1.Manager") << QStringLiteral("PrepareForSleep")
         << QStringLiteral("b") << QVariantList{sleeping};
    const QDBusMessage reply = bus.connection().call(call);
    if (reply.type() == QDBusMessage::ErrorMessage)
        qWarning() << reply.errorMessage();
    return reply.type() != QDBusMessage::ErrorMessage;
}
} // namespace

void TestWakeWatch::resumeIsTold() {
    PrivateBus bus;
    QString why;
    if (!bus.start(&why) || !bus.startMock({QStringLiteral("--session"),
                                            QStringLiteral("--template"), QStringLiteral("logind")},
                                           QStringLiteral("org.freedesktop.login1"), &why))
        QSKIP(qPrintable(why));
    WakeWatch watch;
    QVERIFY(watch.watchLogind(bus.connection()));
    QSignalSpy woke(&watch, &WakeWatch::woke);

    QVERIFY(emitPrepareForSleep(bus, QStringLiteral("org.freedesktop.login1"), true));
    QVERIFY(emitPrepareForSleep(bus, QStringLiteral("org.freedesktop.login1"), false));
    QTRY_COMPARE(woke.count(), 1);
    QCOMPARE(woke.first().first().value<WakeWatch::Cause>(), WakeWatch::Cause::Resume);

    // The same signal from another peer on the bus is not logind's: it is not followed.
    QVERIFY2(bus.startMock({QStringLiteral("--session"), QStringLiteral("org.example.NotLogind"),
                            QStringLiteral("/org/freedesktop/login1"),
                            QStringLiteral("org.freedesktop.login1.Manager")},
                           QStringLiteral("org.example.NotLogind"), &why),
             qPrintable(why));
    QVERIFY(emitPrepareForSleep(bus, QStringLiteral("org.example.NotLogind"), false));
    QVERIFY(emitPrepareForSleep(bus, QStringLiteral("org.freedesktop.login1"), false));
    QTRY_COMPARE(woke.count(), 2);
    QTest::qWait(100);
    QCOMPARE(woke.count(), 2);
}

#endif

QTEST_GUILESS_MAIN(TestWakeWatch)
#include "test_wake_watch.moc"
