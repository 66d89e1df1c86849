/*
 * Builds the session's parts over the given services, links them and hands them to QML.
 * provideTo() stores the controller as a property of the engine, and the create() functions of the
 * QML singletons look it up there, so provideTo() has to run before QML first uses one of them.
 * The parts are plain members and live exactly as long as the controller.
 */
#include "providers/session_controller.h"

#include "services/alert_sink.h"

#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>

namespace {
// The engine's property that holds the composition its QML reaches.
constexpr char kProvided[] = "vorlaSessionController";

// Yields null when the engine holds no controller. CppOwnership is set because an engine otherwise
// owns what a singleton's create() returns, and would delete an object that is a member here.
template <typename Part> Part* forQml(QQmlEngine* engine, Part* (SessionController::*part)()) {
    SessionController* controller = SessionController::providedTo(engine);
    if (!controller)
        return nullptr;
    Part* object = (controller->*part)();
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}
} // namespace

SessionController::SessionController(AlertSink* notifications, HotspotRepository* repository,
                                     HotspotLogin* hotspotLogin, RouterosApiClient* apiClient,
                                     StorageService* storage, HotspotWifiService* wifi,
                                     ZoneConfig zone, QObject* parent)
    : QObject(parent), _settings(storage, apiClient, std::move(zone)), _wifiStep(&_settings, wifi),
      _alerts(notifications, &_settings), _monitor(&_settings, repository, &_wifiStep, &_alerts),
      _account(&_settings, hotspotLogin, storage, &_wifiStep, &_monitor) {
    // The Wi-Fi step and the monitor are built before the objects they refer back to, so these two
    // links have to wait until now.
    _wifiStep.setMonitor(&_monitor);
    _monitor.setAccount(&_account);
    // The next voucher taking over is told like an alert: the window may be hidden.
    QObject::connect(&_account, &SessionAccount::nextVoucherTookOver, this,
                     [notifications](const QString& title, const QString& body) {
                         notifications->showAlert(title, body);
                     });
}

SessionController::~SessionController() {
    // Polling stops while the parts still exist: members are destroyed after this body, _account
    // first.
    _monitor.stopPolling();
}

void SessionController::dispose() {
    _monitor.stopPolling();
    for (QObject* part :
         std::initializer_list<QObject*>{&_settings, &_wifiStep, &_alerts, &_monitor, &_account})
        part->blockSignals(true);
    blockSignals(true);
}

void SessionController::provideTo(QQmlEngine* engine) {
    // The QPointer turns null when the controller is destroyed, so a later providedTo() yields
    // null instead of a dangling pointer.
    engine->setProperty(kProvided, QVariant::fromValue(QPointer<SessionController>(this)));
}

SessionController* SessionController::providedTo(QQmlEngine* engine) {
    return engine ? engine->property(kProvided).value<QPointer<SessionController>>().data()
                  : nullptr;
}

// Each part's singleton is the provided composition's part.
SessionController* SessionController::create(QQmlEngine* engine, QJSEngine*) {
    SessionController* controller = providedTo(engine);
    if (controller)
        QJSEngine::setObjectOwnership(controller, QJSEngine::CppOwnership);
    return controller;
}

AppSettings* AppSettings::create(QQmlEngine* engine, QJSEngine*) {
    return forQml(engine, &SessionController::settings);
}

WifiStep* WifiStep::create(QQmlEngine* engine, QJSEngine*) {
    return forQml(engine, &SessionController::wifiStep);
}

SessionMonitor* SessionMonitor::create(QQmlEngine* engine, QJSEngine*) {
    return forQml(engine, &SessionController::monitor);
}

SessionAccount* SessionAccount::create(QQmlEngine* engine, QJSEngine*) {
    return forQml(engine, &SessionController::account);
}
