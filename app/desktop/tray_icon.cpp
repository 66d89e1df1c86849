#include "desktop/tray_icon.h"

#include "desktop/status_icon.h"

#include <QApplication>

TrayIcon::TrayIcon(QObject* parent) : QObject(parent) {
    connect(&_open, &QAction::triggered, this, &TrayIcon::openRequested);
    connect(&_refresh, &QAction::triggered, this, &TrayIcon::refreshRequested);
    connect(&_connection, &QAction::triggered, this, &TrayIcon::connectionRequested);
    connect(&_quit, &QAction::triggered, this, &TrayIcon::quitRequested);
    // The icon and its menu are widgets: only a QApplication can have them.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    _menu = std::make_unique<QMenu>();
    _menu->addAction(&_open);
    _menu->addAction(&_refresh);
    _menu->addAction(&_connection);
    _menu->addSeparator();
    _menu->addAction(&_quit);
    _icon = std::make_unique<QSystemTrayIcon>(statusIcon(_state));
    _icon->setContextMenu(_menu.get());
    connect(_icon.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    emit openRequested();
            });
    connect(_icon.get(), &QSystemTrayIcon::messageClicked, this, &TrayIcon::openRequested);
}

TrayIcon::~TrayIcon() {
    // The icon goes before the menu it shows.
    _icon.reset();
}

bool TrayIcon::systemTrayAvailable() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) &&
           QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::setVisible(bool visible) {
    _visible = visible;
    if (_icon)
        _icon->setVisible(visible);
}

bool TrayIcon::isVisible() const {
    return _visible;
}

void TrayIcon::setState(DesktopStatus::State state) {
    if (state == _state)
        return;
    _state = state;
    if (_icon)
        _icon->setIcon(statusIcon(state));
}

void TrayIcon::setToolTip(const QString& text) {
    _toolTip = text;
    if (_icon)
        _icon->setToolTip(text);
}

QString TrayIcon::toolTip() const {
    return _toolTip;
}

void TrayIcon::setTexts(const QString& open, const QString& refresh, const QString& connection,
                        const QString& quit) {
    _open.setText(open);
    _refresh.setText(refresh);
    _connection.setText(connection);
    _quit.setText(quit);
}

bool TrayIcon::showMessage(const QString& title, const QString& body) {
    if (!_icon || !_visible || !QSystemTrayIcon::supportsMessages())
        return false;
    _icon->showMessage(title, body, statusIcon(_state));
    return true;
}
