#include "app.h"

#include "core/localization/app_localizations.h"
#include "core/utils/log.h"
#include "data/repositories/hotspot_repository.h"
#include "data/sources/hotspot_login.h"
#include "data/sources/hotspot_status_parser.h"
#include "data/sources/routeros_api_client.h"
#include "desktop/desktop_shell.h"
#include "history/history_store.h"
#include "history/session_history.h"
#include "providers/session_account.h"
#include "providers/session_controller.h"
#include "providers/session_countdown.h"
#include "providers/session_monitor.h"
#include "providers/stay_online.h"
#include "services/notification_service.h"
#include "services/storage_service.h"
#include "services/wake_watch.h"
#include "services/wifi_service_factory.h"
#include "views/history_view.h"

#include <QCoreApplication>
#include <QCoroQml>
#include <QLibraryInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickView>
#include <QTranslator>

#include <chrono>

// The registration of the QML modules' C++ types, run as the program starts.
void qml_register_types_Vorla();
void qml_register_types_Vorla_Models();
void qml_register_types_Vorla_Session();
void qml_register_types_Vorla_Desktop();

namespace {

// Hands the toolkit its locale and its own translation tables whenever the controller's
// language changes; the application's texts come from the catalog regardless.
class ToolkitLocale : public QObject {
public:
    ToolkitLocale(AppSettings* settings, QQmlEngine* engine)
        : QObject(engine), _settings(settings), _engine(engine) {
        connect(settings, &AppSettings::localeChanged, this, &ToolkitLocale::apply);
        apply();
    }

    ~ToolkitLocale() override { _remove(); }

private:
    void apply() {
        if (!_settings)
            return;
        const QString code = toolkitLocaleFor(_settings->locale());
        if (code == _applied)
            return;
        _applied = code;
        QLocale::setDefault(QLocale(code));
        _remove();
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        for (const char* table : {"qtbase", "qtdeclarative"}) {
            auto translator = std::make_unique<QTranslator>();
            if (translator->load(QLocale(code), QString::fromLatin1(table), QStringLiteral("_"),
                                 folder) &&
                QCoreApplication::installTranslator(translator.get()))
                _translators.push_back(std::move(translator));
        }
        _engine->setUiLanguage(code);
        _engine->retranslate();
    }

    void _remove() {
        for (auto& translator : _translators)
            QCoreApplication::removeTranslator(translator.get());
        _translators.clear();
    }

    QPointer<AppSettings> _settings;
    QQmlEngine* _engine;
    QString _applied;
    std::vector<std::unique_ptr<QTranslator>> _translators;
};

// The countdown starts again at each reading of the session; while the router is away the
// last one stands as it was read.
void feedCountdown(SessionCountdown* countdown, SessionMonitor* monitor) {
    const auto feed = [countdown, monitor] {
        const std::optional<SessionSnapshot>& reading = monitor->snapshot();
        countdown->setReading(reading, monitor->lastReadAt(),
                              monitor->routerUnreachable() && reading && reading->connected);
    };
    for (auto notify : {&SessionMonitor::snapshotChanged, &SessionMonitor::lastReadAtChanged,
                        &SessionMonitor::routerUnreachableChanged})
        QObject::connect(monitor, notify, countdown, feed);
    feed();
}
} // namespace

ControllerHolder::ControllerHolder(QObject* owner) : QObject(owner) {}

ControllerHolder::~ControllerHolder() {
    if (_controller) {
        _controller->dispose();
        delete _controller.data();
    }
}

SessionController* ControllerHolder::controller() {
    if (!_controller) {
        _wifi = createWifiService(std::chrono::seconds(15));
        _controller = new SessionController(_notifications.get(), _repository.get(), _login.get(),
                                            _apiClient.get(), _storage.get(), _wifi.get(), _zone);
        // Back from sleep or on another network, the session is read at once (the program
        // has the watch follow the system; tests emit its signal); a dropped session is
        // logged in again.
        new StayOnline(_controller, new WakeWatch(_controller), _notifications.get(),
                       _storage.get(), _controller);
        _followReadings();
    }
    return _controller;
}

// Each reading that reached the router goes into the history, with the account's kind and
// the end-of-voucher rules' verdict; a session gone while a logout runs ended by the logout.
void ControllerHolder::_followReadings() {
    SessionHistory* history = _history.get();
    if (!history)
        return;
    SessionAccount* account = _controller->account();
    QObject::connect(_controller->monitor(), &SessionMonitor::readingTaken, history,
                     [account, history](const SessionSnapshot& snapshot, const QDateTime& at) {
                         if (account->loggingOut() && !snapshot.connected)
                             history->recordLogout(at);
                         else
                             history->recordReading(snapshot, account->isVoucher(),
                                                    account->voucherExpired(), at);
                     });
    QObject::connect(account, &SessionAccount::loggedOut, history,
                     [history] { history->recordLogout(); });
}

QCoro::Task<ControllerHolder*> bootstrap(QObject* owner, BootstrapOptions options) {
    // The toolkit's binding to the engine: QML can wait on the controller's commands.
    static const bool qmlTypesRegistered = [] {
        QCoro::Qml::registerTypes();
        return true;
    }();
    Q_UNUSED(qmlTypesRegistered);

    QPointer<QObject> guard(owner);
    std::unique_ptr<StorageService> storage =
        co_await StorageService::init(std::move(options.settings));
    if (owner && !guard)
        co_return nullptr;

    auto* holder = new ControllerHolder(owner);
    holder->_zone = std::move(options.zone);
    holder->_storage = std::move(storage);
    holder->_notifications = std::make_unique<NotificationService>();
    holder->_http = new QNetworkAccessManager(holder);
    holder->_statusParser = std::make_unique<HotspotStatusParser>(holder->_http);
    holder->_apiClient = std::make_unique<RouterosApiClient>();
    holder->_login = std::make_unique<HotspotLogin>(holder->_http, holder->_statusParser.get());
    holder->_repository =
        std::make_unique<HotspotRepository>(holder->_apiClient.get(), holder->_statusParser.get());
    StorageService* settings = holder->_storage.get();
    holder->_history = std::make_unique<SessionHistory>(
        std::make_unique<HistoryStore>(options.historyPath.isEmpty() ? HistoryStore::defaultPath()
                                                                     : options.historyPath),
        settings, holder->_notifications.get(), [settings](const QString& key) {
            return AppLocalizations::translate(settings->locale(), key);
        });
    co_return holder;
}

bool attachRoot(QQuickView& view, ControllerHolder* holder) {
    // Named here so that the linker keeps it: nothing else refers to it in the archive.
    for (void (*registration)() :
         {&qml_register_types_Vorla, &qml_register_types_Vorla_Models,
          &qml_register_types_Vorla_Session, &qml_register_types_Vorla_Desktop}) {
        volatile auto keep = registration;
        Q_UNUSED(keep);
    }
    // The project's own style; controls it lacks come from the Basic style. The style is
    // fixed once per process, before the first QML that imports the controls.
    static const bool styleSet = [] {
        QQuickStyle::setStyle(QStringLiteral("VorlaFluent"));
        return true;
    }();
    Q_UNUSED(styleSet);
    QQmlEngine* engine = view.engine();
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    if (holder) {
        SessionController* controller = holder->controller();
        controller->provideTo(engine);
        new ToolkitLocale(controller->settings(), engine);
        // The one countdown of the session's figures, for the screens and the desktop.
        auto* countdown = new SessionCountdown(&view);
        feedCountdown(countdown, controller->monitor());
        auto* shell = new DesktopShell(controller, countdown, holder->notifications(),
                                       holder->storage(), &view, &view);
        shell->provideTo(engine);
        HistoryView::provideTo(engine, holder->history());
        // The notification-area icon and the notifications' D-Bus connections once the first
        // frame is on screen.
        QObject::connect(
            &view, &QQuickWindow::frameSwapped, shell, &DesktopShell::startOnDesktop,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Vorla/VorlaWifiApp.qml")));
    if (view.status() != QQuickView::Ready) {
        for (const QQmlError& error : view.errors())
            qCWarning(lcApp).noquote() << "VorlaWifiApp.load error: " + error.toString();
        return false;
    }
    return true;
}

QString toolkitLocaleFor(const QString& languageCode) {
    return languageCode == QLatin1String("mg") ? QStringLiteral("en") : languageCode;
}
