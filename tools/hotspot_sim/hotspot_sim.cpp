/*
 * Keeps users, profiles, sessions and login challenges in memory and lets a web server and an API
 * server work on that one state. A login passes the password or CHAP check, then the user's
 * limits, and ends in openSession. While a session is live its counters stay in its own record;
 * when it ends they move to the user, so a user's total is what ended sessions used plus what live
 * ones count. Time moves only through advance, traffic only through addTraffic, and both end
 * sessions that reach a limit. Addresses are normalized before they are stored or compared, so one
 * client matches in either notation.
 */
#include "hotspot_sim.h"

#include "hotspot_web_server.h"
#include "routeros_api_server.h"
#include "routeros_format.h"
#include "sim_log.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Row ids are an asterisk and the number in upper-case hex, so row 26 becomes "*1A". removeSession
// compares these strings exactly.
QString rowId(int number) {
    return QLatin1Char('*') + QString::number(number, 16).toUpper();
}

// Gives 32 lower-case hex digits; callers compare without regard to case, so a client may send
// either.
QString md5Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

} // namespace

// The code serves as name and password alike. Limits and comment stay unset, so a caller that
// wants a limited voucher sets them on the returned user before addUser.
HotspotSim::User HotspotSim::User::voucher(const QString& code, const QString& profile) {
    User user;
    user.name = code;
    user.password = code;
    user.profile = profile;
    return user;
}

// A user's profile is "default" unless set otherwise, so that profile exists from the start, with
// no rate limit and one shared session. A later addProfile of the same name replaces it.
HotspotSim::HotspotSim(QObject* parent) : QObject(parent) {
    addProfile({QStringLiteral("default"), QString()});
}

// Defined here rather than in the header, because the unique_ptr members need the complete server
// types to delete them and the header only forward-declares those.
HotspotSim::~HotspotSim() = default;

// --- configuration ---

void HotspotSim::addUser(const User& user) {
    // Replacing swaps only the settings: row id and used counters stay, and live sessions still
    // match by name. A user who used 3600 of 3600 seconds can thus log in again once re-added with
    // a limit of 7200. A lowered limit ends live sessions at the next advance or addTraffic, not
    // here.
    if (UserRecord* existing = _findUser(user.name)) {
        existing->user = user;
        return;
    }
    UserRecord record;
    record.user = user;
    record.id = rowId(_nextUserId++);
    _users.append(record);
}

// A profile of the same name is overwritten in place, which keeps its position and so the row id
// that profileRows derives from it.
void HotspotSim::addProfile(const Profile& profile) {
    for (Profile& existing : _profiles) {
        if (existing.name == profile.name) {
            existing = profile;
            return;
        }
    }
    _profiles.append(profile);
}

void HotspotSim::setApiAccount(const QString& user, const QString& password) {
    _apiUser = user;
    _apiPassword = password;
    // Without this flag the empty defaults would match a login with empty name and password; until
    // an account is set, both API checks refuse everyone.
    _apiAccountSet = true;
}

void HotspotSim::setIdentity(const QString& identity) {
    _identity = identity;
}

void HotspotSim::setChapEnabled(bool enabled) {
    _chapEnabled = enabled;
}

void HotspotSim::setChapHiddenFields(bool hidden) {
    _chapHiddenFields = hidden;
}

void HotspotSim::setLegacyApiLogin(bool legacy) {
    _legacyApiLogin = legacy;
}

void HotspotSim::setEmptyReplyStyle(bool emptyStyle) {
    _emptyReplyStyle = emptyStyle;
}

// Kind and place are set together, so a call that leaves out the place moves the fault back to the
// login replies.
void HotspotSim::setApiFault(ApiFault fault, ApiFaultAt at) {
    _apiFault = fault;
    _apiFaultAt = at;
}

std::optional<HotspotSim::User> HotspotSim::user(const QString& name) const {
    if (const UserRecord* record = _findUser(name))
        return record->user;
    return std::nullopt;
}

// --- servers ---

bool HotspotSim::listenHttp(const QHostAddress& address, quint16 port) {
    if (!address.isLoopback()) {
        qCDebug(lcHotspotSim).noquote() << "HotspotSim.listenHttp refused:" << address.toString()
                                        << "is not a loopback address";
        return false;
    }
    // The new server listens before it replaces the old one, so a failed listen leaves the current
    // server, address and port as they were.
    auto web = std::make_unique<HotspotWebServer>(*this);
    if (!web->listen(address, port))
        return false;
    _web = std::move(web);
    _webAddress = address;
    // Read back from the server because port 0 lets the system choose. The stored number outlives
    // the server, which is how setWebRefused and setWebSilent come back on the same port.
    _webPort = _web->port();
    return true;
}

void HotspotSim::setWebRefused(bool refused) {
    // The silent server holds the same port, so it has to go before listenHttp can take it again.
    // This also means that either value passed here ends the silent state.
    _silentWeb.reset();
    if (refused)
        _web.reset();
    else if (!_web && _webPort != 0)
        listenHttp(_webAddress, _webPort);
}

void HotspotSim::setWebSilent(bool silent) {
    // Does nothing before the first successful listenHttp, when there is no port to hold, or when
    // the requested state already applies.
    if (_webPort == 0 || silent == bool(_silentWeb))
        return;
    if (!silent) {
        _silentWeb.reset();
        listenHttp(_webAddress, _webPort);
        return;
    }
    // The page server must release the port before the silent one can listen on it; destroying it
    // also cuts its open connections.
    _web.reset();
    auto server = std::make_unique<QTcpServer>();
    if (!server->listen(_webAddress, _webPort)) {
        qCDebug(lcHotspotSim).noquote()
            << "HotspotSim.setWebSilent error: cannot listen on port" << _webPort;
        return;
    }
    // Taken and kept, never read: each socket lives as long as the silent server.
    QObject::connect(server.get(), &QTcpServer::newConnection, server.get(), [s = server.get()] {
        // One signal may stand for several waiting connections, so the queue is drained. Parenting
        // each socket to the server ties its lifetime to it: resetting _silentWeb closes them all.
        while (QTcpSocket* socket = s->nextPendingConnection())
            socket->setParent(s);
    });
    _silentWeb = std::move(server);
}

// The last port that was listened on, still reported while the web side is refused or silent; 0
// before the first successful listenHttp.
quint16 HotspotSim::httpPort() const {
    return _webPort;
}

bool HotspotSim::listenApi(const QHostAddress& address, quint16 port) {
    if (!address.isLoopback()) {
        qCDebug(lcHotspotSim).noquote()
            << "HotspotSim.listenApi refused:" << address.toString() << "is not a loopback address";
        return false;
    }
    // Same order as in listenHttp: listen first, then replace, then remember the real port for
    // setApiRefused.
    auto api = std::make_unique<RouterosApiServer>(*this);
    if (!api->listen(address, port))
        return false;
    _api = std::move(api);
    _apiAddress = address;
    _apiPort = _api->port();
    return true;
}

// Dropping the server closes the port, while address and port stay stored for listening again.
// Allowing does nothing when a server is already running or none was ever started.
void HotspotSim::setApiRefused(bool refused) {
    if (refused)
        _api.reset();
    else if (!_api && _apiPort != 0)
        listenApi(_apiAddress, _apiPort);
}

quint16 HotspotSim::apiPort() const {
    return _apiPort;
}

int HotspotSim::apiConnectionCount() const {
    return _api ? _api->connectionCount() : 0;
}

// --- clock, traffic and sessions ---

void HotspotSim::advance(std::chrono::seconds step) {
    const qint64 seconds = step.count();
    if (seconds <= 0)
        return;
    _clockSeconds += seconds;
    for (Session& session : _sessions) {
        qint64 counted = seconds;
        const UserRecord* record = _findUser(session.user);
        if (record && record->user.limitUptimeSeconds) {
            // The router stops counting at the limit and ends the session there.
            const qint64 left = *record->user.limitUptimeSeconds - _totalUptime(*record);
            // With a limit of 3600, 3590 used and a step of 60, only 10 seconds count. Sessions of
            // one user draw on the same remainder: the total is computed anew for each, so a
            // second session then gets 0. The lower bound covers a limit that was set below what
            // is already used.
            counted = qBound<qint64>(0, left, seconds);
        }
        session.uptimeSeconds += counted;
        // Idle time takes the whole step, even where uptime was cut short by the limit.
        session.idleSeconds += seconds;
    }
    if (_idleTimeout) {
        // Runs backwards because ending a session removes it from the list and shifts those after
        // it.
        for (int i = int(_sessions.size()) - 1; i >= 0; --i) {
            if (_sessions.at(i).idleSeconds >= _idleTimeout->count())
                _endSessionAt(i, QStringLiteral("idle timeout"));
        }
    }
    _endSessionsAtLimit();
}

// Credits the first session found for the user, even if there are several. Negative amounts count
// as 0, and any call, even with zero bytes, resets the idle time.
bool HotspotSim::addTraffic(const QString& user, qint64 bytesIn, qint64 bytesOut) {
    for (Session& session : _sessions) {
        if (session.user == user) {
            session.bytesIn += qMax<qint64>(bytesIn, 0);
            session.bytesOut += qMax<qint64>(bytesOut, 0);
            session.idleSeconds = 0;
            // This may remove entries from the list being walked, the current one included, so the
            // loop is left right after and the session reference is not used again.
            _endSessionsAtLimit();
            return true;
        }
    }
    return false;
}

bool HotspotSim::hasSession(const QString& user) const {
    return session(user).has_value();
}

std::optional<HotspotSim::Session> HotspotSim::session(const QString& user) const {
    for (const Session& session : _sessions) {
        if (session.user == user)
            return session;
    }
    return std::nullopt;
}

std::optional<HotspotSim::Session> HotspotSim::sessionAt(const QHostAddress& address) const {
    const QHostAddress wanted = _normalized(address);
    for (const Session& session : _sessions) {
        if (session.address == wanted)
            return session;
    }
    return std::nullopt;
}

QList<HotspotSim::Session> HotspotSim::sessions() const {
    return _sessions;
}

// The remainder belongs to the user, not to the session: the time of ended sessions and of the
// user's other live sessions is taken off too. A limit of 3600 with 1000 used before and 600 live
// leaves 2000.
std::optional<qint64> HotspotSim::sessionTimeLeft(const Session& session) const {
    const UserRecord* record = _findUser(session.user);
    if (!record || !record->user.limitUptimeSeconds)
        return std::nullopt;
    return qMax<qint64>(0, *record->user.limitUptimeSeconds - _totalUptime(*record));
}

bool HotspotSim::openSession(const QString& user, const QHostAddress& address,
                             const QString& loginBy) {
    // Both refusals come before anything changes, so a failed call leaves a session already at the
    // address alone. The profile's shared-session count is not checked here but in webLogin, so
    // direct calls can go beyond it.
    const UserRecord* record = _findUser(user);
    if (!record) {
        qCDebug(lcHotspotSim).noquote() << "HotspotSim.openSession refused: unknown user" << user;
        return false;
    }
    const QString limit = _limitReached(*record);
    if (!limit.isEmpty()) {
        qCDebug(lcHotspotSim).noquote() << "HotspotSim.openSession refused:" << limit;
        return false;
    }
    const QHostAddress where = _normalized(address);
    // Keeps at most one session per address, whoever owned the earlier one. If it was the same
    // user's, its counters move to the user record and the total stays the same, so the limit
    // check above still holds.
    endSessionAt(where);
    Session session;
    // The counter only goes up, so an ended session's id is not given to a later one.
    session.id = rowId(_nextSessionId++);
    session.user = user;
    session.address = where;
    session.macAddress = macAddressFor(where);
    session.loginBy = loginBy;
    _sessions.append(session);
    emit sessionStarted(user);
    return true;
}

void HotspotSim::endSession(const QString& user) {
    // Ends all sessions of the user, walking backwards since each removal shifts the later
    // indexes.
    for (int i = int(_sessions.size()) - 1; i >= 0; --i) {
        if (_sessions.at(i).user == user)
            _endSessionAt(i, QStringLiteral("logged out"));
    }
}

void HotspotSim::endSessionAt(const QHostAddress& address) {
    const QHostAddress wanted = _normalized(address);
    for (int i = int(_sessions.size()) - 1; i >= 0; --i) {
        if (_sessions.at(i).address == wanted)
            _endSessionAt(i, QStringLiteral("logged out"));
    }
}

// Ids are unique, so the first match is the only one and a forward walk is enough: it returns
// before the shifted indexes matter.
bool HotspotSim::removeSession(const QString& id) {
    for (int i = 0; i < int(_sessions.size()); ++i) {
        if (_sessions.at(i).id == id) {
            _endSessionAt(i, QStringLiteral("admin reset"));
            return true;
        }
    }
    qCDebug(lcHotspotSim).noquote() << "HotspotSim.removeSession: no session" << id;
    return false;
}

// --- the web login ---

HotspotSim::Challenge HotspotSim::issueChallenge(const QHostAddress& address) {
    Challenge challenge;
    auto* random = QRandomGenerator::system();
    challenge.id = quint8(random->bounded(256));
    challenge.bytes.resize(16);
    for (char& byte : challenge.bytes)
        byte = char(random->bounded(256));
    const QHostAddress where = _normalized(address);
    for (auto& entry : _challenges) {
        if (entry.first == where) {
            entry.second = challenge;
            return challenge;
        }
    }
    _challenges.append({where, challenge});
    return challenge;
}

std::optional<HotspotSim::Challenge> HotspotSim::lastChallenge(const QHostAddress& address) const {
    const QHostAddress where = _normalized(address);
    for (const auto& entry : _challenges) {
        if (entry.first == where)
            return entry.second;
    }
    return std::nullopt;
}

// Returns the text to show the client, empty on success. An unknown user, a missing challenge and
// a wrong password give the same text; only the log tells them apart. Limits are looked at after
// the password, so their messages appear only to someone who knew it.
QString HotspotSim::webLogin(const QHostAddress& address, const QString& username,
                             const QString& password) {
    const QString invalid = QStringLiteral("invalid username or password");
    const UserRecord* record = _findUser(username);
    if (!record) {
        qCDebug(lcHotspotSim).noquote() << "HotspotSim.webLogin refused: unknown user" << username;
        return invalid;
    }
    QString loginBy;
    if (_chapEnabled) {
        const std::optional<Challenge> challenge = lastChallenge(address);
        if (!challenge) {
            qCDebug(lcHotspotSim).noquote()
                << "HotspotSim.webLogin refused: no challenge was issued to" << address.toString();
            return invalid;
        }
        // CHAP hashes the identifier byte, the password in UTF-8 and the challenge bytes, in that
        // order. For the password "abc" that is 1 + 3 + 16 = 20 bytes. In this mode the password
        // argument carries the resulting hex digest, not the password itself.
        const QByteArray hashed =
            QByteArray(1, char(challenge->id)) + record->user.password.toUtf8() + challenge->bytes;
        if (password.compare(md5Hex(hashed), Qt::CaseInsensitive) != 0) {
            qCDebug(lcHotspotSim).noquote()
                << "HotspotSim.webLogin refused: wrong CHAP response for" << username;
            return invalid;
        }
        loginBy = QStringLiteral("http-chap");
    } else {
        if (password != record->user.password) {
            qCDebug(lcHotspotSim).noquote()
                << "HotspotSim.webLogin refused: wrong password for" << username;
            return invalid;
        }
        loginBy = QStringLiteral("http-pap");
    }
    // The user's own limits come before the shared-session count, so a user who hits both sees the
    // uptime or traffic text.
    QString limit = _limitReached(*record);
    if (limit.isEmpty())
        limit = _sessionLimitReached(*record, address);
    if (!limit.isEmpty()) {
        qCDebug(lcHotspotSim).noquote() << "HotspotSim.webLogin refused:" << limit;
        return limit;
    }
    // The user exists and is below the limits at this point, the two things openSession would
    // refuse, so its result is not looked at.
    openSession(username, address, loginBy);
    return QString();
}

// Only the last form is kept. The value of the field named "password" is masked before storing, be
// it a plain password or a CHAP hash.
void HotspotSim::recordLoginForm(const QList<QPair<QString, QString>>& fields) {
    _lastLoginForm.clear();
    for (const auto& field : fields) {
        const bool secret = field.first == QLatin1String("password");
        _lastLoginForm.append({field.first, secret ? QStringLiteral("<masked>") : field.second});
    }
}

// --- the API side ---

bool HotspotSim::checkApiPassword(const QString& user, const QString& password) const {
    return _apiAccountSet && user == _apiUser && password == _apiPassword;
}

// Checks the older challenge login: the response is "00" followed by the MD5 of a zero byte, the
// password and the challenge, 34 characters in all. The leading "00" is the hex form of that zero
// byte.
bool HotspotSim::checkApiResponse(const QString& user, const QByteArray& challenge,
                                  const QString& response) const {
    if (!_apiAccountSet || user != _apiUser || !response.startsWith(QLatin1String("00")))
        return false;
    const QByteArray hashed = QByteArray(1, '\0') + _apiPassword.toUtf8() + challenge;
    return response.mid(2).compare(md5Hex(hashed), Qt::CaseInsensitive) == 0;
}

// One row per live session in the order they were opened. The time left is added only for users
// with an uptime limit, so readers must not count on its presence.
QList<HotspotSim::ApiRow> HotspotSim::activeRows() const {
    QList<ApiRow> rows;
    for (const Session& session : _sessions) {
        ApiRow row{{QStringLiteral(".id"), session.id},
                   {QStringLiteral("server"), QStringLiteral("hotspot1")},
                   {QStringLiteral("user"), session.user},
                   {QStringLiteral("address"), session.address.toString()},
                   {QStringLiteral("mac-address"), session.macAddress},
                   {QStringLiteral("login-by"), session.loginBy},
                   {QStringLiteral("uptime"), RouterosFormat::duration(session.uptimeSeconds)},
                   {QStringLiteral("idle-time"), RouterosFormat::duration(session.idleSeconds)}};
        if (const std::optional<qint64> left = sessionTimeLeft(session))
            row.append({QStringLiteral("session-time-left"), RouterosFormat::duration(*left)});
        row.append({QStringLiteral("bytes-in"), QString::number(session.bytesIn)});
        row.append({QStringLiteral("bytes-out"), QString::number(session.bytesOut)});
        rows.append(row);
    }
    return rows;
}

QList<HotspotSim::ApiRow> HotspotSim::userRows() const {
    QList<ApiRow> rows;
    for (const UserRecord& record : _users) {
        const User& user = record.user;
        // The password is a property of the router's table too, but nothing here needs
        // it, so it is never handed out.
        ApiRow row{{QStringLiteral(".id"), record.id},
                   {QStringLiteral("server"), QStringLiteral("all")},
                   {QStringLiteral("name"), user.name},
                   {QStringLiteral("profile"), user.profile}};
        if (user.limitUptimeSeconds)
            row.append({QStringLiteral("limit-uptime"),
                        RouterosFormat::duration(*user.limitUptimeSeconds)});
        if (user.limitBytesTotal)
            row.append(
                {QStringLiteral("limit-bytes-total"), QString::number(*user.limitBytesTotal)});
        // Counters shown are the user's whole use: ended sessions from the record plus the live
        // ones. With 500 bytes stored and 200 in a live session the row says 700.
        qint64 bytesIn = record.usedBytesIn;
        qint64 bytesOut = record.usedBytesOut;
        for (const Session& session : _sessions) {
            if (session.user == user.name) {
                bytesIn += session.bytesIn;
                bytesOut += session.bytesOut;
            }
        }
        row.append({QStringLiteral("uptime"), RouterosFormat::duration(_totalUptime(record))});
        row.append({QStringLiteral("bytes-in"), QString::number(bytesIn)});
        row.append({QStringLiteral("bytes-out"), QString::number(bytesOut)});
        if (!user.comment.isEmpty())
            row.append({QStringLiteral("comment"), user.comment});
        row.append({QStringLiteral("disabled"), QStringLiteral("false")});
        rows.append(row);
    }
    return rows;
}

QList<HotspotSim::ApiRow> HotspotSim::profileRows() const {
    QList<ApiRow> rows;
    int number = 0;
    for (const Profile& profile : _profiles) {
        // The id is the position in the list, counted from 1, because profiles carry none of their
        // own; it stays stable since profiles are only appended or replaced in place.
        ApiRow row{{QStringLiteral(".id"), rowId(++number)},
                   {QStringLiteral("name"), profile.name}};
        if (!profile.rateLimit.isEmpty())
            row.append({QStringLiteral("rate-limit"), profile.rateLimit});
        row.append({QStringLiteral("shared-users"), QString::number(profile.sharedUsers)});
        rows.append(row);
    }
    return rows;
}

QList<HotspotSim::ApiRow> HotspotSim::identityRows() const {
    return {ApiRow{{QStringLiteral("name"), _identity}}};
}

// Masking comes before both storing and emitting, so neither the kept list nor a listener gets the
// plain value. Only words that begin with these two prefixes are changed; the rest of the sentence
// stays in order.
void HotspotSim::recordApiSentence(const QStringList& words) {
    QStringList masked;
    for (const QString& word : words) {
        if (word.startsWith(QLatin1String("=password=")))
            masked.append(QStringLiteral("=password=<masked>"));
        else if (word.startsWith(QLatin1String("=response=")))
            masked.append(QStringLiteral("=response=<masked>"));
        else
            masked.append(word);
    }
    _apiSentences.append(masked);
    emit apiSentenceReceived(masked);
    // A long demo run must not grow without end.
    if (_apiSentences.size() > 1000)
        _apiSentences.removeFirst();
}

QString HotspotSim::macAddressFor(const QHostAddress& address) {
    bool isV4 = false;
    quint32 value = address.toIPv4Address(&isV4);
    if (!isV4)
        value = quint32(qHash(address.toString()));
    return QStringLiteral("02:00:%1:%2:%3:%4")
        .arg((value >> 24) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((value >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((value >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(value & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// --- private ---

HotspotSim::UserRecord* HotspotSim::_findUser(const QString& name) {
    for (UserRecord& record : _users) {
        if (record.user.name == name)
            return &record;
    }
    return nullptr;
}

// Reuses the search above; the cast is undone by the const return type, and the search itself
// changes no record.
const HotspotSim::UserRecord* HotspotSim::_findUser(const QString& name) const {
    return const_cast<HotspotSim*>(this)->_findUser(name);
}

// Ended sessions come from the record, live ones are summed on each call, so the value is current
// without any bookkeeping while sessions run.
qint64 HotspotSim::_totalUptime(const UserRecord& user) const {
    qint64 total = user.usedUptime;
    for (const Session& session : _sessions) {
        if (session.user == user.user.name)
            total += session.uptimeSeconds;
    }
    return total;
}

qint64 HotspotSim::_totalBytes(const UserRecord& user) const {
    qint64 total = user.usedBytesIn + user.usedBytesOut;
    for (const Session& session : _sessions) {
        if (session.user == user.user.name)
            total += session.bytesIn + session.bytesOut;
    }
    return total;
}

// Reaching a limit exactly counts as reached: advance stops uptime right at the limit, and a
// "greater than" here would never end such a session. Uptime is tested before traffic. The text
// serves both as login error and as the reason in sessionEnded.
QString HotspotSim::_limitReached(const UserRecord& user) const {
    if (user.user.limitUptimeSeconds && _totalUptime(user) >= *user.user.limitUptimeSeconds)
        return QStringLiteral("user %1 has reached uptime limit").arg(user.user.name);
    if (user.user.limitBytesTotal && _totalBytes(user) >= *user.user.limitBytesTotal)
        return QStringLiteral("user %1 has reached traffic limit").arg(user.user.name);
    return QString();
}

QString HotspotSim::_sessionLimitReached(const UserRecord& user,
                                         const QHostAddress& address) const {
    // Stays 1 when the user's profile name is not in the list.
    int shared = 1;
    for (const Profile& profile : _profiles) {
        if (profile.name == user.user.profile)
            shared = profile.sharedUsers;
    }
    // A session at the same address is the one a new login replaces, not another one.
    const QHostAddress where = _normalized(address);
    int elsewhere = 0;
    for (const Session& session : _sessions)
        elsewhere += session.user == user.user.name && session.address != where;
    // With one shared session and one open at another address, 1 < 1 fails and the login is
    // refused; if that session is at the same address, the count is 0 and it passes.
    if (elsewhere < shared)
        return QString();
    return QStringLiteral("no more sessions are allowed for user %1").arg(user.user.name);
}

void HotspotSim::_endSessionAt(int index, const QString& reason) {
    // Taken out as a copy first and credited to the user next, so its counters are never in both
    // places. The signal comes last, when listeners already see the session gone and the totals
    // settled.
    const Session session = _sessions.takeAt(index);
    if (UserRecord* record = _findUser(session.user)) {
        record->usedUptime += session.uptimeSeconds;
        record->usedBytesIn += session.bytesIn;
        record->usedBytesOut += session.bytesOut;
    }
    emit sessionEnded(session.user, reason);
}

void HotspotSim::_endSessionsAtLimit() {
    // Backwards for the removals. Ending one session does not change the user's total, so the
    // user's other sessions are found at the limit as well and end in the same pass.
    for (int i = int(_sessions.size()) - 1; i >= 0; --i) {
        const UserRecord* record = _findUser(_sessions.at(i).user);
        if (!record)
            continue;
        const QString limit = _limitReached(*record);
        if (!limit.isEmpty())
            _endSessionAt(i, limit);
    }
}

QHostAddress HotspotSim::_normalized(const QHostAddress& address) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}
