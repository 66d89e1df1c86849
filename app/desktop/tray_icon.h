#pragma once

#include "desktop/desktop_status.h"

#include <QAction>
#include <QObject>

#include <memory>
#include <vector>

class QPlatformMenu;
class QPlatformMenuItem;
class QPlatformSystemTrayIcon;

// The program's icon in the notification area, with its tooltip and its menu: open the
// window, refresh, connect or disconnect, quit. It is the platform's own icon (the Windows
// notification area with a native menu; a StatusNotifierItem with a D-Bus menu on Linux
// desktops), so it needs no widgets; where the platform has none, nothing is shown.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    // Makes the platform's icon (on Linux a D-Bus service of its own); until then the icon
    // keeps its state and shows nothing. Once only.
    void create();

    // Whether this desktop has a notification area the program can use.
    bool systemTrayAvailable() const;

    void setVisible(bool visible);
    bool isVisible() const { return _visible; }
    void setState(DesktopStatus::State state);
    void setToolTip(const QString& text);
    QString toolTip() const { return _toolTip; }
    // The menu's texts; the connection entry reads connect or disconnect.
    void setTexts(const QString& open, const QString& refresh, const QString& connection,
                  const QString& quit);
    // A balloon or toast next to the icon (Windows' notifications); false when none can show.
    bool showMessage(const QString& title, const QString& body);

    QAction* openAction() { return &_open; }
    QAction* refreshAction() { return &_refresh; }
    QAction* connectionAction() { return &_connection; }
    QAction* quitAction() { return &_quit; }

signals:
    void openRequested();
    void refreshRequested();
    void connectionRequested();
    void quitRequested();

private:
    void _buildMenu();
    void _syncTexts();

    QAction _open;
    QAction _refresh;
    QAction _connection;
    QAction _quit;
    std::unique_ptr<QPlatformSystemTrayIcon> _icon;
    std::unique_ptr<QPlatformMenu> _menu;
    // The menu's entries, in order; null for the separator's text.
    std::vector<std::pair<std::unique_ptr<QPlatformMenuItem>, QAction*>> _items;
    DesktopStatus::State _state = DesktopStatus::State::NotConnected;
    QString _toolTip;
    bool _visible = false;
    bool _installed = false;
};
