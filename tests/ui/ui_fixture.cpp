/*
 * Runs the application's real root in a QQuickView against a router simulator and lets tests find,
 * click, wait for and read what is on screen. start() brings up the simulator, points a zone at
 * its ports, seeds the settings file, bootstraps the application, shortens its time limits and
 * only then attaches the root. Helpers that use the controller or the root count on its success.
 * Waiting turns the event loop, so animations and coroutines move on meanwhile. The theme and
 * accessibility overrides are shared by the whole process, so the destructor takes them back.
 */
#include "ui_fixture.h"
#include "test_clock.h"

#include "core/theme/system_color_scheme.h"
#include "data/repositories/hotspot_repository.h"
#include "data/sources/hotspot_login.h"
#include "data/sources/hotspot_status_parser.h"
#include "data/sources/routeros_api_client.h"
#include "desktop/desktop_shell.h"
#include "providers/session_controller.h"
#include "services/windows_wifi_service.h"

#include "event_loop_checker.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>

#include <algorithm>

using namespace std::chrono;

namespace {
// Follows both QObject children and visual child items, since an item's owner and its visual
// parent can differ. Many objects are reached both ways; `seen` keeps them from being listed twice
// and ends any loop.
void collect(QObject* object, const QString& name, QList<QObject*>& found, QSet<QObject*>& seen) {
    if (!object || seen.contains(object))
        return;
    seen.insert(object);
    if (object->objectName() == name)
        found.append(object);
    for (QObject* child : object->children())
        collect(child, name, found, seen);
    if (auto* item = qobject_cast<QQuickItem*>(object))
        for (QQuickItem* child : item->childItems())
            collect(child, name, found, seen);
}

// Something that is not an item is judged by its `visible` property alone. An item needs a window
// and an opacity of its own above zero; its ancestors' opacity and its place in the window are not
// looked at.
bool visibleOnScreen(QObject* object) {
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item)
        return object && object->property("visible").toBool();
    return item->isVisible() && item->window() && item->opacity() > 0.0;
}
} // namespace

UiFixture::UiFixture() = default;

UiFixture::~UiFixture() {
    // The services live as long as the program does: a reading still under way must end
    // before they go, or it would resume inside a controller or repository that is gone (the
    // API client, the Wi-Fi services and the portal login end their own work when they go).
    if (SessionController* c = holder ? controller() : nullptr) {
        // Polling stops before the wait below, or a new reading could start while the old one is
        // being waited for.
        c->monitor()->stopPolling();
        c->wifiStep()->cancelWifiConnect();
        // A refresh waiting for its turn counts too: left waiting, its frame would never end.
        QTest::qWaitFor(
            [c] {
                return !c->monitor()->loading() && !c->wifiStep()->isJoiningWifi() &&
                       !c->monitor()->isRefreshing();
            },
            30000);
    }
    // Done here in the body, because members such as the simulator are destroyed only after it and
    // are still there while the view goes.
    view.reset();
    testClock.reset();
    // These instances outlive the fixture; left set, the overrides would carry over into the next
    // test.
    SystemColorScheme::instance()->setOverride(std::nullopt);
    SystemAccessibility::instance()->setHighContrastOverride(std::nullopt);
    SystemAccessibility::instance()->setTextScaleOverride(std::nullopt);
}

// On failure returns false with the reason in `error`. What was built by then is left to the
// destructor, which copes with a missing holder.
bool UiFixture::start(const UiOptions& options) {
    if (options.loadDemoZone && !sim.loadJsonFile(QStringLiteral(VORLA_DEMO_ZONE_FILE), &error))
        return false;
    // Both servers must listen before the zone is filled in, because the zone takes its ports from
    // them.
    if (!sim.listenHttp() || !sim.listenApi()) {
        error = QStringLiteral("the simulator does not listen");
        return false;
    }

    ZoneConfig zone = ZoneConfig::shipped();
    zone.gatewayIp = QStringLiteral("127.0.0.1:%1").arg(sim.httpPort());
    zone.apiPort = options.apiPort.isEmpty() ? QString::number(sim.apiPort()) : options.apiPort;
    zone.purchaseUrl = options.purchaseUrl;
    // Right and WrongPassword keep the shipped API user and differ in the password alone; None
    // clears both.
    switch (options.api) {
    case UiOptions::Api::Right:
        zone.apiPassword = QStringLiteral("demo-sim-api");
        break;
    case UiOptions::Api::WrongPassword:
        zone.apiPassword = QStringLiteral("not-the-password");
        break;
    case UiOptions::Api::None:
        zone.apiUser.clear();
        zone.apiPassword.clear();
        break;
    }

    QJsonObject netshState = options.netshState;
    // Unless a test says otherwise, the computer is on the zone's own network. Only the key's
    // presence is checked, so a test can pass an empty name and have it kept.
    if (!netshState.contains(QLatin1String("currentSsid")))
        netshState[QStringLiteral("currentSsid")] = zone.ssid;
    if (options.fakeNetsh)
        netsh = std::make_unique<FakeNetsh>(netshState);

    {
        // The inner block destroys this QSettings before the application opens its own on the same
        // file, with the locale already written.
        QSettings seed(settingsPath(), QSettings::IniFormat);
        seed.setValue(QStringLiteral("vorla_locale"), options.locale);
        seed.sync();
    }

    // Set before the root loads, so that the first frame already has the wanted mode, contrast and
    // text size.
    SystemColorScheme::instance()->setOverride(options.dark);
    SystemAccessibility::instance()->setHighContrastOverride(options.contrast);
    SystemAccessibility::instance()->setTextScaleOverride(options.textScale);
    view = std::make_unique<QQuickView>();
    const QSize size(440, options.windowHeight);
    // Equal minimum and maximum keep the window at this size, so layouts and grabbed images do not
    // depend on the desktop.
    view->resize(size);
    view->setMinimumSize(size);
    view->setMaximumSize(size);

    BootstrapOptions bootstrapOptions;
    bootstrapOptions.zone = zone;
    bootstrapOptions.settings = std::make_unique<QSettings>(settingsPath(), QSettings::IniFormat);
    bootstrapOptions.historyPath = _dir.filePath(QStringLiteral("history.sqlite"));
    // Turns an event loop until the bootstrap coroutine has finished, so the code below can use
    // the holder at once.
    holder = QCoro::waitFor(bootstrap(view.get(), std::move(bootstrapOptions)));
    if (!holder) {
        error = QStringLiteral("bootstrap gave no holder");
        return false;
    }
    holder->controller();
    // Between the bootstrap, which creates the services, and the root, so that whatever the root
    // sets off already runs under the short limits.
    _shortenTimeLimits(options);
    if (!attachRoot(*view, holder)) {
        error = QStringLiteral("the root did not load");
        return false;
    }
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get())) {
        error = QStringLiteral("the window was not exposed");
        return false;
    }
    // As in the program, the icon and the notifications start after the first frame.
    if (!waitFor([] {
            const DesktopShell* shell = DesktopShell::current();
            return shell && shell->startedOnDesktop();
        })) {
        error = QStringLiteral("the desktop's side did not start after the first frame");
        return false;
    }
    return true;
}

void UiFixture::_shortenTimeLimits(const UiOptions& options) {
    HotspotRepository* repository = holder->repository();
    holder->apiClient()->connectTimeout = seconds(2);
    holder->apiClient()->readTimeout = seconds(2);
    holder->apiClient()->settlePause = milliseconds(0);
    holder->statusParser()->requestTimeout = seconds(2);
    holder->hotspotLogin()->requestTimeout = seconds(2);
    holder->hotspotLogin()->verifyPause = milliseconds(20);
    // Nothing listens on the gateway's port 80 here: this computer is the loopback address.
    repository->localIpForGateway = [](QString) -> QCoro::Task<std::optional<QString>> {
        co_return QStringLiteral("127.0.0.1");
    };
    // Any other Wi-Fi service gives null here and keeps its own settings.
    if (auto* wifi = dynamic_cast<WindowsWifiService*>(holder->wifi())) {
        wifi->connectTimeout = options.wifiConnectTimeout;
        wifi->pollInterval = milliseconds(20);
        wifi->processTimeout = seconds(5);
        // The service then starts the fake's programs and never changes this computer's real
        // Wi-Fi.
        wifi->netshProgram = netsh->netshProgram();
        wifi->regProgram = netsh->regProgram();
    }
}

SessionController* UiFixture::controller() const {
    return holder ? holder->controller() : nullptr;
}

QQuickItem* UiFixture::root() const {
    return view ? view->rootObject() : nullptr;
}

ZoneConfig UiFixture::zone() const {
    return controller()->settings()->zone();
}

QList<QObject*> UiFixture::findAll(const QString& objectName) const {
    // The two searches share `seen`: the root object hangs below the content item, and its objects
    // would otherwise be listed twice.
    QList<QObject*> found;
    QSet<QObject*> seen;
    if (view) {
        collect(view->contentItem(), objectName, found, seen);
        collect(view->rootObject(), objectName, found, seen);
    }
    return found;
}

// A visible match wins over hidden ones with the same name. If all are hidden the first is
// returned, so a result that is not null does not mean it is shown; shown() answers that.
QObject* UiFixture::find(const QString& objectName) const {
    const QList<QObject*> all = findAll(objectName);
    for (QObject* object : all)
        if (visibleOnScreen(object))
            return object;
    return all.isEmpty() ? nullptr : all.first();
}

QQuickItem* UiFixture::item(const QString& objectName) const {
    return qobject_cast<QQuickItem*>(find(objectName));
}

bool UiFixture::shown(const QString& objectName) const {
    for (QObject* object : findAll(objectName))
        if (visibleOnScreen(object))
            return true;
    return false;
}

QString UiFixture::text(const QString& objectName) const {
    QObject* object = find(objectName);
    return object ? object->property("text").toString() : QString();
}

QQuickItem* UiFixture::itemWithText(const QString& text) const {
    QList<QQuickItem*> pending;
    if (view)
        pending.append(view->contentItem());
    QQuickItem* fallback = nullptr;
    while (!pending.isEmpty()) {
        QQuickItem* candidate = pending.takeFirst();
        if (candidate->property("text").toString() == text && visibleOnScreen(candidate)) {
            // A button and the label inside it can bear the same text. The button is preferred as
            // the thing to click; the first other match is only kept in reserve.
            if (candidate->inherits("QQuickAbstractButton"))
                return candidate;
            if (!fallback)
                fallback = candidate;
        }
        pending.append(candidate->childItems());
    }
    return fallback;
}

bool UiFixture::waitFor(const std::function<bool()>& condition, int timeoutMs) const {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before any waiting, so one that already holds returns without a turn
    // of the event loop.
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

bool UiFixture::waitShown(const QString& objectName, int timeoutMs) const {
    return waitFor([&] { return shown(objectName); }, timeoutMs);
}

// Also true at once for a name that never existed, so a caller should have seen the item before.
bool UiFixture::waitGone(const QString& objectName, int timeoutMs) const {
    return waitFor([&] { return !shown(objectName); }, timeoutMs);
}

bool UiFixture::click(QQuickItem* target) {
    if (!target || !visibleOnScreen(target))
        return false;
    // Positioners and layouts settle at the next polish: wait until the item stays put.
    QPointer<QQuickItem> guard(target);
    auto centreOf = [&] {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    };
    QPointF centre = centreOf();
    // Compares the centre every 20 ms and stops when two readings agree: 120, 100, 100 ends at the
    // third. After 50 rounds, about a second, it clicks at the last known place even if the item
    // still moves.
    for (int i = 0; i < 50; ++i) {
        QTest::qWait(20);
        // The event loop can delete the item during the wait; the guard turns null then, and
        // `target` must not be used any more.
        if (!guard)
            return false;
        const QPointF now = centreOf();
        if (now == centre)
            break;
        centre = now;
    }
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

bool UiFixture::click(const QString& objectName) {
    // What was just asked for may still be coming in (a loader, a transition).
    return waitShown(objectName) && click(item(objectName));
}

// The characters go to whatever has the focus, so the field must have it first. Each is sent as
// text with an unknown key code.
void UiFixture::typeText(const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, view.get(), Qt::Key_unknown, c, Qt::NoModifier);
}

void UiFixture::pressKey(Qt::Key key) {
    QTest::keyClick(view.get(), key);
}

void UiFixture::settle(int ms) const {
    // At least `ms` of wall time and a turn of the event loop every 20 ms of it, so that on
    // a loaded machine the transitions get the turns they need, not only the time.
    const EventLoopChecker loop(std::chrono::milliseconds(20));
    // 300 ms make 15 turns; anything below 20 would round to none, so one turn is the least.
    const int turns = std::max(1, ms / 20);
    QTest::qWaitFor([&loop, turns] { return loop.ticks() >= turns; }, 60000);
}

QImage UiFixture::grab() {
    return view->grabWindow();
}

QVariant UiFixture::evaluate(const QString& expression) const {
    // Evaluated in the root's own context, so names the root's QML can use, such as FluentTheme,
    // work here too. An expression that fails gives an invalid QVariant.
    QQmlExpression js(qmlContext(root()), root(), expression);
    bool undefined = false;
    const QVariant value = js.evaluate(&undefined);
    return js.hasError() ? QVariant() : value;
}

QColor UiFixture::themeColor(const QString& role) const {
    // The role is appended as it is, so a path works as well: "light.accent" reads
    // FluentTheme.light.accent. A name that does not exist ends as an invalid colour.
    return evaluate(QStringLiteral("FluentTheme.") + role).value<QColor>();
}

QString UiFixture::tr(const QString& key) const {
    return controller()->settings()->text(key);
}

QQuickItem* UiFixture::connectionButton(const QString& key) const {
    // The button's object name contains its label, so it changes with the language and has to be
    // built from the current translation.
    return item(QStringLiteral("connection_action_") + tr(key));
}

bool UiFixture::openConnectDialog() {
    // Typed keys go to the voucher field only once it has the focus, after the dialog's
    // first frame.
    return waitShown(QStringLiteral("emptyState")) &&
           click(connectionButton(QStringLiteral("connect"))) &&
           waitShown(QStringLiteral("voucherField")) && waitFor([this] {
               QQuickItem* field = item(QStringLiteral("voucherField"));
               return field && field->hasActiveFocus();
           });
}

bool UiFixture::startSession() {
    connectVoucher(demoVoucher());
    // 863 seconds of session time pass in the simulator without waiting. The screen learns of
    // them, and of the traffic, only through the refresh below.
    sim.advance(seconds(14 * 60 + 23));
    sim.addTraffic(demoVoucher(), 18'432'000, 246'800'000);
    refresh();
    return waitShown(QStringLiteral("sessionHero")) && waitIdle();
}

bool UiFixture::waitIdle() {
    // A refresh waiting for its turn starts from the event loop: idle twice, a few turns
    // apart, is idle.
    const auto idle = [this] {
        return !controller()->wifiStep()->isJoiningWifi() &&
               !controller()->monitor()->isRefreshing();
    };
    if (!waitFor(idle, 60000))
        return false;
    const EventLoopChecker loop(std::chrono::milliseconds(10));
    QTest::qWaitFor([&loop] { return loop.ticks() >= 3; });
    return waitFor(idle, 60000);
}

// Logs in while the voucher is valid, ends the session in the simulator, then moves the program's
// clock beyond the expiry. The moved clock stays until the fixture is destroyed.
bool UiFixture::expireVoucher() {
    HotspotSim::User user =
        HotspotSim::User::voucher(QStringLiteral("VXEXPR"), QStringLiteral("ticket-1h"));
    user.limitUptimeSeconds = 3600;
    // The expiry is 120 seconds ahead, so the login still succeeds. The C locale gives English
    // month names whatever language is set, and the text is lower-cased as a whole.
    user.comment = QLocale::c()
                       .toString(QDateTime::currentDateTime().addSecs(120),
                                 QStringLiteral("MMM/dd/yyyy HH:mm:ss"))
                       .toLower();
    sim.addUser(user);
    connectVoucher(QStringLiteral("VXEXPR"));
    if (!controller()->monitor()->snapshot() || !controller()->monitor()->snapshot()->connected)
        return false;
    sim.endSession(QStringLiteral("VXEXPR"));
    // 600 seconds ahead is 480 past the expiry written above.
    testClock.emplace(QDateTime::currentDateTime().addSecs(600));
    refresh();
    return controller()->account()->voucherExpired();
}

void UiFixture::refresh() {
    // Returns only when the reading is done, so callers can check the new state on the next line.
    QCoro::waitFor(controller()->monitor()->refresh());
}

QString UiFixture::connectVoucher(const QString& code) {
    // The code serves as both user name and password. A refused login is seen only in the returned
    // message.
    return QCoro::waitFor(controller()->account()->login(code, code, true)).message;
}

QStringList UiFixture::snackBarTexts() const {
    // Without a host the list is empty, the same as when no message was shown.
    QStringList texts;
    QObject* host = find(QStringLiteral("snackBars"));
    if (!host)
        return texts;
    for (const QVariant& entry : host->property("history").toList())
        texts.append(entry.toMap().value(QStringLiteral("text")).toString());
    return texts;
}
