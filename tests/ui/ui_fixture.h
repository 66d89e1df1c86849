#pragma once

// UiFixture: the real program's interface, offscreen, against the zone simulator on
// loopback and the fake netsh/reg. It starts the simulator with the demo zone, points a
// zone at it, opens a settings store of its own, composes the services as start-up does,
// loads the root VorlaWifiApp into a 440 x 780 view and shows it. Helpers find the
// interface's items by objectName (popups included), click them and wait for conditions.

#include "app.h"
#include "core/theme/system_accessibility.h"
#include "fake_netsh_fixture.h"
#include "hotspot_sim.h"

#include <QImage>
#include <QJsonObject>

#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <chrono>

#include <functional>
#include <memory>
#include <optional>

class SessionController;

// Calls onEmit at each emission of a signal named as SIGNAL() names it, for as long as the
// relay lives.
class SignalRelay : public QObject {
    Q_OBJECT

public:
    SignalRelay(QObject* sender, const char* signal, std::function<void()> onEmit)
        : _onEmit(std::move(onEmit)) {
        connect(sender, signal, this, SLOT(relay()));
    }

private slots:
    void relay() { _onEmit(); }

private:
    std::function<void()> _onEmit;
};

struct UiOptions {
    // The stored language before start.
    QString locale = QStringLiteral("fr");
    bool dark = false;
    // A high-contrast theme of the system with these colours, and the system's text size
    // (absent: the system's own).
    std::optional<ContrastPalette> contrast;
    std::optional<qreal> textScale;
    // The zone's API account: the simulator's own, a wrong password, or none at all.
    enum class Api { Right, WrongPassword, None } api = Api::Right;
    // The zone's apiPort text; empty for the simulator's port.
    QString apiPort;
    // What the fake adapter reports; the zone's main SSID by default.
    QJsonObject netshState;
    // Without the fake netsh on PATH the program picks its Wi-Fi service as on a computer
    // without netsh.
    bool fakeNetsh = true;
    // A purchase page of the zone; empty hides the purchase card.
    QString purchaseUrl = QStringLiteral("https://wifizone.vorla.example/#paiement-en-ligne");
    // The view's height: the window's own 780, or less where a small screen limits it.
    int windowHeight = 780;
    // Starts with the poll stopped and without the automatic attempt's refresh mattering.
    bool loadDemoZone = true;
    // How long the Wi-Fi service waits for the adapter to join a network.
    std::chrono::milliseconds wifiConnectTimeout{2000};
};

class UiFixture {
public:
    UiFixture();
    ~UiFixture();

    // Starts everything; false (with the reason in error) when something did not come up.
    bool start(const UiOptions& options = {});

    HotspotSim sim;
    std::unique_ptr<FakeNetsh> netsh;
    std::unique_ptr<QQuickView> view;
    ControllerHolder* holder = nullptr;
    QString error;

    SessionController* controller() const;
    QQuickItem* root() const;
    ZoneConfig zone() const;
    QString settingsPath() const { return _dir.filePath(QStringLiteral("settings.ini")); }

    // The first object with that objectName anywhere in the interface (popups included),
    // preferring visible items.
    QObject* find(const QString& objectName) const;
    QQuickItem* item(const QString& objectName) const;
    QList<QObject*> findAll(const QString& objectName) const;
    // True when an item of that name exists and is visible on screen.
    bool shown(const QString& objectName) const;
    // A text property of the named item ("" when absent).
    QString text(const QString& objectName) const;

    // The first visible button (or other item) showing exactly that text.
    QQuickItem* itemWithText(const QString& text) const;

    bool waitFor(const std::function<bool()>& condition, int timeoutMs = 8000) const;
    bool waitShown(const QString& objectName, int timeoutMs = 8000) const;
    bool waitGone(const QString& objectName, int timeoutMs = 8000) const;
    // Clicks the middle of the item, once it is shown (false when it does not show in time).
    bool click(const QString& objectName);
    bool click(QQuickItem* item);
    void typeText(const QString& text);
    void pressKey(Qt::Key key);
    // Waits for the transitions to settle and the next frame: `ms` of time in which the
    // event loop has turned at least every 20 ms (see EventLoopChecker).
    void settle(int ms = 350) const;
    QImage grab();

    // A QML expression evaluated in the root's scope (FluentTheme.error, L10n.t("x")).
    QVariant evaluate(const QString& expression) const;
    QColor themeColor(const QString& role) const;
    // The catalog text of a key in the controller's language.
    QString tr(const QString& key) const;
    // The big connect (or disconnect) button of the home screen.
    QQuickItem* connectionButton(const QString& key) const;
    // From the empty state: the Wi-Fi step, then the connect dialog with its voucher field.
    bool openConnectDialog();

    // A running session of the demo voucher, a quarter of an hour in, with some traffic; it
    // returns once nothing runs any more (the start-up Wi-Fi step included).
    bool startSession();
    // Waits until the controller neither joins the Wi-Fi nor refreshes.
    bool waitIdle();
    // A voucher seen active whose session is over and whose expiry date has passed (the
    // clock is moved ten minutes on; the fixture puts it back).
    bool expireVoucher();

    // Runs a controller command to its end.
    void refresh();
    QString connectVoucher(const QString& code);
    // The snack bar messages shown so far.
    QStringList snackBarTexts() const;

    static QString demoVoucher() { return QStringLiteral("VXKQTP"); }

private:
    void _shortenTimeLimits(const UiOptions& options);

    QTemporaryDir _dir;
};
