#include "data/sources/hotspot_login.h"

#include "core/utils/log.h"
#include "core/utils/signal_wait.h"
#include "data/sources/hotspot_http.h"
#include "data/sources/hotspot_pattern.h"
#include "data/sources/hotspot_status_parser.h"

#include <QCryptographicHash>

namespace {

const QString kSendinAction = QStringLiteral(R"re(name="sendin"[^>]*action="([^"]+)")re");
const QString kFormAction = QStringLiteral(R"re(<form[^>]*action="([^"]+)")re");
const QString kDst = QStringLiteral(R"re(name="dst"\s+value="([^"]*)")re");
const QString kChapId = QStringLiteral(R"re(name="chap-id"\s+value="([^"]*)")re");
const QString kChapChallenge = QStringLiteral(R"re(name="chap-challenge"\s+value="([^"]*)")re");
// The standard page's script: hexMD5('<id>' + document.login.password.value + '<challenge>').
const QString kChapCall = QStringLiteral(
    R"re(hexMD5\(\s*'((?:\\.|[^'\\])*)'\s*\+\s*[A-Za-z_$][\w$.]*\.password\.value\s*\+\s*'((?:\\.|[^'\\])*)'\s*\))re");

// Catalog keys: the controller shows each in the user's language.
const QString kLoginFailed = QStringLiteral("login_failed");
const QString kLoginRefused = QStringLiteral("login_refused");
const QString kLoginOffGateway = QStringLiteral("login_off_gateway");
// "login_refused_reason" carries the router's own text as %1.
const QString kLoginRefusedReason = QStringLiteral("login_refused_reason");
const QString kLogoutFailed = QStringLiteral("logout_failed");
const QString kLogoutRefused = QStringLiteral("logout_refused");
const QString kLoggedOut = QStringLiteral("logged_out");
const QString kLogoutUnverified = QStringLiteral("logout_unverified");

HotspotLoginResult failure(const QString& message) {
    return HotspotLoginResult{false, std::nullopt, message};
}

HotspotLoginResult refused(const std::optional<HotspotLoginRefusal>& refusal) {
    using Reason = HotspotLoginRefusal::Reason;
    if (!refusal)
        return failure(kLoginRefused);
    QString key = kLoginRefusedReason;
    switch (refusal->reason) {
    case Reason::InvalidCredentials:
        key = QStringLiteral("login_invalid");
        break;
    case Reason::UptimeLimit:
        key = QStringLiteral("login_uptime_limit");
        break;
    case Reason::TrafficLimit:
        key = QStringLiteral("login_traffic_limit");
        break;
    case Reason::SessionLimit:
        key = QStringLiteral("login_session_limit");
        break;
    case Reason::Other:
        break;
    }
    return HotspotLoginResult{false, std::nullopt, key, refusal};
}

QByteArray formField(const char* name, const QString& value) {
    return QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
}

bool isOctalDigit(char32_t c) {
    return c >= U'0' && c <= U'7';
}

} // namespace

HotspotLogin::HotspotLogin(QNetworkAccessManager* http, HotspotStatusParser* status)
    : _http(http), _status(status) {}

HotspotLogin::_Run HotspotLogin::_run() {
    return {_http, _status, requestTimeout, verifyPause, verifyAttempts, maxBodyBytes, &_lifetime};
}

QCoro::Task<HotspotLoginResult> HotspotLogin::login(QString gateway, QString username,
                                                    QString password) {
    _Run run = _run(); // named: GCC 12 copies a temporary argument of a coroutine without its move
    return _login(std::move(run), std::move(gateway), std::move(username), std::move(password));
}

QCoro::Task<HotspotLoginResult> HotspotLogin::logout(QString gateway) {
    _Run run = _run();
    return _logout(std::move(run), std::move(gateway));
}

QCoro::Task<HotspotLoginResult> HotspotLogin::_login(_Run run, QString gateway, QString username,
                                                     QString password) {
    const HotspotHttpResponse page = co_await HotspotHttp::get(
        run.http, _base(gateway, QStringLiteral("/login")), HotspotHttp::Redirects::Follow,
        run.requestTimeout, run.maxBodyBytes);
    if (page.error || run.serviceGone()) {
        qCWarning(lcPortal).noquote()
            << "HotspotLogin.login error: " + page.error.value_or(QStringLiteral("service gone"));
        co_return failure(kLoginFailed);
    }
    // The code goes to the zone's gateway and nowhere else: not to where its login page
    // redirects, nor to a form that posts to another host.
    if (page.leftOrigin) {
        qCWarning(lcPortal).noquote()
            << "HotspotLogin.login refused: /login redirects off the gateway to " +
                   QUrl::fromEncoded(page.location)
                       .toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
        co_return failure(kLoginOffGateway);
    }
    const LoginForm form = _parseLoginPage(page.text(), gateway);
    // (A malformed action fails as a request below.)
    if (form.action.isValid() &&
        !HotspotHttp::sameOrigin(form.action, QUrl(_base(gateway, QStringLiteral("/"))))) {
        qCWarning(lcPortal).noquote()
            << "HotspotLogin.login refused: the form posts off the gateway to " +
                   form.action.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
        co_return failure(kLoginOffGateway);
    }

    const QString sentPassword = form.chapId && form.chapChallenge
                                     ? _chapPassword(*form.chapId, password, *form.chapChallenge)
                                     : password;
    const QByteArray body = formField("username", username) + '&' +
                            formField("password", sentPassword) + '&' + formField("dst", form.dst) +
                            '&' + formField("popup", QStringLiteral("true"));
    const HotspotHttpResponse post = co_await HotspotHttp::postForm(
        run.http, form.action, body, run.requestTimeout, run.maxBodyBytes);
    if (post.error) {
        qCWarning(lcPortal).noquote() << "HotspotLogin.login error: " + *post.error;
        co_return failure(kLoginFailed);
    }

    // A refused post is answered with the login page, which says why.
    const std::optional<HotspotLoginRefusal> refusal =
        HotspotLoginError::read(post.text(), page.text());

    // The router may take a moment to open the session after the post.
    for (int attempt = 0; attempt < run.verifyAttempts && !run.serviceGone(); ++attempt) {
        SignalWait pause(run.verifyPause);
        pause.wakeOn(run.lifetime.data(), &QObject::destroyed);
        co_await pause;
        if (run.serviceGone())
            break;
        const HotspotStatus status = co_await run.status->fetch(gateway);
        if (status.connected) {
            co_return HotspotLoginResult{true, status.user.value_or(username),
                                         QStringLiteral("OK — ") + username};
        }
    }
    if (run.serviceGone()) {
        qCWarning(lcPortal).noquote() << "HotspotLogin.login error: service gone before the check";
        co_return failure(kLoginFailed);
    }
    // The router's text may name the user: only the kind of refusal goes to the log.
    qCWarning(lcPortal).noquote() << QStringLiteral(
                                         "HotspotLogin: réponse POST %1, session absente "
                                         "sur /status après %2 tentatives%3")
                                         .arg(post.statusCode)
                                         .arg(run.verifyAttempts)
                                         .arg(refusal ? QStringLiteral(", motif ") +
                                                            HotspotLoginError::reasonName(
                                                                refusal->reason)
                                                      : QString());
    co_return refused(refusal);
}

QCoro::Task<HotspotLoginResult> HotspotLogin::_logout(_Run run, QString gateway) {
    const HotspotHttpResponse answer = co_await HotspotHttp::get(
        run.http, _base(gateway, QStringLiteral("/logout")), HotspotHttp::Redirects::Follow,
        run.requestTimeout, run.maxBodyBytes);
    if (answer.error) {
        qCWarning(lcPortal).noquote() << "HotspotLogin.logout error: " + *answer.error;
        co_return failure(kLogoutFailed);
    }
    // A redirect off the gateway was not followed: the gateway has had the request, and the
    // status page tells whether the session ended.
    if (answer.leftOrigin)
        qCDebug(lcPortal).noquote() << "HotspotLogin.logout: redirect off the gateway not followed";
    if (run.serviceGone()) {
        qCWarning(lcPortal).noquote() << "HotspotLogin.logout error: service gone, not verified";
        co_return failure(kLogoutUnverified);
    }
    const HotspotStatus status = co_await run.status->fetch(gateway);
    if (status.connected) {
        qCWarning(lcPortal).noquote() << "HotspotLogin.logout error: the session is still open";
        co_return failure(kLogoutRefused);
    }
    // Without an answer from the status page nobody can tell the session ended.
    if (!status.reached) {
        qCWarning(lcPortal).noquote()
            << "HotspotLogin.logout error: status page unreachable after /logout, not verified";
        co_return failure(kLogoutUnverified);
    }
    co_return HotspotLoginResult{true, std::nullopt, kLoggedOut};
}

HotspotLogin::LoginForm HotspotLogin::_parseLoginPage(const QString& page, const QString& gateway) {
    LoginForm form;
    std::optional<QString> action = _attr(page, kSendinAction);
    if (!action)
        action = _attr(page, kFormAction);
    form.action =
        QUrl(_absolute(action.value_or(QStringLiteral("/login")), gateway), QUrl::StrictMode);
    form.dst =
        _attr(page, kDst).value_or(QStringLiteral("http://") + gateway + QStringLiteral("/status"));

    static const QRegularExpression chapCall = hotspotPattern(kChapCall, false);
    if (const auto m = chapCall.match(page); m.hasMatch()) {
        form.chapId = _decodeOctalEscapes(m.captured(1));
        form.chapChallenge = _decodeOctalEscapes(m.captured(2));
        return form;
    }
    const auto id = _attr(page, kChapId);
    const auto challenge = _attr(page, kChapChallenge);
    if (id && challenge) {
        form.chapId = _decodeOctalEscapes(*id);
        form.chapChallenge = _decodeOctalEscapes(*challenge);
    }
    return form;
}

QByteArray HotspotLogin::_decodeOctalEscapes(const QString& text) {
    const QList<uint> codes = text.toUcs4();
    QByteArray bytes;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const char32_t c = codes[i];
        if (c == U'\\' && i + 1 < codes.size()) {
            qsizetype j = i + 1;
            int value = 0;
            while (j < codes.size() && j < i + 4 && isOctalDigit(codes[j]))
                value = value * 8 + int(codes[j++] - U'0');
            if (j > i + 1) {
                bytes.append(char(value % 256));
                i = j - 1;
            } else {
                bytes.append(char(codes[i + 1] & 0xFF));
                i += 1;
            }
            continue;
        }
        bytes.append(QString::fromUcs4(&c, 1).toUtf8());
    }
    return bytes;
}

QString HotspotLogin::_chapPassword(const QByteArray& id, const QString& password,
                                    const QByteArray& challenge) {
    QCryptographicHash md5(QCryptographicHash::Md5);
    md5.addData(id);
    md5.addData(password.toUtf8());
    md5.addData(challenge);
    return QString::fromLatin1(md5.result().toHex());
}

QString HotspotLogin::_absolute(const QString& urlOrPath, const QString& gateway) {
    // A path, with or without its leading slash, is taken from the gateway's root.
    const QUrl reference(urlOrPath, QUrl::StrictMode);
    if (!reference.isValid())
        return urlOrPath; // the caller's strict parse refuses it
    return QUrl(_base(gateway, QStringLiteral("/"))).resolved(reference).toString();
}

QString HotspotLogin::_base(const QString& gateway, const QString& path) {
    return QStringLiteral("http://") + gateway + path;
}

std::optional<QString> HotspotLogin::_attr(const QString& page, const QString& pattern) {
    const QRegularExpression re = hotspotPattern(pattern, true);
    const auto m = re.match(page);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1);
}
