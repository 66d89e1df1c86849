#include "app_main.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Vorla Wifi"));

    // A small fixed window, like a phone screen. It stays hidden until the application
    // library has put its root in and shows it.
    QQuickView view;
    view.setTitle(QStringLiteral("Vorla Wifi"));
    view.setMinimumSize(QSize(440, 780));
    view.setMaximumSize(QSize(440, 780));
    view.resize(440, 780);
    view.setColor(Qt::transparent);
    QObject::connect(view.engine(), &QQmlEngine::quit, &application, &QGuiApplication::quit);

    vorlaAppMain(view);
    return application.exec();
}
