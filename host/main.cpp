#include "app_main.h"
#include "core/localization/app_localizations.h"
#include "core/theme/system_color_scheme.h"
#include "core/utils/log.h"
#include "main_window.h"
#include "scene_graph_choice.h"
#include "services/storage_service.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QLocale>
#include <QPixmap>
#include <QQmlEngine>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>

#include "win32/com_apartment.h"
#include "win32/console_attach.h"
#include "win32/process_end.h"
#endif

namespace {
int failToCreate() {
    std::fputs("Failed to create view controller.\n", stderr);
    std::fflush(stderr);
    return 1;
}

// The window cannot be drawn at all: said to the user, who would otherwise see nothing.
void reportCannotDraw(const QString& reason) {
    const QString text = AppLocalizations::translate(QLocale::system().name().left(2),
                                                     QStringLiteral("window_cannot_draw"))
                             .arg(reason);
#ifdef Q_OS_WIN
    MessageBoxW(nullptr, reinterpret_cast<LPCWSTR>(text.utf16()), L"Vorla Wifi",
                MB_OK | MB_ICONERROR);
#else
    std::fputs(qPrintable(text + QLatin1Char('\n')), stderr);
    std::fflush(stderr);
#endif
}

// The program's icon from its PNG files, read as PNG by Qt itself: a reader that guesses
// the format would load every image-format plug-in first to ask it.
void setProgramIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        QImageReader reader(QStringLiteral(":/vorla_wifi/vorla_wifi_%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    QGuiApplication::setWindowIcon(icon);
}

int runWindow(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    // Before the window exists: the software scene graph where no GPU renders, or where the
    // graphics API would draw nothing.
    QString fallbackReason;
    applySceneGraphChoice(&fallbackReason);
    if (!fallbackReason.isEmpty())
        qCWarning(lcApp).noquote()
            << "SceneGraph.probe failed, the software renderer draws: " + fallbackReason;
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Vorla Wifi"));
    QGuiApplication::setDesktopFileName(QStringLiteral("vorla_wifi"));
    // Closing the window ends the program with code 0, unless the application keeps running.
    QGuiApplication::setQuitOnLastWindowClosed(true);

    MainWindow window;
    if (!window.createHidden())
        return failToCreate();
    QObject::connect(&window, &QQuickWindow::sceneGraphError, &application,
                     [](QQuickWindow::SceneGraphError, const QString& message) {
                         qCWarning(lcApp).noquote() << "MainWindow.sceneGraph error: " + message;
                         reportCannotDraw(message);
                         QCoreApplication::exit(1);
                     });
    QObject::connect(window.engine(), &QQmlEngine::quit, &application, &QGuiApplication::quit);
    // The window's icon once the first frame is on screen: nothing to read before it.
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &application, &setProgramIcon,
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    QObject::connect(&window, &MainWindow::systemThemeChanged, SystemColorScheme::instance(),
                     &SystemColorScheme::systemChanged);

    vorlaAppMain(window);
    return application.exec();
}

// --forget-credentials: the uninstaller's purge deletes what the program keeps in the
// system's keychain and its settings; no window. Exit code 0 when nothing is left.
int forgetCredentials(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    return QCoro::waitFor(StorageService::forgetSecrets()) ? 0 : 1;
}
} // namespace

int main(int argc, char* argv[]) {
    // The debug log in a file as well, when whoever starts the program asks for one.
    logToFileFromEnvironment();
    if (argc == 2 && qstrcmp(argv[1], "--forget-credentials") == 0)
        return forgetCredentials(argc, argv);
#ifdef Q_OS_WIN
    // Before any output: the debug log reaches the terminal the program was started from.
    attachConsole();
    int code = 0;
    {
        const ComApartment com;
        code = runWindow(argc, argv);
    }
    // The window, the engine, the application and COM are released: nothing is left to do.
    endProcess(code);
#else
    return runWindow(argc, argv);
#endif
}
