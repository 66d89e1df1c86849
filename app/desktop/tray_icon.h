#pragma once

#include "desktop/desktop_status.h"

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <memory>

// The program's icon in the notification area, with its tooltip and its menu: open the
// window, refresh, connect or disconnect, quit. It needs a QApplication; without one, or
// on a desktop without a notification area, nothing is shown.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    // Whether this desktop has a notification area the program can use.
    static bool systemTrayAvailable();

    void setVisible(bool visible);
    bool isVisible() const;
    void setState(DesktopStatus::State state);
    void setToolTip(const QString& text);
    QString toolTip() const;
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
    QAction _open;
    QAction _refresh;
    QAction _connection;
    QAction _quit;
    std::unique_ptr<QMenu> _menu;
    std::unique_ptr<QSystemTrayIcon> _icon;
    DesktopStatus::State _state = DesktopStatus::State::NotConnected;
    QString _toolTip;
    bool _visible = false;
};
