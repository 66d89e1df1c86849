/*
 * Serves the hotspot's pages by turning each HTTP request into calls on the simulator and its
 * answers into HTML or redirects. The constructor sets up the routes and listen() then opens the
 * port. A visitor is known by the remote address alone, with no cookie: login, status and logout
 * all look the session up by it. Both ways of sending a login, a form post or a GET with a
 * username, meet in _login, which redirects on success and shows the login page again on failure.
 * Sessions, challenges and settings live in the simulator, not here.
 */
#include "hotspot_web_server.h"

#include "hotspot_pages.h"
#include "hotspot_sim.h"
#include "sim_log.h"

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QTcpServer>
#include <QUrlQuery>

namespace {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponder::StatusCode;

// Every page goes out as UTF-8, so the bodies handed in must be encoded that way.
QHttpServerResponse html(const QByteArray& body) {
    return QHttpServerResponse(QByteArrayLiteral("text/html; charset=utf-8"), body);
}

// Answers 302 Found, after which browsers fetch the target with a GET, also when the request was a
// form post.
QHttpServerResponse redirect(const QString& location) {
    QHttpServerResponse response(Status::Found);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // From Qt 6.8 on the headers are set as one QHttpHeaders object; earlier releases take them by
    // name and value.
    QHttpHeaders headers;
    headers.append(QHttpHeaders::WellKnownHeader::Location, location.toUtf8());
    response.setHeaders(std::move(headers));
#else
    response.setHeader(QByteArrayLiteral("Location"), location.toUtf8());
#endif
    return response;
}

// The first match wins when a name is repeated. A missing field gives a null string, which
// isEmpty() does not tell from a field sent empty.
QString field(const QList<QPair<QString, QString>>& fields, const QString& name) {
    for (const auto& pair : fields) {
        if (pair.first == name)
            return pair.second;
    }
    return QString();
}

// application/x-www-form-urlencoded: "+" stands for a space, "%XX" for a byte.
QList<QPair<QString, QString>> formFields(const QByteArray& body) {
    QByteArray text = body;
    // The plus signs must go before the percent decoding: "a%2Bb+c" becomes "a%2Bb c" and then
    // "a+b c". In the other order the encoded plus would turn into a space too.
    text.replace('+', ' ');
    QList<QPair<QString, QString>> fields;
    // Splitting comes before decoding as well, so an encoded "&" or "=" inside a value does not
    // cut it.
    for (const QByteArray& part : text.split('&')) {
        if (part.isEmpty())
            continue;
        // Only the first "=" separates: "x=1=2" gives the name x with the value "1=2". A part
        // without one is a name with an empty value.
        const qsizetype equals = part.indexOf('=');
        const QByteArray name = equals < 0 ? part : part.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : part.mid(equals + 1);
        fields.append({QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
                       QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
    }
    return fields;
}

// Where a successful login sends the browser: the posted dst when it stays on this
// machine (a path, or a loopback URL), else the status page. The field comes from
// outside, and a client that follows the redirect must never be led off loopback.
QString safeTarget(const QString& dst) {
    const QUrl target(dst);
    if (!target.isValid() || dst.isEmpty())
        return QStringLiteral("/status");
    if (target.isRelative() && dst.startsWith(QLatin1Char('/')) &&
        !dst.startsWith(QLatin1String("//")))
        return dst;
    const bool web =
        target.scheme() == QLatin1String("http") || target.scheme() == QLatin1String("https");
    const bool local =
        target.host() == QLatin1String("localhost") || QHostAddress(target.host()).isLoopback();
    return web && local ? dst : QStringLiteral("/status");
}

} // namespace

// The handlers capture this and use the simulator by reference, so this object must stay where it
// was built and the simulator must outlive it.
HotspotWebServer::HotspotWebServer(HotspotSim& sim) : _sim(sim) {
    _server.route(QStringLiteral("/login"), Method::Get,
                  [this](const QHttpServerRequest& request) { return _loginPage(request); });
    _server.route(QStringLiteral("/login"), Method::Post,
                  [this](const QHttpServerRequest& request) { return _loginPost(request); });
    _server.route(QStringLiteral("/status"), Method::Get,
                  [this](const QHttpServerRequest& request) { return _status(request); });
    _server.route(QStringLiteral("/logout"), Method::Get | Method::Post,
                  [this](const QHttpServerRequest& request) { return _logout(request); });
    _server.route(QStringLiteral("/md5.js"), Method::Get, [] {
        return QHttpServerResponse(QByteArrayLiteral("application/javascript"),
                                   HotspotPages::md5Script());
    });
    // Not the router's: the demo's way to end a session from outside, as an administrator
    // would (POST, the user's name in `user`; without it every session ends).
    _server.route(QStringLiteral("/sim/end-session"), Method::Post,
                  [this](const QHttpServerRequest& request) { return _endSession(request); });
    _server.route(QStringLiteral("/"), Method::Get,
                  [this](const QHttpServerRequest& request) { return _root(request); });
}

bool HotspotWebServer::listen(const QHostAddress& address, quint16 port) {
    // A server of our own, bound to the HTTP server: the one way both Qt 6.4 and later offer.
    auto* tcp = new QTcpServer(&_server);
    // The socket has to be listening before it is bound to the HTTP server. On failure it is
    // deleted at once, and would otherwise stay a child of _server.
    if (!tcp->listen(address, port)) {
        delete tcp;
        qCDebug(lcHotspotSim).noquote() << "HotspotWebServer.listen error: cannot listen on"
                                        << address.toString() << "port" << port;
        return false;
    }
    _server.bind(tcp);
    // Read back from the socket because port 0 lets the system choose; port() then reports the
    // real number.
    _port = tcp->serverPort();
    return true;
}

QHttpServerResponse HotspotWebServer::_loginPage(const QHttpServerRequest& request) {
    // The router also takes the login as a GET with the fields in the query.
    const QUrlQuery query(request.url());
    // The presence of the username decides, even with an empty value: the request is then a login
    // attempt and not a call for the page.
    if (query.hasQueryItem(QStringLiteral("username"))) {
        QList<QPair<QString, QString>> fields;
        for (const auto& item : query.queryItems(QUrl::FullyDecoded))
            fields.append({item.first, item.second});
        return _login(request, fields);
    }
    // Passes dst on to the page, so that the target asked for can come back with the posted form.
    return _page(request, query.queryItemValue(QStringLiteral("dst"), QUrl::FullyDecoded),
                 QString(), QString());
}

QHttpServerResponse HotspotWebServer::_loginPost(const QHttpServerRequest& request) {
    return _login(request, formFields(request.body()));
}

QHttpServerResponse HotspotWebServer::_login(const QHttpServerRequest& request,
                                             const QList<QPair<QString, QString>>& fields) {
    // Recorded before the check, so refused attempts are kept as well as successful ones.
    _sim.recordLoginForm(fields);
    const QString username = field(fields, QStringLiteral("username"));
    const QString dst = field(fields, QStringLiteral("dst"));
    const QString error =
        _sim.webLogin(request.remoteAddress(), username, field(fields, QStringLiteral("password")));
    // webLogin answers with an empty string on success and with the text to show otherwise. The
    // page then keeps the username and dst, so the visitor only has to enter the password again.
    if (!error.isEmpty())
        return _page(request, dst, username, error);
    return redirect(safeTarget(dst));
}

QHttpServerResponse HotspotWebServer::_page(const QHttpServerRequest& request, const QString& dst,
                                            const QString& username, const QString& error) {
    HotspotPages::LoginPage page;
    // Each page shown asks for a challenge for this address, including the page after a failed
    // login. With CHAP off, page.chap keeps its default.
    if (_sim.chapEnabled())
        page.chap = _sim.issueChallenge(request.remoteAddress());
    page.chapHiddenFields = _sim.chapHiddenFields();
    page.dst = dst;
    page.username = username;
    page.error = error;
    return html(HotspotPages::login(page));
}

QHttpServerResponse HotspotWebServer::_status(const QHttpServerRequest& request) {
    const std::optional<HotspotSim::Session> session = _sim.sessionAt(request.remoteAddress());
    // No session at this address means nobody is logged in, so the visitor is sent to the login
    // page.
    if (!session)
        return redirect(QStringLiteral("/login"));
    HotspotPages::StatusPage page;
    page.user = session->user;
    page.address = session->address.toString();
    page.bytesIn = session->bytesIn;
    page.bytesOut = session->bytesOut;
    page.uptimeSeconds = session->uptimeSeconds;
    page.timeLeftSeconds = _sim.sessionTimeLeft(*session);
    return html(HotspotPages::status(page));
}

QHttpServerResponse HotspotWebServer::_logout(const QHttpServerRequest& request) {
    // Checked first, so that a visitor without a session gets the login page and not the
    // logged-out one.
    if (!_sim.sessionAt(request.remoteAddress()))
        return redirect(QStringLiteral("/login"));
    _sim.endSessionAt(request.remoteAddress());
    return html(HotspotPages::loggedOut());
}

QHttpServerResponse HotspotWebServer::_endSession(const QHttpServerRequest& request) {
    // The name is read from the query string, not from the body of the POST.
    const QString user = QUrlQuery(request.url()).queryItemValue(QStringLiteral("user"));
    int ended = 0;
    for (const HotspotSim::Session& session : _sim.sessions()) {
        // Adds up what removeSession returns, so the count covers the sessions it reports as
        // removed. A count of 0 is answered with 404, which lets a script see that nobody matched.
        if (user.isEmpty() || session.user == user)
            ended += _sim.removeSession(session.id);
    }
    return QHttpServerResponse(
        QByteArrayLiteral("text/plain"), QByteArray::number(ended) + " ended\n",
        ended ? QHttpServerResponse::StatusCode::Ok : QHttpServerResponse::StatusCode::NotFound);
}

QHttpServerResponse HotspotWebServer::_root(const QHttpServerRequest& request) {
    return redirect(_sim.sessionAt(request.remoteAddress()) ? QStringLiteral("/status")
                                                            : QStringLiteral("/login"));
}
