// The reference for the program's start-up: the least a Qt Quick program of the same Qt
// does to show a window of the same size with one line of text.
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
Window {
    width: 440
    height: 780
    visible: true
    color: "white"
    Text { anchors.centerIn: parent; text: "Vorla Wifi"; font.pixelSize: 20 }
}
)",
                      QUrl(QStringLiteral("qrc:/minimal_window.qml")));
    std::unique_ptr<QObject> window(component.create());
    if (!window) {
        qWarning("%s", qPrintable(component.errorString()));
        return 1;
    }
    return application.exec();
}
