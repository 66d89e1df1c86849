// What a user waits for and pays in the running interface: a refresh from its tick to the
// frame that shows the new figures, a login from the Enter key to the frame of the
// connected screen, the CPU that a reading costs when it brings nothing new, and the
// memory over a long run of polls. The interface is the real one, against the zone
// simulator on loopback, with the real pauses; the floors come from those pauses (the
// API client's settling pause per exchange, the login check's pause, the dialog's pause).
//
//   bench_ui_flow [RUNS] [POLLS]
//   bench_ui_flow --quiet SECONDS [minutes]   only the time between readings after a login
//       (figures in seconds, or with "minutes" an hour later, in minutes): its CPU, frames
//       and wake-ups; under valgrind --tool=callgrind --instr-atstart=no only that time
//       is counted
#include "bench_support.h"
#include "bench_table.h"
#include "controller_stack.h"
#include "frame_clock.h"
#include "scene_graph_choice.h"
#include "ui_fixture.h"

#include "data/sources/hotspot_login.h"
#include "data/sources/routeros_api_client.h"
#include "providers/session_controller.h"
#include "services/storage_service.h"
#include "services/windows_wifi_service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QMetaProperty>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <valgrind/callgrind.h>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>

using namespace std::chrono;

namespace {
// Three exchanges per reading: the active session, the user, the user's profile.
constexpr int kExchangesPerReading = 3;
const QString kVoucher = QStringLiteral("VXJRWN"); // one day, 2 GiB: lasts the whole run

double msBetween(BenchClock::time_point from, BenchClock::time_point to) {
    return duration<double, std::milli>(to - from).count();
}

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Runs the event loop for that long without waking it otherwise (QTest::qWait wakes every
// 10 ms, which would be counted as the program's own CPU).
void runEventLoopFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The voluntary context switches of each thread of this process, by thread id and name.
QMap<QString, qint64> threadSwitches() {
    QMap<QString, qint64> switches;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(id + QStringLiteral("/comm")));
        QFile status(tasks.filePath(id + QStringLiteral("/status")));
        if (!comm.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly))
            continue;
        const QString name = id + QLatin1Char(' ') + QString::fromUtf8(comm.readAll()).trimmed();
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                switches[name] = line.mid(24).trimmed().toLongLong();
    }
    return switches;
}

double ms(Duration d) {
    return double(duration_cast<microseconds>(d).count()) / 1000.0;
}

// Calls `slot` at every emission of the NOTIFY signal of the object's property, whatever
// that signal is named.
SignalHook* onPropertyChange(QObject* object, const char* property, std::function<void()> slot) {
    const QMetaObject* meta = object->metaObject();
    return SignalHook::attach(
        object, meta->property(meta->indexOfProperty(property)).notifySignal(), std::move(slot));
}

class Flow {
public:
    explicit Flow(UiFixture& ui) : _ui(ui), _frames(ui.view.get()) {}

    // Back to the real pauses of the program after the fixture shortened them.
    void useRealTimeLimits() {
        const RouterosApiClient defaults;
        _ui.holder->apiClient()->settlePause = defaults.settlePause;
        _ui.holder->apiClient()->connectTimeout = defaults.connectTimeout;
        _ui.holder->apiClient()->readTimeout = defaults.readTimeout;
        _ui.holder->hotspotLogin()->verifyPause = HotspotLogin(nullptr, nullptr).verifyPause;
        if (auto* wifi = dynamic_cast<WindowsWifiService*>(_ui.holder->wifi()))
            wifi->pollInterval = WindowsWifiService().pollInterval;
    }

    // Of the last login: Enter to the dialog's end, the rest being the frame that shows it.
    double lastLoginClosedMs = 0;
    // Enter to the session's start at the router (the login form accepted).
    double lastLoginStartedMs = 0;
    // Then to the refresh's first API sentence, its last, and the dialog's end.
    double lastLoginToReadingMs = 0;
    double lastLoginReadingMs = 0;
    double lastLoginAfterReadingMs = 0;

    double settlePauseMs() const { return ms(_ui.holder->apiClient()->settlePause); }
    double verifyPauseMs() const { return ms(_ui.holder->hotspotLogin()->verifyPause); }
    double refreshFloorMs() const { return kExchangesPerReading * settlePauseMs(); }

    // Enter in the voucher field to the first frame of the connected home screen, with the
    // dialog gone. Starts from a computer whose session has ended.
    std::optional<double> login(double* submitPauseMs) {
        if (_ui.sim.hasSession(kVoucher)) {
            _ui.sim.endSession(kVoucher);
            _ui.refresh();
        }
        if (!_ui.openConnectDialog())
            return fail("the connect dialog did not open");
        QObject* dialog = _ui.find(QStringLiteral("connectDialog"));
        if (!dialog)
            return fail("no connect dialog");
        *submitPauseMs = dialog->property("submitPause").toDouble();
        // The typing is not what is measured: the field gets its text and the focus at once.
        _ui.settle(400);
        QQuickItem* field = _ui.item(QStringLiteral("voucherField"));
        if (!field)
            return fail("no voucher field");
        field->forceActiveFocus();
        field->setProperty("text", kVoucher);

        // The popup reports closed() once its exit transition has ended.
        std::optional<BenchClock::time_point> closed;
        const std::unique_ptr<SignalHook> onClosed(SignalHook::attach(
            dialog, dialog->metaObject()->method(dialog->metaObject()->indexOfSignal("closed()")),
            [&closed] {
                if (!closed)
                    closed = BenchClock::now();
            }));

        std::optional<BenchClock::time_point> started;
        const QMetaObject::Connection onStarted =
            QObject::connect(&_ui.sim, &HotspotSim::sessionStarted, [&started] {
                if (!started)
                    started = BenchClock::now();
            });
        std::optional<BenchClock::time_point> firstApi;
        BenchClock::time_point lastApi{};
        const QMetaObject::Connection onApi =
            QObject::connect(&_ui.sim, &HotspotSim::apiSentenceReceived, [&] {
                if (!started)
                    return;
                lastApi = BenchClock::now();
                if (!firstApi)
                    firstApi = lastApi;
            });
        const auto enter = BenchClock::now();
        _ui.pressKey(Qt::Key_Return);
        const bool ended = _ui.waitFor([&] { return closed.has_value(); }, 30000);
        if (!ended)
            return fail("the dialog stayed open");
        if (!_ui.shown(QStringLiteral("sessionHero")))
            return fail("no session on the home screen after the login");
        QObject::disconnect(onStarted);
        QObject::disconnect(onApi);
        if (started && firstApi) {
            lastLoginToReadingMs = msBetween(*started, *firstApi);
            lastLoginReadingMs = msBetween(*firstApi, lastApi);
            lastLoginAfterReadingMs = msBetween(lastApi, *closed);
        }
        lastLoginClosedMs = msBetween(enter, *closed);
        lastLoginStartedMs = started ? msBetween(enter, *started) : 0;
        return frameAfter(*closed, enter);
    }

    // The connect command's steps one by one, each timed alone with the program's own
    // objects, from a computer whose session has ended: the login service (page, form, the
    // checks on the status page), the two settings saves, the Wi-Fi re-check, the refresh
    // (its SSID check, then the reading), and the SSID check alone.
    struct LoginSteps {
        double loginMs = 0;
        double savesMs = 0;
        double revalidateMs = 0;
        double refreshMs = 0;
        double ssidMs = 0;
    };
    LoginSteps loginSteps() {
        if (_ui.sim.hasSession(kVoucher)) {
            _ui.sim.endSession(kVoucher);
            _ui.refresh();
        }
        SessionController* c = _ui.controller();
        LoginSteps steps;
        QElapsedTimer timer;
        timer.start();
        QCoro::waitFor(
            _ui.holder->hotspotLogin()->login(c->settings()->gatewayIp(), kVoucher, kVoucher));
        steps.loginMs = timer.nsecsElapsed() / 1e6;
        timer.restart();
        QCoro::waitFor(_ui.holder->storage()->saveVoucher(kVoucher));
        QCoro::waitFor(_ui.holder->storage()->saveIsVoucher(true));
        steps.savesMs = timer.nsecsElapsed() / 1e6;
        timer.restart();
        QCoro::waitFor(_ui.holder->wifi()->revalidate(c->wifiStep()->networks()));
        steps.revalidateMs = timer.nsecsElapsed() / 1e6;
        timer.restart();
        QCoro::waitFor(c->monitor()->refresh());
        steps.refreshMs = timer.nsecsElapsed() / 1e6;
        timer.restart();
        QCoro::waitFor(_ui.holder->wifi()->currentSsid());
        steps.ssidMs = timer.nsecsElapsed() / 1e6;
        return steps;
    }

    // The tick to the first frame that shows the reading's new figures.
    std::optional<double> refresh() {
        _ui.sim.advance(seconds(15));
        _ui.sim.addTraffic(kVoucher, 250'000, 40'000);
        std::optional<BenchClock::time_point> changed;
        const std::unique_ptr<SignalHook> relay(onPropertyChange(
            _ui.controller()->monitor(), "snapshot", [&changed] { changed = BenchClock::now(); }));
        const auto tick = BenchClock::now();
        _ui.refresh();
        if (!changed)
            return fail("the reading changed nothing");
        return frameAfter(*changed, tick);
    }

    // CPU per reading that brings nothing new, and the frames it draws; the background
    // cost per second between readings measured apart over `quietMs`, once while the
    // figures show seconds (the session's first hour) and once while they show minutes.
    struct Quiet {
        double cpuPerSecondMs = 0;
        double framesPerSecond = 0;
        int pollMs = 0;
    };
    struct Idle {
        double cpuPerReadingMs = 0;
        Quiet seconds;
        Quiet minutes;
        double framesPerReading = 0;
    };
    Quiet quiet(int quietMs) {
        _ui.refresh(); // the figures of now: nothing new comes until the next reading
        // The login's message has gone: the time between readings has nothing else to show.
        _ui.waitFor(
            [this] {
                const QObject* snackBars = _ui.find(QStringLiteral("snackBars"));
                return !snackBars || !snackBars->property("showing").toBool();
            },
            10000);
        _ui.settle(300);
        const auto start = BenchClock::now();
        const double cpu = cpuSeconds();
        runEventLoopFor(quietMs);
        const double wall = msBetween(start, BenchClock::now());
        return {(cpuSeconds() - cpu) * 1000.0 / wall * 1000.0,
                _frames.framesSince(start) * 1000.0 / wall};
    }
    Idle idle(int readings, int quietMs, int pollMs) {
        Idle result;
        _ui.sim.advance(seconds(15)); // a session under way: its session time shows seconds
        result.seconds = quiet(quietMs);
        _ui.sim.advance(hours(1));      // past an hour of session: no figure shows seconds
        result.minutes = quiet(pollMs); // the time between two readings
        result.minutes.pollMs = pollMs;
        _quietRate = result.minutes.cpuPerSecondMs / 1000.0 / 1000.0;

        const auto start = BenchClock::now();
        const double cpu = cpuSeconds();
        for (int i = 0; i < readings; ++i) {
            _ui.refresh();
            runEventLoopFor(20); // the frames a reading asks for are drawn before the next
        }
        const double spent = cpuSeconds() - cpu;
        const double wall = msBetween(start, BenchClock::now());
        result.cpuPerReadingMs = std::max(0.0, spent - _quietRate * wall) * 1000.0 / readings;
        result.framesPerReading = double(_frames.framesSince(start)) / readings;
        return result;
    }

    // CPU and frames per reading that brings nothing new, beyond `quietRate` (CPU seconds per
    // millisecond between readings), with the pauses in force.
    struct Readings {
        double cpuPerReadingMs = 0;
        double framesPerReading = 0;
    };
    Readings unchangedReadings(int readings, double quietRate) {
        // The router's clock goes on with the real one, as a real router's does: a reading
        // brings the figures the screen has counted on to, nothing new.
        milliseconds owed{0};
        auto last = BenchClock::now();
        const auto reading = [&] {
            const auto now = BenchClock::now();
            owed += duration_cast<milliseconds>(now - last);
            last = now;
            const seconds step = duration_cast<seconds>(owed);
            owed -= step;
            _ui.sim.advance(step);
            _ui.refresh();
            runEventLoopFor(50); // the frames a reading asks for are drawn before the next
        };
        reading(); // from the figures of now on
        const auto start = BenchClock::now();
        const double cpu = cpuSeconds();
        for (int i = 0; i < readings; ++i)
            reading();
        const double spent = cpuSeconds() - cpu;
        const double wall = msBetween(start, BenchClock::now());
        return {std::max(0.0, spent - quietRate * wall) * 1000.0 / readings,
                double(_frames.framesSince(start)) / readings};
    }

    // The window hidden (in the notification area): the time between readings and the
    // readings themselves, with the real pauses.
    struct Hidden {
        Quiet quiet;
        Readings readings;
    };
    Hidden hidden(int quietMs, int readings) {
        Hidden result;
        _ui.view->hide();
        result.quiet = quiet(quietMs);
        result.readings = unchangedReadings(readings, result.quiet.cpuPerSecondMs / 1e6);
        _ui.view->show();
        _ui.settle(300);
        return result;
    }

    double quietRate() const { return _quietRate; }

    // The time between readings alone, with the instrumentation of callgrind (when it runs
    // under it) on for that time only.
    bool quietOnly(int quietMs, bool inMinutes) {
        if (!refresh()) // a session with traffic and an uptime, as in the full run
            return false;
        if (inMinutes)
            _ui.sim.advance(hours(1));
        quiet(0);
        const QMap<QString, qint64> switchesBefore = threadSwitches();
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        const auto start = BenchClock::now();
        const double cpu = cpuSeconds();
        std::fprintf(stderr, "bench_ui_flow: quiet from here\n");
        CALLGRIND_START_INSTRUMENTATION;
        runEventLoopFor(quietMs);
        CALLGRIND_STOP_INSTRUMENTATION;
        std::fprintf(stderr, "bench_ui_flow: quiet until here\n");
        const double spent = (cpuSeconds() - cpu) * 1000.0;
        const double wall = msBetween(start, BenchClock::now());
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        const auto msOf = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
        std::printf("between readings: %.3f ms of CPU per second (user %.3f, system %.3f), "
                    "%.2f frames and %.1f wake-ups per second\n",
                    spent / wall * 1000.0,
                    (msOf(after.ru_utime) - msOf(before.ru_utime)) / wall * 1000.0,
                    (msOf(after.ru_stime) - msOf(before.ru_stime)) / wall * 1000.0,
                    _frames.framesSince(start) * 1000.0 / wall,
                    double(after.ru_nvcsw - before.ru_nvcsw) / wall * 1000.0);
        const QMap<QString, qint64> switchesAfter = threadSwitches();
        for (auto it = switchesAfter.begin(); it != switchesAfter.end(); ++it)
            if (const qint64 n = it.value() - switchesBefore.value(it.key()); n > 0)
                std::printf("  thread %s: %.1f wake-ups per second\n", qPrintable(it.key()),
                            double(n) / wall * 1000.0);
        return true;
    }

    // The same unchanged readings made by a controller of its own, with no interface at all:
    // what the readings cost without a screen to follow them.
    double controllerAlonePerReadingMs(int readings, bool realPauses = false) {
        QTemporaryDir dir;
        const QString settings = dir.filePath(QStringLiteral("settings.ini"));
        {
            QSettings seed(settings, QSettings::IniFormat);
            seed.setValue(QStringLiteral("vorla_voucher"), kVoucher);
        }
        ControllerStack stack(_ui.zone(), settings);
        stack.api.settlePause =
            realPauses ? RouterosApiClient().settlePause : Duration(milliseconds(0));
        QCoro::waitFor(stack.controller->monitor()->refresh());
        const auto start = BenchClock::now();
        const double cpu = cpuSeconds();
        for (int i = 0; i < readings; ++i) {
            QCoro::waitFor(stack.controller->monitor()->refresh());
            runEventLoopFor(realPauses ? 50 : 20);
        }
        const double spent = cpuSeconds() - cpu;
        const double wall = msBetween(start, BenchClock::now());
        return std::max(0.0, spent - _quietRate * wall) * 1000.0 / readings;
    }

    struct Flat {
        double warmMb = 0;
        double endMb = 0;
        double highMb = 0;
    };
    // RSS after a warm-up of polls, and after `polls` more, each with new figures.
    Flat memory(int polls) {
        Flat result;
        const int warmUp = std::min(200, std::max(1, polls / 10));
        const auto poll = [this](int i) {
            _ui.sim.advance(seconds(15));
            _ui.sim.addTraffic(kVoucher, 1000 + i % 7, 300);
            _ui.refresh();
            QCoreApplication::processEvents();
        };
        for (int i = 0; i < warmUp; ++i)
            poll(i);
        result.warmMb = Bench::memory().rssKiB / 1024.0;
        for (int i = 0; i < polls; ++i) {
            poll(i);
            if (i % 250 == 0)
                result.highMb = std::max(result.highMb, Bench::memory().rssKiB / 1024.0);
        }
        _ui.settle(200);
        result.endMb = Bench::memory().rssKiB / 1024.0;
        result.highMb = std::max(result.highMb, result.endMb);
        return result;
    }

    void fastPauses() { _ui.holder->apiClient()->settlePause = milliseconds(0); }

private:
    std::optional<double> fail(const char* why) {
        std::fprintf(stderr, "bench_ui_flow: %s\n", why);
        return std::nullopt;
    }

    std::optional<double> frameAfter(BenchClock::time_point state, BenchClock::time_point from) {
        std::optional<BenchClock::time_point> frame;
        if (!_ui.waitFor([&] { return (frame = _frames.firstFrameAfter(state)).has_value(); },
                         10000))
            return fail("no frame was drawn after the change");
        return msBetween(from, *frame);
    }

    UiFixture& _ui;
    FrameClock _frames;
    double _quietRate = 0; // CPU seconds per millisecond between readings
};
} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    applySceneGraphChoice(); // the scene graph the program itself would choose here
    const bool quietOnly = argc > 2 && qstrcmp(argv[1], "--quiet") == 0;
    const int runs = quietOnly ? 1 : argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const int polls = argc > 2 ? std::max(1, std::atoi(argv[2])) : 4000;

    UiFixture ui;
    if (!ui.start()) {
        std::fprintf(stderr, "bench_ui_flow: %s\n", qPrintable(ui.error));
        return 1;
    }
    ui.controller()->monitor()->stopPolling();
    ui.waitFor([&] { return !ui.controller()->monitor()->loading(); }, 30000);
    Flow flow(ui);
    flow.useRealTimeLimits();

    if (quietOnly) {
        double submitPause = 0;
        if (!flow.login(&submitPause))
            return 1;
        const bool inMinutes = argc > 3 && qstrcmp(argv[3], "minutes") == 0;
        return flow.quietOnly(std::max(1, std::atoi(argv[2])) * 1000, inMinutes) ? 0 : 1;
    }

    QList<double> logins;
    QList<double> loginsClosed;
    QList<double> loginsStarted;
    QList<double> loginsToReading, loginsReading, loginsAfterReading;
    QList<double> refreshes;
    QList<double> stepLogin, stepSaves, stepRevalidate, stepRefresh, stepSsid;
    double submitPause = 0;
    for (int i = 0; i < runs; ++i) {
        ui.controller()->monitor()->stopPolling(); // the benchmark makes the ticks
        const std::optional<double> login = flow.login(&submitPause);
        if (!login)
            return 1;
        logins.append(*login);
        loginsClosed.append(flow.lastLoginClosedMs);
        loginsStarted.append(flow.lastLoginStartedMs);
        loginsToReading.append(flow.lastLoginToReadingMs);
        loginsReading.append(flow.lastLoginReadingMs);
        loginsAfterReading.append(flow.lastLoginAfterReadingMs);
        const std::optional<double> refresh = flow.refresh();
        if (!refresh)
            return 1;
        refreshes.append(*refresh);
        const Flow::LoginSteps steps = flow.loginSteps();
        stepLogin.append(steps.loginMs);
        stepSaves.append(steps.savesMs);
        stepRevalidate.append(steps.revalidateMs);
        stepRefresh.append(steps.refreshMs);
        stepSsid.append(steps.ssidMs);
    }
    const double refreshFloor = flow.refreshFloorMs();
    const double settlePause = flow.settlePauseMs();
    const double verifyPause = flow.verifyPauseMs();
    const double loginFloor = submitPause + verifyPause + refreshFloor;

    ui.controller()->monitor()->stopPolling(); // the benchmark makes the ticks
    flow.fastPauses(); // the same work per reading, without the pauses that cost no CPU
    const int readings = std::max(20, runs * 4);
    const int pollMs =
        int(duration_cast<milliseconds>(ui.controller()->monitor()->pollInterval).count());
    const int quietMs = 5000;
    const Flow::Idle idle = flow.idle(readings, quietMs, pollMs);
    const double controllerAlone = flow.controllerAlonePerReadingMs(readings);
    // The same with the real pauses, as the poll reads; then hidden in the notification area.
    flow.useRealTimeLimits();
    const int realReadings = std::max(6, runs);
    const Flow::Readings real = flow.unchangedReadings(realReadings, flow.quietRate());
    const double controllerAloneReal = flow.controllerAlonePerReadingMs(realReadings, true);
    const Flow::Hidden hidden = flow.hidden(pollMs, std::max(4, runs / 2));
    flow.fastPauses();
    const double pollSeconds = pollMs / 1000.0;
    const auto idlePercent = [&](const Flow::Quiet& quiet) {
        return (idle.cpuPerReadingMs / pollSeconds + quiet.cpuPerSecondMs) / 1000.0 * 100.0;
    };
    const auto started = BenchClock::now();
    const Flow::Flat flat = flow.memory(polls);
    const double memorySeconds = msBetween(started, BenchClock::now()) / 1000.0;

    BenchTable table;
    const Sample login(logins);
    const Sample refresh(refreshes);
    table.addRow(QStringLiteral("login: Enter → connected screen"),
                 login.text(QStringLiteral("ms")),
                 QStringLiteral("%1 ms floor (%2 + %3 + %4×%5)")
                     .arg(loginFloor)
                     .arg(submitPause)
                     .arg(verifyPause)
                     .arg(kExchangesPerReading)
                     .arg(settlePause),
                 QStringLiteral("+%1 ms").arg(login.median - loginFloor, 0, 'f', 0),
                 QStringLiteral("≤ floor + 100 ms"), login.median <= loginFloor + 100);
    const Sample closed(loginsClosed);
    table.addRow(QStringLiteral("  of which Enter → dialog closed"),
                 closed.text(QStringLiteral("ms")), QString(),
                 QStringLiteral("+%1 ms").arg(closed.median - loginFloor, 0, 'f', 0), QString());
    const Sample atRouter(loginsStarted);
    table.addRow(QStringLiteral("    Enter → session started at the router"),
                 atRouter.text(QStringLiteral("ms")),
                 QStringLiteral("%1 ms (the dialog's pause)").arg(submitPause),
                 QStringLiteral("+%1 ms").arg(atRouter.median - submitPause, 0, 'f', 0), QString());
    const auto addPart = [&](const char* name, const QList<double>& times, double floorMs,
                             const QString& floorText) {
        const Sample part(times);
        table.addRow(QString::fromUtf8(name), part.text(QStringLiteral("ms")), floorText,
                     QStringLiteral("+%1 ms").arg(part.median - floorMs, 0, 'f', 0), QString());
    };
    // The router hears a connection's first sentence after the settling pause.
    addPart(
        "      then → the refresh's first API sentence", loginsToReading, verifyPause + settlePause,
        QStringLiteral("%1 ms (a check's and a settling pause)").arg(verifyPause + settlePause));
    addPart("      then → its last API sentence", loginsReading, refreshFloor - settlePause,
            QStringLiteral("%1 ms (the pauses between)").arg(refreshFloor - settlePause));
    addPart("      then → dialog closed", loginsAfterReading, 0, QStringLiteral("0"));
    const auto addStep = [&](const char* name, const QList<double>& times, double floorMs,
                             const QString& floorText) {
        const Sample step(times);
        table.addRow(QString::fromUtf8(name), step.text(QStringLiteral("ms")), floorText,
                     QStringLiteral("+%1 ms").arg(step.median - floorMs, 0, 'f', 0), QString());
    };
    addStep("  step alone: login service", stepLogin, verifyPause,
            QStringLiteral("%1 ms (one check's pause)").arg(verifyPause));
    addStep("  step alone: two settings saves", stepSaves, 0, QStringLiteral("0"));
    addStep("  step alone: Wi-Fi re-check", stepRevalidate, 0, QStringLiteral("0"));
    addStep("  step alone: refresh", stepRefresh, refreshFloor,
            QStringLiteral("%1 ms").arg(refreshFloor));
    addStep("    of which the SSID check (netsh)", stepSsid, 0, QStringLiteral("0"));
    table.addRatio(QStringLiteral("refresh: tick → new figures on screen"), refresh,
                   Sample::single(refreshFloor), QStringLiteral("ms"), QStringLiteral("≤ 1.02×"));
    const auto addIdle = [&](const char* figures, const Flow::Quiet& quiet) {
        const double percent = idlePercent(quiet);
        table.addRow(
            QStringLiteral("idle CPU, polling every %1 s, %2").arg(pollSeconds).arg(figures),
            QStringLiteral("%1 %").arg(percent, 0, 'f', 3),
            QStringLiteral("%1 ms per reading, %2 ms/s between")
                .arg(idle.cpuPerReadingMs, 0, 'f', 2)
                .arg(quiet.cpuPerSecondMs, 0, 'f', 3),
            QStringLiteral("%1×").arg(percent / 0.05, 0, 'f', 2), QStringLiteral("≤ 0.05 %"),
            percent <= 0.05);
    };
    addIdle("figures in minutes", idle.minutes);
    addIdle("figures in seconds", idle.seconds);
    // Its floor: a bare window that changes one text each second (bench_seconds_window),
    // plus the readings of the controller alone.
    const QStringList secondsFloor =
        qEnvironmentVariable("VORLA_BENCH_SECONDS_FLOOR").split(QLatin1Char(' '));
    if (secondsFloor.size() == 2) {
        const double floorPercent =
            (controllerAloneReal / pollSeconds + secondsFloor[0].toDouble()) / 1000.0 * 100.0;
        const double percent =
            (real.cpuPerReadingMs / pollSeconds + idle.seconds.cpuPerSecondMs) / 1000.0 * 100.0;
        table.addRatio(QStringLiteral("idle CPU, figures in seconds, against its floor"),
                       Sample::single(percent), Sample::single(floorPercent), QStringLiteral("%"),
                       QStringLiteral("≤ 1.10×"), 3);
        table.addRow(QStringLiteral("  of which between readings"),
                     QStringLiteral("%1 ms/s, %2 frames/s")
                         .arg(idle.seconds.cpuPerSecondMs, 0, 'f', 3)
                         .arg(idle.seconds.framesPerSecond, 0, 'f', 2),
                     QStringLiteral("%1 ms/s, %2 frames/s (the seconds window)")
                         .arg(secondsFloor[0].toDouble(), 0, 'f', 3)
                         .arg(secondsFloor[1].toDouble(), 0, 'f', 2),
                     QStringLiteral("%1×").arg(idle.seconds.cpuPerSecondMs /
                                                   std::max(1e-9, secondsFloor[0].toDouble()),
                                               0, 'f', 2),
                     QString());
    }
    const double hiddenPercent =
        (hidden.readings.cpuPerReadingMs / pollSeconds + hidden.quiet.cpuPerSecondMs) / 1000.0 *
        100.0;
    table.addRow(QStringLiteral("idle CPU, hidden in the notification area"),
                 QStringLiteral("%1 %").arg(hiddenPercent, 0, 'f', 3),
                 QStringLiteral("%1 ms per reading, %2 ms/s between, %3 frames")
                     .arg(hidden.readings.cpuPerReadingMs, 0, 'f', 2)
                     .arg(hidden.quiet.cpuPerSecondMs, 0, 'f', 3)
                     .arg(hidden.readings.framesPerReading, 0, 'f', 1),
                 QStringLiteral("%1×").arg(hiddenPercent / 0.02, 0, 'f', 2),
                 QStringLiteral("≤ 0.02 %"), hiddenPercent <= 0.02);
    table.addRatio(QStringLiteral("CPU per unchanged reading, real pauses"),
                   Sample::single(real.cpuPerReadingMs), Sample::single(controllerAloneReal),
                   QStringLiteral("ms"), QStringLiteral("≤ 1.20×"), 2);
    table.addRatio(QStringLiteral("CPU per unchanged reading, no pauses"),
                   Sample::single(idle.cpuPerReadingMs), Sample::single(controllerAlone),
                   QStringLiteral("ms"), QStringLiteral("(reference: the controller alone)"), 2);
    // Nothing new, nothing to draw: a reading of the poll shows no running bar.
    table.addRow(QStringLiteral("frames drawn per unchanged reading, real pauses"),
                 QString::number(real.framesPerReading, 'f', 2),
                 QStringLiteral("0: nothing changed"), QString(), QStringLiteral("≤ 1"),
                 real.framesPerReading <= 1.05);
    table.addRow(QStringLiteral("frames drawn per unchanged reading, no pauses"),
                 QString::number(idle.framesPerReading, 'f', 2), QStringLiteral("0"), QString(),
                 QStringLiteral("≤ 1"), idle.framesPerReading <= 1.05);
    const double framesBetween = idle.minutes.framesPerSecond * idle.minutes.pollMs / 1000.0;
    table.addRow(QStringLiteral("frames between two readings, in minutes"),
                 QString::number(framesBetween, 'f', 2),
                 QStringLiteral("the texts that show minutes: 1 a minute"), QString(),
                 QStringLiteral("≤ 1"), framesBetween <= 1.05);
    table.addRow(QStringLiteral("frames per second between readings, in seconds"),
                 QString::number(idle.seconds.framesPerSecond, 'f', 2),
                 QStringLiteral("the session time's text, 1 a second"), QString(),
                 QStringLiteral("≤ 1"),
                 // one frame of slack for the edges of the measured time
                 idle.seconds.framesPerSecond <= 1.0 + 1000.0 / quietMs);
    const double drift = (flat.endMb - flat.warmMb) / flat.warmMb;
    table.addRow(
        QStringLiteral("resident memory after %1 polls (%2 s)")
            .arg(polls)
            .arg(memorySeconds, 0, 'f', 0),
        QStringLiteral("%1 MB (high %2)").arg(flat.endMb, 0, 'f', 1).arg(flat.highMb, 0, 'f', 1),
        QStringLiteral("%1 MB after warm-up").arg(flat.warmMb, 0, 'f', 1),
        QStringLiteral("%1%2 %").arg(drift >= 0 ? "+" : "").arg(drift * 100, 0, 'f', 2),
        QStringLiteral("within ±1 %"), std::abs(drift) <= 0.01);
    table.print(QStringLiteral("Waits and costs in the interface (%1 runs; floors from the pauses)")
                    .arg(runs));
    return 0;
}
