#pragma once

#include "data/models/session_snapshot.h"
#include "providers/command_result.h"

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QProperty>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QJSEngine;
class QQmlEngine;
class AppSettings;
class ChangeBatch;
class HotspotLogin;
class SessionMonitor;
class StorageService;
class WifiStep;

// The account the computer logs in with: login and logout, the remembered code (a voucher,
// or a member's name) and whether it is a voucher, and whether that voucher is over (past
// its expiry date, or used up).
class SessionAccount : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString voucher READ voucher NOTIFY voucherChanged BINDABLE bindableVoucher)
    Q_PROPERTY(QVariant isVoucher READ isVoucherVariant NOTIFY isVoucherChanged)
    Q_PROPERTY(bool voucherExpired READ voucherExpired NOTIFY voucherExpiredChanged BINDABLE
                   bindableVoucherExpired)
    Q_PROPERTY(bool loggingOut READ loggingOut NOTIFY loggingOutChanged BINDABLE bindableLoggingOut)
    // A voucher is kept to log in with when the current one ends (its code never leaves the
    // store).
    Q_PROPERTY(bool hasNextVoucher READ hasNextVoucher NOTIFY hasNextVoucherChanged BINDABLE
                   bindableHasNextVoucher)
    // The member login kept when "remember me" was ticked: its user, and whether a password
    // is kept with it (the password itself stays in the store).
    Q_PROPERTY(QString rememberedUser READ rememberedUser NOTIFY rememberedUserChanged BINDABLE
                   bindableRememberedUser)
    Q_PROPERTY(bool passwordRemembered READ passwordRemembered NOTIFY passwordRememberedChanged
                   BINDABLE bindablePasswordRemembered)

public:
    // QML's SessionAccount: the one of the composition provided to the engine.
    static SessionAccount* create(QQmlEngine* engine, QJSEngine*);

    SessionAccount(AppSettings* settings, HotspotLogin* hotspotLogin, StorageService* storage,
                   WifiStep* wifiStep, SessionMonitor* monitor, QObject* parent = nullptr);

    QString voucher() const { return _voucher; }
    QBindable<QString> bindableVoucher() { return &_voucher; }
    std::optional<bool> isVoucher() const { return _isVoucher; }
    // The remembered voucher is past its expiry date, or it was used up (its session ran
    // out, or the router refused it for its time or traffic limit).
    bool voucherExpired() const { return _voucherExpired; }
    QBindable<bool> bindableVoucherExpired() { return &_voucherExpired; }
    // A logout is being sent and verified; another one is refused meanwhile.
    bool loggingOut() const { return _loggingOut; }
    QBindable<bool> bindableLoggingOut() { return &_loggingOut; }

    bool hasNextVoucher() const { return _hasNextVoucher; }
    QBindable<bool> bindableHasNextVoucher() { return &_hasNextVoucher; }
    QString rememberedUser() const { return _rememberedUser; }
    QBindable<QString> bindableRememberedUser() { return &_rememberedUser; }
    bool passwordRemembered() const { return _passwordRemembered; }
    QBindable<bool> bindablePasswordRemembered() { return &_passwordRemembered; }

    // Success when the login (or logout) was verified; the message is the login service's.
    // A member login with `remember` true keeps the user and the password for the next time,
    // with false forgets the kept ones, without it leaves them; an empty password for the
    // remembered user is the kept one.
    QCoro::Task<CommandResult> login(QString username, QString password, bool isVoucher,
                                     std::optional<bool> remember = std::nullopt);
    // Keeps a voucher for when the current one ends; the key "next_voucher_saved" once kept.
    QCoro::Task<CommandResult> setNextVoucher(QString code);
    QCoro::Task<> removeNextVoucher();
    // A call made while a logout runs does nothing and yields the key "logout_running".
    QCoro::Task<CommandResult> logout();

    Q_INVOKABLE QCoro::QmlTask loginAsync(const QString& username, const QString& password,
                                          bool isVoucher, bool remember = false);
    Q_INVOKABLE QCoro::QmlTask setNextVoucherAsync(const QString& code);
    Q_INVOKABLE QCoro::QmlTask removeNextVoucherAsync();
    Q_INVOKABLE QCoro::QmlTask logoutAsync();

    // What a reading that reached the router tells of the account: whether its voucher is
    // over. Its changes are told with the reading's.
    void sessionRead(const SessionSnapshot& snapshot, ChangeBatch& batch);
    // The session's voucher ran out between two readings.
    void sessionRanOut();
    // Remembers the user name the reading reports; the failure text when it cannot be saved.
    // `rediscoveredUser`: the reading found the session under another name than the one kept.
    QCoro::Task<QString> learnUser(SessionSnapshot snapshot,
                                   std::optional<QString> rediscoveredUser);

signals:
    void voucherChanged();
    void isVoucherChanged();
    void voucherExpiredChanged();
    void loggingOutChanged();
    // A login the hotspot confirmed, under the name it gave.
    void loginSucceeded(const QString& user, bool isVoucher);
    // A login the hotspot did not confirm; the catalog key of the reason.
    void loginRefused(const QString& key);
    // A logout the hotspot confirmed.
    void loggedOut();
    void hasNextVoucherChanged();
    void rememberedUserChanged();
    void passwordRememberedChanged();
    // The current voucher ended and the next one took over (`message` empty), or the router
    // refused the next one (`message` says why; it is then forgotten). Texts in the
    // interface's language.
    void nextVoucherTookOver(const QString& title, const QString& body);

private:
    // The text of a catalog key in the language in force.
    QString _text(const char* key) const;
    QVariant isVoucherVariant() const;
    // The expiry and the end remembered belong to one account: another one starts afresh.
    void _forgetVoucherEnd();
    // After a reading that found the voucher over: the next one logs in, at once.
    void _followReading();
    QCoro::Task<> _takeOver();
    QCoro::Task<> _rememberMember(QString user, QString password, bool remember);

    bool _takingOver = false;

    AppSettings* _settings;
    HotspotLogin* _hotspotLogin;
    StorageService* _storage;
    WifiStep* _wifiStep;
    SessionMonitor* _monitor;

    bool _hadSession = false;
    std::optional<QDateTime> _lastExpiresAt;
    // The user `_lastExpiresAt` was read for.
    std::optional<QString> _lastExpiresFor;
    bool _voucherUsedUp = false;

    Q_OBJECT_BINDABLE_PROPERTY(SessionAccount, QString, _voucher, &SessionAccount::voucherChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SessionAccount, std::optional<bool>, _isVoucher,
                               &SessionAccount::isVoucherChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SessionAccount, bool, _voucherExpired,
                               &SessionAccount::voucherExpiredChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SessionAccount, bool, _loggingOut,
                               &SessionAccount::loggingOutChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SessionAccount, bool, _hasNextVoucher,
                               &SessionAccount::hasNextVoucherChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SessionAccount, QString, _rememberedUser,
                               &SessionAccount::rememberedUserChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SessionAccount, bool, _passwordRemembered,
                               &SessionAccount::passwordRememberedChanged)
};
