#pragma once

#include "services/wake_watch.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <optional>
#include <vector>

class AlertSink;
class SessionController;
class StorageService;

// What the program does by itself to keep the computer online, driven by the session's
// monitor:
// - after a wake-up or a network change the session is read at once, not at the next tick;
// - when a session it had disappears while the voucher still has time and data (not after a
//   logout, not when the voucher is used up or expired), it logs in again with the
//   remembered code, through the controller's own Wi-Fi step and login (which verifies it),
//   backing off between attempts; a refusal by the router ends the attempts. The user is
//   told once per drop: "Reconnecté", or the router's reason.
// A voucher logs in again with its code, which is its password; a member account only when
// its password was remembered ("Se souvenir de moi"), else its dropped session is the user's.
class StayOnline : public QObject {
    Q_OBJECT
public:
    StayOnline(SessionController* controller, WakeWatch* wake, AlertSink* alerts,
               StorageService* storage, QObject* parent = nullptr);

    // "Rester connecté", kept in the settings.
    bool enabled() const;
    QCoro::Task<bool> setEnabled(bool enabled);
    // A drop is being followed: an attempt waits or runs.
    bool isReconnecting() const { return _attempts > 0 || _running; }

    // The waits before the first attempts after a drop, then between every later one.
    std::vector<std::chrono::milliseconds> backoff{
        std::chrono::seconds(5), std::chrono::seconds(15), std::chrono::seconds(60)};
    std::chrono::milliseconds backoffRepeat{std::chrono::minutes(5)};
    // The wait before the next attempt, after `attempts` attempts.
    std::chrono::milliseconds delayAfter(int attempts) const;

signals:
    // An attempt begins (tests follow the steps).
    void attemptStarted(int attempt);
    // A drop is over: logged in again (true), or stopped (false).
    void finished(bool loggedIn);

private:
    void _onWoke(WakeWatch::Cause cause);
    // The session the program had is gone with time and data left, or out of reach.
    void _onDropped();
    bool _mayLogIn() const;
    // The remembered account's password, absent when there is none to log in with.
    std::optional<QString> _password() const;
    void _stop();
    void _schedule();
    QCoro::Task<> _attempt();
    void _tell(const QString& title, const QString& body);

    QPointer<SessionController> _controller;
    AlertSink* _alerts;
    StorageService* _storage;
    QTimer _timer;
    bool _running = false;
    int _attempts = 0;
};
