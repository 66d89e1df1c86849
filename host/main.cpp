#include "app_main.h"
#include "main_window.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQmlEngine>

#include <cstdio>

#ifdef Q_OS_WIN
#include "win32/com_apartment.h"
#include "win32/console_attach.h"
#endif

namespace {
int failToCreate() {
    std::fputs("Failed to create view controller.\n", stderr);
    std::fflush(stderr);
    return 1;
}
} // namespace

int main(int argc, char* argv[]) {
#ifdef Q_OS_WIN
    // Before any output: the debug log reaches the terminal the program was started from.
    attachConsole();
    const ComApartment com;
#endif
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Vorla Wifi"));
    QGuiApplication::setDesktopFileName(QStringLiteral("vorla_wifi"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/vorla_wifi/vorla_wifi.ico")));
    // Closing the window ends the program with code 0, unless the application keeps running.
    QGuiApplication::setQuitOnLastWindowClosed(true);

    MainWindow window;
    if (!window.createHidden())
        return failToCreate();
    QObject::connect(&window, &QQuickWindow::sceneGraphError, &application,
                     [](QQuickWindow::SceneGraphError, const QString&) {
                         failToCreate();
                         QCoreApplication::exit(1);
                     });
    QObject::connect(window.engine(), &QQmlEngine::quit, &application, &QGuiApplication::quit);

    vorlaAppMain(window);
    return application.exec();
}
