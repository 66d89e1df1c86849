#pragma once

#include "data/models/session_snapshot.h"
#include "providers/session_countdown.h"
#include "views/controller_view.h"
#include "widgets/stat_row_model.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

// What the home screen shows for the controller's current state: which state block, the
// figures of the session hero, the voucher flag and the statistics card's rows. The
// figures that run with the clock are the session countdown's, as the notification-area
// icon and the floating widget show them. Texts are catalog keys or display values,
// translated by the screen.
class HomeView : public ControllerView {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(HomeView::StateBlock stateBlock READ stateBlock NOTIFY stateBlockChanged)
    Q_PROPERTY(bool isVoucher READ isVoucher NOTIFY isVoucherChanged)
    Q_PROPERTY(QString zoneName READ zoneName NOTIFY zoneNameChanged)
    Q_PROPERTY(QString purchaseUrl READ purchaseUrl NOTIFY purchaseUrlChanged)
    Q_PROPERTY(bool showPurchase READ showPurchase NOTIFY showPurchaseChanged)
    Q_PROPERTY(QString apiWarningKey READ apiWarningKey NOTIFY apiWarningKeyChanged)
    Q_PROPERTY(bool routerUnreachable READ routerUnreachable NOTIFY routerUnreachableChanged)
    Q_PROPERTY(QString lastReadText READ lastReadText NOTIFY lastReadTextChanged)
    Q_PROPERTY(bool lastKnown READ lastKnown NOTIFY lastKnownChanged)
    Q_PROPERTY(bool retrying READ retrying NOTIFY retryingChanged)
    Q_PROPERTY(QString lastAttemptText READ lastAttemptText NOTIFY lastAttemptTextChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(QString user READ user NOTIFY userChanged)
    Q_PROPERTY(bool showHeroNetwork READ showHeroNetwork NOTIFY showHeroNetworkChanged)
    Q_PROPERTY(QString timeLeftText READ timeLeftText NOTIFY timeLeftTextChanged)
    Q_PROPERTY(bool timeLeftCritical READ timeLeftCritical NOTIFY timeLeftCriticalChanged)
    Q_PROPERTY(bool timeUnlimited READ timeUnlimited NOTIFY timeUnlimitedChanged)
    Q_PROPERTY(bool hasGauge READ hasGauge NOTIFY hasGaugeChanged)
    Q_PROPERTY(double gaugeFraction READ gaugeFraction NOTIFY gaugeFractionChanged)
    Q_PROPERTY(bool gaugeCritical READ gaugeCritical NOTIFY gaugeCriticalChanged)
    Q_PROPERTY(QString percentText READ percentText NOTIFY percentTextChanged)
    Q_PROPERTY(QString sourceKey READ sourceKey NOTIFY sourceKeyChanged)
    Q_PROPERTY(QString modeKey READ modeKey NOTIFY modeKeyChanged)
    Q_PROPERTY(StatRowModel* facts READ facts CONSTANT)
    Q_PROPERTY(StatRowModel* statsRows READ statsRows CONSTANT)
    Q_PROPERTY(StatRowModel* planRows READ planRows CONSTANT)
    // The session countdown the figures come from; without one they stand as read.
    Q_PROPERTY(
        SessionCountdown* countdown READ countdown WRITE setCountdown NOTIFY countdownChanged)
    // Whether the screen is shown: only then does the countdown wake for it.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

public:
    enum class StateBlock { Loading, Session, NoSession };
    Q_ENUM(StateBlock)

    explicit HomeView(QObject* parent = nullptr);

    // lastReadText is the time of the reading shown ("12:03"), empty before any.
    StateBlock stateBlock() const { return _stateBlock; }
    bool isVoucher() const { return _isVoucher; }
    QString zoneName() const { return _zoneName; }
    QString purchaseUrl() const { return _purchaseUrl; }
    bool showPurchase() const { return _showPurchase; }
    QString apiWarningKey() const { return _apiWarningKey; }
    bool routerUnreachable() const { return _routerUnreachable; }
    QString lastReadText() const { return _lastReadText; }
    // The session shown is the last one read before the router stopped answering: its
    // figures stand as they were then.
    bool lastKnown() const { return _lastKnown; }
    // A reading is under way, shown for at least minimumBusy so that a quick failure is
    // seen as an attempt.
    bool retrying() const { return _retrying; }
    // When the latest reading ended ("12:05:31"), empty before any.
    QString lastAttemptText() const { return _lastAttemptText; }
    QString errorText() const { return _errorText; }
    QString user() const { return _user; }
    bool showHeroNetwork() const { return _showHeroNetwork; }
    QString timeLeftText() const { return _timeLeftText; }
    bool timeLeftCritical() const { return _timeLeftCritical; }
    // No limit in time: the screen says unlimited where the time left would be.
    bool timeUnlimited() const { return _timeUnlimited; }
    bool hasGauge() const { return _hasGauge; }
    double gaugeFraction() const { return _gaugeFraction; }
    bool gaugeCritical() const { return _gaugeCritical; }
    QString percentText() const { return _percentText; }
    QString sourceKey() const { return _sourceKey; }
    QString modeKey() const { return _modeKey; }
    StatRowModel* facts() { return &_facts; }
    StatRowModel* statsRows() { return &_statsRows; }
    StatRowModel* planRows() { return &_planRows; }
    SessionCountdown* countdown() const { return _countdown; }
    void setCountdown(SessionCountdown* countdown);
    bool active() const { return _active; }
    void setActive(bool active);

    // The decisions themselves, for the properties above and for tests.
    // No snapshot yet: the loading hint, unless the router cannot be reached (then the
    // way to connect); an active session: the hero; otherwise the status banner and the
    // empty state.
    static StateBlock blockFor(const std::optional<SessionSnapshot>& snapshot,
                               bool routerUnreachable = false);
    // The stored voucher mode when known, else whether the session's user name begins
    // with "vc" (any case); no user counts as a member.
    static bool voucherFlag(std::optional<bool> stored,
                            const std::optional<SessionSnapshot>& snapshot);
    // 80 % of the allowance used or more; the unrounded share decides.
    static bool isGaugeCritical(double usagePercent);
    // The API warning shows only for figures read from the status page, and not while
    // the router cannot be reached at all (that has its own card).
    static bool showsApiWarning(const std::optional<SessionSnapshot>& snapshot,
                                const std::optional<QString>& apiWarning,
                                bool routerUnreachable = false);
    // The hero's facts: received, sent, session time, and the address when known.
    static QList<StatRow> factsOf(const SessionSnapshot& snapshot);
    // How long a reading shows as under way at least; tests shorten it.
    std::chrono::milliseconds minimumBusy{700};

signals:
    void stateBlockChanged();
    void isVoucherChanged();
    void zoneNameChanged();
    void purchaseUrlChanged();
    void showPurchaseChanged();
    void apiWarningKeyChanged();
    void routerUnreachableChanged();
    void lastReadTextChanged();
    void lastKnownChanged();
    void retryingChanged();
    void lastAttemptTextChanged();
    void errorTextChanged();
    void userChanged();
    void showHeroNetworkChanged();
    void timeLeftTextChanged();
    void timeLeftCriticalChanged();
    void timeUnlimitedChanged();
    void hasGaugeChanged();
    void gaugeFractionChanged();
    void gaugeCriticalChanged();
    void percentTextChanged();
    void sourceKeyChanged();
    void modeKeyChanged();
    void countdownChanged();
    void activeChanged();

private:
    void _follow(SessionController* controller) override;
    void _update() override;
    void _followLoading();
    void _demand();

    StateBlock _stateBlock = StateBlock::Loading;
    bool _isVoucher = false;
    QString _zoneName;
    QString _purchaseUrl;
    bool _showPurchase = false;
    QString _apiWarningKey;
    bool _routerUnreachable = false;
    QString _lastReadText;
    bool _lastKnown = false;
    bool _retrying = false;
    QString _lastAttemptText;
    QElapsedTimer _busySince;
    QTimer _busyHold;
    QString _errorText;
    QString _user;
    bool _showHeroNetwork = false;
    QString _timeLeftText;
    bool _timeLeftCritical = false;
    bool _timeUnlimited = false;
    bool _hasGauge = false;
    double _gaugeFraction = 0.0;
    bool _gaugeCritical = false;
    QString _percentText;
    QString _sourceKey = QStringLiteral("source_html");
    QString _modeKey = QStringLiteral("user_mode_user");
    QPointer<SessionCountdown> _countdown;
    bool _active = true;
    StatRowModel _facts;
    StatRowModel _statsRows;
    StatRowModel _planRows;
};
