#include "main_windows.h"

#include <QGuiApplication>
#include <QQuickView>

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    QQuickView view;
    view.setTitle(QStringLiteral("Vorla Wifi"));
    // A small fixed window, like a phone screen.
    view.setMinimumSize(QSize(440, 780));
    view.setMaximumSize(QSize(440, 780));
    view.resize(440, 780);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    vorlaAppMain(view);
    view.show();
    return application.exec();
}
