#pragma once

#include "core/utils/duration.h"
#include "data/sources/hotspot_login_error.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class QNetworkAccessManager;
class HotspotStatusParser;

// The outcome of a captive-portal login or logout; the message is a catalog key that the
// caller shows in the user's language ("OK — " and the name after a login).
struct HotspotLoginResult {
    bool success = false;
    // After a successful login: the session's user name as the status page shows it,
    // else the name that was submitted. Absent in every other result.
    std::optional<QString> username;
    QString message;
    // After a refused login: why, as the router's login page said; absent when it said
    // nothing the service could read.
    std::optional<HotspotLoginRefusal> refusal;

    bool operator==(const HotspotLoginResult&) const = default;
};

// Logs this computer in to the hotspot's captive portal and out again, as a browser
// would: reads the login page, hashes the password the way its script does (CHAP-MD5),
// posts the form, then checks on the status page that a session really started.
class HotspotLogin {
public:
    // `status` must outlive the service. A login or logout still under way when the service
    // goes ends at its next step, as a failure, without touching it again.
    HotspotLogin(QNetworkAccessManager* http, HotspotStatusParser* status);

    // Never fail: every problem is a result with a fixed message. A logout whose status page
    // cannot be read afterwards is a failure too: it was not verified.
    QCoro::Task<HotspotLoginResult> login(QString gateway, QString username, QString password);
    QCoro::Task<HotspotLoginResult> logout(QString gateway);

    // Each of the login page, the form post and the logout page must answer within this.
    Duration requestTimeout = std::chrono::seconds(10);
    // Pause before each look at the status page after the post.
    Duration verifyPause = std::chrono::milliseconds(500);
    int verifyAttempts = 3;
    // A longer page counts as a failed request.
    qint64 maxBodyBytes = 1024 * 1024;

private:
    friend class HotspotLoginTest;

    struct LoginForm {
        QUrl action;
        QString dst;
        // Both present or both absent; absent when the page sends the password unhashed.
        std::optional<QByteArray> chapId;
        std::optional<QByteArray> chapChallenge;
    };

    // What a login or logout uses once it has started, taken when it starts.
    struct _Run {
        QNetworkAccessManager* http;
        HotspotStatusParser* status;
        Duration requestTimeout;
        Duration verifyPause;
        int verifyAttempts;
        qint64 maxBodyBytes;
        QPointer<QObject> lifetime; // null once the service is gone

        bool serviceGone() const { return !lifetime; }
    };
    _Run _run();
    static QCoro::Task<HotspotLoginResult> _login(_Run run, QString gateway, QString username,
                                                  QString password);
    static QCoro::Task<HotspotLoginResult> _logout(_Run run, QString gateway);

    static LoginForm _parseLoginPage(const QString& page, const QString& gateway);
    static QByteArray _decodeOctalEscapes(const QString& text);
    static QString _chapPassword(const QByteArray& id, const QString& password,
                                 const QByteArray& challenge);
    static QString _absolute(const QString& urlOrPath, const QString& gateway);
    static QString _base(const QString& gateway, const QString& path);
    static std::optional<QString> _attr(const QString& page, const QString& pattern);

    QNetworkAccessManager* _http;
    HotspotStatusParser* _status;
    QObject _lifetime; // goes with the service; the steps under way watch it
};
