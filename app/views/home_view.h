#pragma once

#include "data/models/session_snapshot.h"
#include "views/controller_view.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What the home screen shows for the controller's current state: which state block, the
// figures of the session hero, the voucher flag and the statistics card's rows. Every
// value is re-read from the controller on each of its change notifications; texts are
// catalog keys or display values, translated by the screen.
class HomeView : public ControllerView {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(HomeView::StateBlock stateBlock READ stateBlock NOTIFY changed)
    Q_PROPERTY(bool isVoucher READ isVoucher NOTIFY changed)
    Q_PROPERTY(QString zoneName READ zoneName NOTIFY changed)
    Q_PROPERTY(QString purchaseUrl READ purchaseUrl NOTIFY changed)
    Q_PROPERTY(bool showPurchase READ showPurchase NOTIFY changed)
    Q_PROPERTY(QString restWarningKey READ restWarningKey NOTIFY changed)
    Q_PROPERTY(bool routerUnreachable READ routerUnreachable NOTIFY changed)
    Q_PROPERTY(QString lastReadText READ lastReadText NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString user READ user NOTIFY changed)
    Q_PROPERTY(bool showHeroNetwork READ showHeroNetwork NOTIFY changed)
    Q_PROPERTY(QString timeLeftText READ timeLeftText NOTIFY changed)
    Q_PROPERTY(bool timeLeftCritical READ timeLeftCritical NOTIFY changed)
    Q_PROPERTY(bool hasGauge READ hasGauge NOTIFY changed)
    Q_PROPERTY(double gaugeFraction READ gaugeFraction NOTIFY changed)
    Q_PROPERTY(bool gaugeCritical READ gaugeCritical NOTIFY changed)
    Q_PROPERTY(QString percentText READ percentText NOTIFY changed)
    Q_PROPERTY(QVariantList facts READ facts NOTIFY changed)
    Q_PROPERTY(QString sourceKey READ sourceKey NOTIFY changed)
    Q_PROPERTY(QString modeKey READ modeKey NOTIFY changed)
    Q_PROPERTY(QVariantList statsRows READ statsRows NOTIFY changed)
    Q_PROPERTY(QVariantList planRows READ planRows NOTIFY changed)

public:
    enum class StateBlock { Loading, Session, NoSession };
    Q_ENUM(StateBlock)

    explicit HomeView(QObject* parent = nullptr);

    StateBlock stateBlock() const;
    bool isVoucher() const;
    QString zoneName() const;
    QString purchaseUrl() const;
    bool showPurchase() const;
    QString restWarningKey() const;
    bool routerUnreachable() const;
    // The time of the reading shown ("12:03"), empty before any.
    QString lastReadText() const;
    QString errorText() const;
    QString user() const;
    bool showHeroNetwork() const;
    QString timeLeftText() const;
    bool timeLeftCritical() const;
    bool hasGauge() const;
    double gaugeFraction() const;
    bool gaugeCritical() const;
    QString percentText() const;
    QVariantList facts() const;
    QString sourceKey() const;
    QString modeKey() const;
    QVariantList statsRows() const;
    QVariantList planRows() const;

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
    // A known time left of at most ten minutes (zero included).
    static bool isTimeLeftCritical(std::optional<Duration> timeLeft);
    // 80 % of the allowance used or more; the unrounded share decides.
    static bool isGaugeCritical(double usagePercent);
    // The share as shown: rounded to the nearest whole number, halves away from zero.
    static int roundedPercent(double usagePercent);
    // The REST warning shows only for figures read from the status page, and not while
    // the router cannot be reached at all (that has its own card).
    static bool showsRestWarning(const std::optional<SessionSnapshot>& snapshot,
                                 const std::optional<QString>& restWarning,
                                 bool routerUnreachable = false);

private:
    const SessionSnapshot* _snapshot() const;
};
