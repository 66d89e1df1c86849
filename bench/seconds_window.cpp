// The floor of a window whose figures show seconds: the minimal window of the same Qt with
// one short text that changes each second, nothing else, on the scene graph the program
// would choose. After a second to settle it counts
// its own CPU (all threads) and its frames over the given time, prints
// "<ms of CPU per second> <frames per second>" and ends.
//
//   bench_seconds_window SECONDS
#include "scene_graph_choice.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {
double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}
} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    applySceneGraphChoice();
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
Window {
    width: 440
    height: 780
    visible: true
    color: "white"
    property int count: 0
    Text { anchors.centerIn: parent; text: "00:14:" + (10 + count % 50); font.pixelSize: 20 }
    Timer { interval: 1000; repeat: true; running: true; onTriggered: count += 1 }
}
)",
                      QUrl(QStringLiteral("qrc:/seconds_window.qml")));
    std::unique_ptr<QObject> root(component.create());
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    if (!window) {
        qWarning("%s", qPrintable(component.errorString()));
        return 1;
    }
    std::atomic<int> frames{0};
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [&frames] { ++frames; }, Qt::DirectConnection);
    double cpuAtStart = 0;
    int framesAtStart = 0;
    QElapsedTimer wall;
    QTimer::singleShot(1000, &application, [&] {
        cpuAtStart = cpuSeconds();
        framesAtStart = frames;
        wall.start();
        QTimer::singleShot(seconds * 1000, &application, [&] {
            const double elapsed = wall.nsecsElapsed() / 1e9;
            std::printf("%.4f %.3f\n", (cpuSeconds() - cpuAtStart) * 1000.0 / elapsed,
                        (frames - framesAtStart) / elapsed);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    });
    return application.exec();
}
