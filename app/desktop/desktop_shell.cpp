/*
 * Ties the session's figures, the notification-area icon, the alerts and the main window together.
 * Changes of state, of some settings and of tray availability lead to _apply(), which gives the
 * icon its texts, state, tooltip and visibility in one pass; a changed tooltip alone goes straight
 * to the icon. The icon's requests come back as signals that open the window, refresh the monitor
 * or end the program. The constructor does the wiring, startOnDesktop() later creates the icon and
 * the notifier, and _quitting tells eventFilter() which closes are final.
 */
#include "desktop/desktop_shell.h"

#include "core/localization/app_localizations.h"
#include "providers/session_controller.h"
#include "services/storage_service.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QJSEngine>
#include <QQmlEngine>

#ifdef VORLA_HAS_DBUS
#include "desktop/freedesktop_notifier.h"
#include "desktop/status_icon.h"

#include <QDir>
#include <QIcon>
#include <QStandardPaths>
#endif

namespace {
DesktopShell*& currentShell() {
    static DesktopShell* shell = nullptr;
    return shell;
}

#ifdef VORLA_HAS_DBUS
// The notification daemon shows the program's icon from a file (written at each start,
// so that it follows the program's icon).
QString appIconFile() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    const QString path = QDir(folder).filePath(QStringLiteral("vorla_wifi.png"));
    // The program's own icon when the host set one, else the connected state's.
    QIcon icon = QGuiApplication::windowIcon();
    if (icon.isNull())
        icon = statusIcon(DesktopStatus::State::Connected);
    // A null pixmap does not save either, so the path is then empty just as without a cache
    // folder.
    if (!icon.pixmap(128).save(path, "PNG"))
        return {};
    return path;
}
#endif
} // namespace

DesktopShell::DesktopShell(SessionController* controller, SessionCountdown* countdown,
                           NotificationService* notifications, StorageService* storage,
                           QWindow* window, QObject* parent)
    // exit(), not quit(): quit() first asks every window to close, and the main window
    // refuses while the icon is up.
    : QObject(parent), quit([] { QCoreApplication::exit(0); }), _controller(controller),
      _notifications(notifications), _storage(storage), _window(window),
      _status(controller, countdown) {
    currentShell() = this;
    // Closing the window decides itself whether the program ends (see eventFilter); the
    // floating widget must not keep it alive either.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    if (_window)
        _window->installEventFilter(this);
    if (_notifications) {
        _notifications->setPresenter(this);
        connect(_notifications, &NotificationService::inAppAlert, this, &DesktopShell::inAppAlert);
    }

    connect(&_tray, &TrayIcon::openRequested, this, &DesktopShell::openMainWindow);
    connect(&_tray, &TrayIcon::refreshRequested, this, [this] {
        if (_controller)
            _controller->monitor()->refresh();
    });
    connect(&_tray, &TrayIcon::connectionRequested, this, [this] {
        // The same dialogs as in the window, with their confirmations.
        openMainWindow();
        emit connectionToggleRequested();
    });
    connect(&_tray, &TrayIcon::quitRequested, this, [this] {
        // Set before quit(), so that a close event arriving while the program ends passes
        // eventFilter() instead of hiding the window.
        _quitting = true;
        quit();
    });
    connect(&_status, &DesktopStatus::stateChanged, this, &DesktopShell::_apply);
    connect(&_status, &DesktopStatus::tooltipChanged, this,
            [this] { _tray.setToolTip(_status.tooltip()); });
    // The floating widget shows the time left in seconds; the icon's tooltip only minutes.
    const auto followWidget = [this] {
        _status.setSecondsShown(_controller && _controller->settings()->floatingWidget());
    };
    // controller must not be null here. The later checks of _controller are for its being
    // destroyed before the shell, which the QPointer turns into null.
    AppSettings* settings = controller->settings();
    connect(settings, &AppSettings::floatingWidgetChanged, this, followWidget);
    // The signal tells only of changes, so the setting as it stands is applied once by hand.
    followWidget();
    connect(settings, &AppSettings::pinnedNotificationChanged, this, &DesktopShell::_apply);
    connect(settings, &AppSettings::localeChanged, this, &DesktopShell::_apply);
    _apply();
}

DesktopShell::~DesktopShell() {
    if (_notifications)
        _notifications->setPresenter(nullptr);
    // A newer shell may have taken the place already; clearing it then would leave current() null
    // while that shell lives.
    if (currentShell() == this)
        currentShell() = nullptr;
}

DesktopShell* DesktopShell::current() {
    return currentShell();
}

void DesktopShell::startOnDesktop() {
    if (_started)
        return;
    _started = true;
    _tray.create();
    // _trayAvailable starts false, so when a notification area is found it flips to true and the
    // change is announced; a value given earlier by setTrayAvailable() stays.
    if (!_trayAvailabilityGiven && _tray.systemTrayAvailable() != _trayAvailable) {
        _trayAvailable = !_trayAvailable;
        emit trayAvailableChanged();
    }
#ifdef VORLA_HAS_DBUS
    _notifier = new FreedesktopNotifier(QDBusConnection::sessionBus(), this);
    _notifier->appIcon = appIconFile();
    connect(_notifier, &FreedesktopNotifier::openRequested, this, &DesktopShell::openMainWindow);
#endif
    _apply();
}

namespace {
// The engine's property that holds the shell its QML reaches.
constexpr char kProvided[] = "vorlaDesktopShell";
} // namespace

// Kept as a QPointer, so that create() yields null once the shell is destroyed, not a dangling
// pointer. Has to run before the engine first asks for the singleton.
void DesktopShell::provideTo(QQmlEngine* engine) {
    engine->setProperty(kProvided, QVariant::fromValue(QPointer<DesktopShell>(this)));
}

DesktopShell* DesktopShell::create(QQmlEngine* engine, QJSEngine*) {
    DesktopShell* shell = engine->property(kProvided).value<QPointer<DesktopShell>>().data();
    // Without this the engine would take ownership of the singleton returned here and delete it
    // along with itself.
    if (shell)
        QJSEngine::setObjectOwnership(shell, QJSEngine::CppOwnership);
    return shell;
}

void DesktopShell::setTrayAvailable(bool available) {
    _trayAvailabilityGiven = true;
    if (available == _trayAvailable)
        return;
    _trayAvailable = available;
    emit trayAvailableChanged();
    _apply();
}

bool DesktopShell::trayShown() const {
    return _trayAvailable && _controller && _controller->settings()->pinnedNotification();
}

void DesktopShell::_apply() {
    if (!_controller)
        return;
    _retranslate();
    _tray.setState(_status.state());
    _tray.setToolTip(_status.tooltip());
    _tray.setVisible(trayShown());
}

void DesktopShell::_retranslate() {
    // TimeLow and LastKnown count as active too, so the entry still offers to disconnect while the
    // router cannot be reached.
    const bool active = _status.state() != DesktopStatus::State::NotConnected;
    _tray.setTexts(_tr("tray_open"), _tr("refresh"), _tr(active ? "disconnect" : "connect"),
                   _tr("tray_quit"));
#ifdef VORLA_HAS_DBUS
    if (_notifier)
        _notifier->actionText = _tr("tray_open");
#endif
}

QString DesktopShell::_tr(const char* key) const {
    return _controller ? _controller->settings()->text(QString::fromLatin1(key))
                       : QString::fromLatin1(key);
}

void DesktopShell::openMainWindow() {
    if (!_window)
        return;
    // Only the minimised flag is cleared: a window that was maximised as well comes back
    // maximised.
    if (_window->windowStates() & Qt::WindowMinimized)
        _window->setWindowStates(_window->windowStates() & ~Qt::WindowMinimized);
    _window->show();
    _window->raise();
    _window->requestActivate();
}

QPoint DesktopShell::widgetPosition() const {
    const std::optional<QPoint> stored =
        _storage ? _storage->floatingWidgetPosition() : std::nullopt;
    return stored.value_or(QPoint(-1, -1));
}

void DesktopShell::saveWidgetPosition(int x, int y) {
    // An empty stored position never equals a point, so the first one is written; the same point
    // again writes nothing.
    if (!_storage || _storage->floatingWidgetPosition() == QPoint(x, y))
        return;
    _storage->saveFloatingWidgetPosition(QPoint(x, y));
}

void DesktopShell::present(const QString& title, const QString& body,
                           std::function<void()> unavailable) {
#ifdef VORLA_HAS_DBUS
    // Once the notifier exists it alone decides the outcome: it takes over the callback, and the
    // icon's message is not tried after it. Before startOnDesktop() the call falls through to the
    // icon.
    if (_notifier) {
        _notifier->present(title, body, std::move(unavailable));
        return;
    }
#endif
    if (_tray.showMessage(title, body))
        return;
    unavailable();
}

bool DesktopShell::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _window || event->type() != QEvent::Close)
        return QObject::eventFilter(watched, event);
    // Ending: the window closes for good.
    if (_quitting)
        return false;
    // No icon would be left to bring the window back, so this close ends the program; returning
    // false lets the window handle the event itself.
    if (!trayShown()) {
        _quitting = true;
        quit();
        return false;
    }
    // The program goes on in the notification area; the first time, it says so.
    event->ignore();
    _window->hide();
    if (!_noticeShown) {
        _noticeShown = true;
        present(_tr("app_title"), _tr("tray_kept_running"), [] {});
    }
    // true keeps the event from the window, and ignore() above marks the close as refused.
    return true;
}
