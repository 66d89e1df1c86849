#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class HotspotWebServer;
class RouterosApiServer;
class QTcpServer;

// A local stand-in for the zone's router: the hotspot's web pages and the RouterOS API,
// both served from one state of users, profiles and sessions. The session clock only
// moves through advance(), so tests decide how much time passes.
class HotspotSim : public QObject {
    Q_OBJECT
public:
    struct User {
        QString name;
        QString password;
        QString profile = QStringLiteral("default");
        std::optional<qint64> limitUptimeSeconds;
        std::optional<qint64> limitBytesTotal;
        QString comment;
        // A voucher logs in with its code as both name and password.
        static User voucher(const QString& code,
                            const QString& profile = QStringLiteral("default"));
    };
    struct Profile {
        QString name;
        QString rateLimit;
        // How many sessions one user of the profile may have at a time.
        int sharedUsers = 1;
    };
    struct Session {
        QString id;
        QString user;
        QHostAddress address;
        QString macAddress;
        QString loginBy;
        qint64 uptimeSeconds = 0;
        qint64 idleSeconds = 0;
        // As the router counts: bytes-in came from the client, bytes-out went to it.
        qint64 bytesIn = 0;
        qint64 bytesOut = 0;
    };
    // The CHAP values of one login page: one identifier byte and a 16-byte challenge.
    struct Challenge {
        quint8 id = 0;
        QByteArray bytes;
    };
    // What the API side does wrong on purpose. Of the reply it strikes, what arrives is the
    // first sentence when more follow (else nothing), then: Silent sends nothing at all;
    // CloseMidReply closes (a lone sentence: its first word, then close); HalfWord sends
    // half of the next word and stops; HugeWord announces a word of 0x0FFFFFFF bytes and
    // stops; ResetMidRow sends half of a row and resets the connection. A stopped
    // connection stays open and silent. Drip sends the whole reply, one byte per
    // apiDripInterval(); EndlessRows sends rows without end and EndlessSentence one row
    // whose words never end, both as fast as the peer reads and never "!done".
    enum class ApiFault {
        None,
        Silent,
        CloseMidReply,
        HalfWord,
        HugeWord,
        ResetMidRow,
        Drip,
        EndlessRows,
        EndlessSentence,
    };
    // LoginReply: the replies before a successful login; CommandReply: those after it.
    enum class ApiFaultAt { LoginReply, CommandReply };
    // One row of a print reply: property name and value, in order.
    using ApiRow = QList<QPair<QString, QString>>;

    explicit HotspotSim(QObject* parent = nullptr);
    ~HotspotSim() override;

    // --- configuration ---
    // Keys: identity, chap, chapHiddenFields, api {user, password, legacyLogin,
    // emptyReplyStyle}, profiles [{name, rateLimit, sharedUsers}], users [{name, password |
    // voucher, profile, limitUptime, limitBytesTotal, comment | expiresIn}], sessions [{user,
    // address, loginBy, uptime, bytesIn, bytesOut}]. Nothing changes when it fails.
    bool loadJson(const QByteArray& json, QString* error = nullptr);
    bool loadJsonFile(const QString& path, QString* error = nullptr);
    void addUser(const User& user); // replaces a user of the same name
    void addProfile(const Profile& profile);
    void setApiAccount(const QString& user, const QString& password);
    void setIdentity(const QString& identity);
    void setChapEnabled(bool enabled);
    // The CHAP values go into hidden chap-id / chap-challenge fields instead of the script.
    void setChapHiddenFields(bool hidden);
    void setLegacyApiLogin(bool legacy);
    // An empty print answers "!empty" then "!done", as routers since 7.18 do.
    void setEmptyReplyStyle(bool emptyStyle);
    void setApiFault(ApiFault fault, ApiFaultAt at = ApiFaultAt::LoginReply);
    void setApiDripInterval(std::chrono::milliseconds interval) { _apiDripInterval = interval; }
    std::chrono::milliseconds apiDripInterval() const { return _apiDripInterval; }
    // A router switched off, or with its API service off: a refused port refuses every
    // connection (those open are cut) until it is allowed again, on the same port.
    void setApiRefused(bool refused);
    void setWebRefused(bool refused);
    // A hotspot whose web side hangs: connections to the pages' port are taken and never
    // answered (those open are cut) until it answers again, on the same port.
    void setWebSilent(bool silent);

    bool chapEnabled() const { return _chapEnabled; }
    bool chapHiddenFields() const { return _chapHiddenFields; }
    bool legacyApiLogin() const { return _legacyApiLogin; }
    bool emptyReplyStyle() const { return _emptyReplyStyle; }
    ApiFault apiFault() const { return _apiFault; }
    ApiFaultAt apiFaultAt() const { return _apiFaultAt; }
    QString identity() const { return _identity; }
    std::optional<User> user(const QString& name) const;
    QList<Profile> profiles() const { return _profiles; }

    // --- servers (loopback addresses only) ---
    bool listenHttp(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 httpPort() const;
    bool listenApi(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 apiPort() const;
    int apiConnectionCount() const;

    // --- clock, traffic and sessions ---
    void advance(std::chrono::seconds step);
    qint64 clockSeconds() const { return _clockSeconds; }
    // Counts traffic on the user's session: `bytesIn` sent by the client (its upload),
    // `bytesOut` sent to it (its download); false when the user has none.
    bool addTraffic(const QString& user, qint64 bytesIn, qint64 bytesOut);
    bool hasSession(const QString& user) const;
    std::optional<Session> session(const QString& user) const;
    std::optional<Session> sessionAt(const QHostAddress& address) const;
    QList<Session> sessions() const;
    // Seconds left for the session's user; absent when the user has no uptime limit.
    std::optional<qint64> sessionTimeLeft(const Session& session) const;
    // Opens a session as a successful login would, without checking a password; a session
    // already at that address ends first. False for an unknown user or one at a limit.
    bool openSession(const QString& user, const QHostAddress& address = QHostAddress::LocalHost,
                     const QString& loginBy = QStringLiteral("http-chap"));
    void endSession(const QString& user);
    void endSessionAt(const QHostAddress& address);
    // Ends a session as an administrator removing it from the active list would (by its
    // row id, e.g. "*1"); false when no session has that id.
    bool removeSession(const QString& id);
    // Sessions idle (no traffic) this long end, as the router's idle-timeout ends them;
    // none by default.
    void setIdleTimeout(std::optional<std::chrono::seconds> timeout) { _idleTimeout = timeout; }
    std::optional<std::chrono::seconds> idleTimeout() const { return _idleTimeout; }

    // --- the web login ---
    // Fresh CHAP values for a login page served to that address; the last ones are kept.
    Challenge issueChallenge(const QHostAddress& address);
    std::optional<Challenge> lastChallenge(const QHostAddress& address) const;
    // Checks a posted login (the CHAP hash, or the plain password when CHAP is off) and
    // opens the session; the router's error text when refused, empty on success: "invalid
    // username or password", "user X has reached uptime limit" (or traffic limit), "no more
    // sessions are allowed for user X" (as many sessions elsewhere as the profile shares).
    QString webLogin(const QHostAddress& address, const QString& username, const QString& password);
    // The fields of the last posted login form in their order, the password masked.
    QList<QPair<QString, QString>> lastLoginForm() const { return _lastLoginForm; }
    void recordLoginForm(const QList<QPair<QString, QString>>& fields);

    // --- the API side ---
    bool checkApiPassword(const QString& user, const QString& password) const;
    bool checkApiResponse(const QString& user, const QByteArray& challenge,
                          const QString& response) const;
    QList<ApiRow> activeRows() const;
    QList<ApiRow> userRows() const;
    QList<ApiRow> profileRows() const;
    QList<ApiRow> identityRows() const;
    // The sentences the API side received, oldest first (the last 1000), passwords masked.
    QList<QStringList> apiSentences() const { return _apiSentences; }
    void recordApiSentence(const QStringList& words);

    static QString macAddressFor(const QHostAddress& address);

signals:
    void sessionStarted(const QString& user);
    void sessionEnded(const QString& user, const QString& reason);
    // Every sentence the API side receives, passwords masked.
    void apiSentenceReceived(const QStringList& words);

private:
    struct UserRecord {
        User user;
        QString id;
        qint64 usedUptime = 0; // of ended sessions
        qint64 usedBytesIn = 0;
        qint64 usedBytesOut = 0;
    };

    UserRecord* _findUser(const QString& name);
    const UserRecord* _findUser(const QString& name) const;
    qint64 _totalUptime(const UserRecord& user) const;
    qint64 _totalBytes(const UserRecord& user) const;
    // The error text of a user who may not log in now, empty when they may.
    QString _limitReached(const UserRecord& user) const;
    // The error text of a user whose profile allows no further session besides the one at
    // `address`, empty when it does.
    QString _sessionLimitReached(const UserRecord& user, const QHostAddress& address) const;
    void _endSessionAt(int index, const QString& reason);
    void _endSessionsAtLimit();
    static QHostAddress _normalized(const QHostAddress& address);

    QList<UserRecord> _users;
    QList<Profile> _profiles;
    QList<Session> _sessions;
    QList<QPair<QHostAddress, Challenge>> _challenges;
    QString _identity = QStringLiteral("MikroTik");
    QString _apiUser;
    QString _apiPassword;
    bool _apiAccountSet = false;
    bool _chapEnabled = true;
    bool _chapHiddenFields = false;
    bool _legacyApiLogin = false;
    bool _emptyReplyStyle = false;
    ApiFault _apiFault = ApiFault::None;
    ApiFaultAt _apiFaultAt = ApiFaultAt::LoginReply;
    std::chrono::milliseconds _apiDripInterval{1000};
    QHostAddress _apiAddress;
    quint16 _apiPort = 0;
    QHostAddress _webAddress;
    quint16 _webPort = 0;
    qint64 _clockSeconds = 0;
    std::optional<std::chrono::seconds> _idleTimeout;
    int _nextUserId = 1;
    int _nextSessionId = 1;
    QList<QPair<QString, QString>> _lastLoginForm;
    QList<QStringList> _apiSentences;
    std::unique_ptr<HotspotWebServer> _web;
    std::unique_ptr<QTcpServer> _silentWeb;
    std::unique_ptr<RouterosApiServer> _api;
};
