#include "desktop/tray_icon.h"

#include "desktop/status_icon.h"

#include <QGuiApplication>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformmenu.h>
#include <qpa/qplatformsystemtrayicon.h>
#include <qpa/qplatformtheme.h>

TrayIcon::TrayIcon(QObject* parent) : QObject(parent) {
    connect(&_open, &QAction::triggered, this, &TrayIcon::openRequested);
    connect(&_refresh, &QAction::triggered, this, &TrayIcon::refreshRequested);
    connect(&_connection, &QAction::triggered, this, &TrayIcon::connectionRequested);
    connect(&_quit, &QAction::triggered, this, &TrayIcon::quitRequested);
}

void TrayIcon::create() {
    if (_icon)
        return;
    QPlatformTheme* theme = QGuiApplicationPrivate::platformTheme();
    if (!theme)
        return;
    _icon.reset(theme->createPlatformSystemTrayIcon());
    if (!_icon)
        return;
    connect(_icon.get(), &QPlatformSystemTrayIcon::activated, this,
            [this](QPlatformSystemTrayIcon::ActivationReason reason) {
                if (reason == QPlatformSystemTrayIcon::Trigger ||
                    reason == QPlatformSystemTrayIcon::DoubleClick)
                    emit openRequested();
            });
    connect(_icon.get(), &QPlatformSystemTrayIcon::messageClicked, this, &TrayIcon::openRequested);
    _buildMenu();
    _syncTexts();
}

TrayIcon::~TrayIcon() {
    if (_icon && _installed)
        _icon->cleanup();
    // Entries leave the menu before it goes, the menu before the icon that shows it.
    for (auto& [item, action] : _items)
        if (_menu)
            _menu->removeMenuItem(item.get());
    _items.clear();
    _menu.reset();
    _icon.reset();
}

void TrayIcon::_buildMenu() {
    _menu.reset(_icon->createMenu());
    if (!_menu)
        _menu.reset(QGuiApplicationPrivate::platformTheme()->createPlatformMenu());
    if (!_menu)
        return;
    for (QAction* action :
         {&_open, &_refresh, &_connection, static_cast<QAction*>(nullptr), &_quit}) {
        std::unique_ptr<QPlatformMenuItem> item(_menu->createMenuItem());
        if (!item)
            return;
        item->setTag(reinterpret_cast<quintptr>(item.get()));
        item->setEnabled(true);
        item->setVisible(true);
        if (action)
            connect(item.get(), &QPlatformMenuItem::activated, action, &QAction::trigger);
        else
            item->setIsSeparator(true);
        _menu->insertMenuItem(item.get(), nullptr);
        _items.emplace_back(std::move(item), action);
    }
}

void TrayIcon::_syncTexts() {
    if (!_menu)
        return;
    for (auto& [item, action] : _items) {
        if (!action)
            continue;
        item->setText(action->text());
        _menu->syncMenuItem(item.get());
    }
    _menu->syncSeparatorsCollapsible(false);
}

bool TrayIcon::systemTrayAvailable() const {
    return _icon && _icon->isSystemTrayAvailable();
}

void TrayIcon::setVisible(bool visible) {
    _visible = visible;
    if (!_icon || visible == _installed)
        return;
    if (visible) {
        _icon->init();
        _icon->updateIcon(statusIcon(_state));
        _icon->updateToolTip(_toolTip);
        if (_menu)
            _icon->updateMenu(_menu.get());
    } else {
        _icon->cleanup();
    }
    _installed = visible;
}

void TrayIcon::setState(DesktopStatus::State state) {
    if (state == _state)
        return;
    _state = state;
    if (_installed)
        _icon->updateIcon(statusIcon(state));
}

void TrayIcon::setToolTip(const QString& text) {
    if (text == _toolTip)
        return;
    _toolTip = text;
    if (_installed)
        _icon->updateToolTip(text);
}

void TrayIcon::setTexts(const QString& open, const QString& refresh, const QString& connection,
                        const QString& quit) {
    if (_open.text() == open && _refresh.text() == refresh && _connection.text() == connection &&
        _quit.text() == quit)
        return;
    _open.setText(open);
    _refresh.setText(refresh);
    _connection.setText(connection);
    _quit.setText(quit);
    _syncTexts();
}

bool TrayIcon::showMessage(const QString& title, const QString& body) {
    if (!_installed || !_icon->supportsMessages())
        return false;
    _icon->showMessage(title, body, statusIcon(_state), QPlatformSystemTrayIcon::Information,
                       10000);
    return true;
}
