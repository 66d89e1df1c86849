#include "data/sources/hotspot_login.h"
#include "data/sources/hotspot_status_parser.h"

#include "log_capture.h"
#include "login_pages.h"
#include "page_server.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace std::chrono_literals;
using Fields = QList<QPair<QString, QString>>;

namespace {
const QString kUser = QStringLiteral("Q7K 9&z");
const QString kPassword = QStringLiteral("pâss-s3cret");

const QString kLoginFailed = QStringLiteral("login_failed");
const QString kLoginRefused = QStringLiteral("login_refused");

const QByteArray kSessionPage = R"(<td id="upt1">5s</td><td id="stl">59m55s</td>)";

PageServer::Request onlyPost(const PageServer& server) {
    PageServer::Request found;
    int posts = 0;
    for (const auto& request : server.requests()) {
        if (request.method == "POST") {
            found = request;
            ++posts;
        }
    }
    if (posts != 1)
        qWarning() << "expected one POST, saw" << posts;
    return found;
}
} // namespace

class HotspotLoginTest : public QObject {
    Q_OBJECT

private slots:
    void postsTheLoginForm_data();
    void postsTheLoginForm();
    void loginPageRedirectIsFollowed();
    void codeGoesOnlyToTheGateway_data();
    void codeGoesOnlyToTheGateway();
    void logoutRedirectOffTheGatewayNotFollowed();
    void sessionSeenAtTheThirdCheck();
    void noSessionAfterThreeChecks();
    void refusalInTheRoutersOwnWords();
    void serviceGoneDuringTheCheck();
    void requestFailures_data();
    void requestFailures();
    void logout_data();
    void logout();
    void decodeOctalEscapes_data();
    void decodeOctalEscapes();
    void chapPasswordIsMd5OfIdPasswordChallenge();

private:
    QNetworkAccessManager _http;
};

void HotspotLoginTest::postsTheLoginForm_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("postTarget");
    QTest::addColumn<QString>("dst");
    QTest::addColumn<QString>("password");

    const QString plainSendin =
        QStringLiteral(R"(<form name="sendin" action="/login" method="post">%1</form>)");
    const QString dst = QStringLiteral(R"(<input type="hidden" name="dst" value="/ok">)");

    QTest::newRow("script CHAP with octal escapes")
        << standardPage() << "/login"
        << "http://portal.example/welcome" << chapOf(kPassword);
    QTest::newRow("CHAP from hidden fields")
        << plainSendin.arg(QStringLiteral(R"(<input type="hidden" name="chap-id" value="%1">
<input type="hidden" name="chap-challenge" value="%2">
<input type="hidden" name="dst" value="">)")
                               .arg(kIdEscaped, kChallengeEscaped))
        << "/login"
        << "" << chapOf(kPassword);
    QTest::newRow("only a chap-id field: password as typed")
        << plainSendin.arg(QStringLiteral(R"(<input type="hidden" name="chap-id" value="\011">)") +
                           dst)
        << "/login"
        << "/ok" << kPassword;
    QTest::newRow("no sendin form: the first form")
        << QStringLiteral(R"(<form id="f" method="post" action="/portal/go?x=1">%1</form>
<form action="/second"></form>)")
               .arg(dst)
        << "/portal/go?x=1"
        << "/ok" << kPassword;
    QTest::newRow("sendin form wins over an earlier form")
        << QStringLiteral(R"(<form action="/first"></form>)") + plainSendin.arg(dst) << "/login"
        << "/ok" << kPassword;
    QTest::newRow("relative action without a leading slash")
        << QStringLiteral(R"(<form method="post" action="login?x=1">%1</form>)").arg(dst)
        << "/login?x=1"
        << "/ok" << kPassword;
    QTest::newRow("no action at all")
        << QStringLiteral(R"(<form method="post">%1</form>)").arg(dst) << "/login"
        << "/ok" << kPassword;
    QTest::newRow("no dst field") << plainSendin.arg(QString()) << "/login"
                                  << "http://%GW%/status" << kPassword;
    QTest::newRow("absolute action on the gateway")
        << QStringLiteral("<form name=\"sendin\" action=\"http://%GW%/portal?a=1\">%1</form>")
               .arg(dst)
        << "/portal?a=1"
        << "/ok" << kPassword;
}

void HotspotLoginTest::postsTheLoginForm() {
    QFETCH(QString, page);
    QFETCH(QString, postTarget);
    QFETCH(QString, dst);
    QFETCH(QString, password);

    PageServer server;
    QVERIFY(server.listen());
    page.replace(QStringLiteral("%GW%"), server.gateway());
    dst.replace(QStringLiteral("%GW%"), server.gateway());
    server.setFallback([&page](const PageServer::Request& request) {
        return request.method == "POST" ? PageServer::Reply{200, "<p>connexion...</p>"}
                                        : PageServer::Reply{404, {}};
    });
    server.on(QStringLiteral("/login"), [&page](const PageServer::Request& request) {
        return PageServer::Reply{200, request.method == "POST" ? QByteArray() : page.toUtf8()};
    });
    server.page(QStringLiteral("/status"), kSessionPage);

    HotspotStatusParser status(&_http);
    HotspotLogin login(&_http, &status);
    login.verifyPause = 1ms;
    LogCapture log;
    const HotspotLoginResult result =
        QCoro::waitFor(login.login(server.gateway(), kUser, kPassword));

    QCOMPARE(result, (HotspotLoginResult{true, kUser, QStringLiteral("OK — ") + kUser}));
    const PageServer::Request post = onlyPost(server);
    QCOMPARE(post.target, postTarget);
    QCOMPARE(
        post.formFields(),
        (Fields{{"username", kUser}, {"password", password}, {"dst", dst}, {"popup", "true"}}));
    QCOMPARE(server.count(QStringLiteral("/status")), 1);
    for (const QString& line : log.lines()) {
        QVERIFY2(!line.contains(kUser) && !line.contains(kPassword), qPrintable(line));
    }
}

void HotspotLoginTest::loginPageRedirectIsFollowed() {
    PageServer server;
    QVERIFY(server.listen());
    server.redirect(QStringLiteral("/login"),
                    "http://" + server.gateway().toLatin1() + "/portal/login?dst=x");
    server.page(QStringLiteral("/portal/login"),
                R"(<form name="sendin" action="/portal/post" method="post"></form>)");
    server.page(QStringLiteral("/portal/post"), "ok");
    server.page(QStringLiteral("/status"), kSessionPage);

    HotspotStatusParser status(&_http);
    HotspotLogin login(&_http, &status);
    login.verifyPause = 1ms;
    const HotspotLoginResult result =
        QCoro::waitFor(login.login(server.gateway(), kUser, kPassword));

    QVERIFY(result.success);
    QCOMPARE(onlyPost(server).target, QStringLiteral("/portal/post"));
}

// A gateway whose login page leads elsewhere (a redirect or a form on another host, port or
// scheme) gets no post at all: neither the code nor its CHAP answer leaves the gateway.
void HotspotLoginTest::codeGoesOnlyToTheGateway_data() {
    QTest::addColumn<QString>("redirect"); // empty: the page is served at /login itself
    QTest::addColumn<QString>("action");
    // %GW% is the gateway, %OTHER% another server on loopback, %GWPORT% the gateway's port.
    QTest::newRow("login page redirects to another server") << "http://%OTHER%/login"
                                                            << "/login";
    QTest::newRow("login page redirects to another host name, same port")
        << "http://localhost:%GWPORT%/login"
        << "/login";
    QTest::newRow("login page redirects to https on the gateway") << "https://%GW%/login"
                                                                  << "/login";
    QTest::newRow("form posts to another server") << ""
                                                  << "http://%OTHER%/login";
    QTest::newRow("form posts to another host name") << ""
                                                     << "http://localhost:%GWPORT%/login";
    QTest::newRow("form posts to the gateway on another port")
        << ""
        << "http://127.0.0.1:%OTHERPORT%/login";
    QTest::newRow("form posts over https") << ""
                                           << "https://%GW%/login";
    QTest::newRow("form posts to a scheme-relative host") << ""
                                                          << "//%OTHER%/login";
}

void HotspotLoginTest::codeGoesOnlyToTheGateway() {
    QFETCH(QString, redirect);
    QFETCH(QString, action);

    PageServer gateway;
    PageServer other;
    QVERIFY(gateway.listen());
    QVERIFY(other.listen());
    const auto expand = [&](QString text) {
        return text.replace(QStringLiteral("%GWPORT%"), QString::number(gateway.port()))
            .replace(QStringLiteral("%OTHERPORT%"), QString::number(other.port()))
            .replace(QStringLiteral("%GW%"), gateway.gateway())
            .replace(QStringLiteral("%OTHER%"), other.gateway());
    };
    // The standard page with its CHAP script, posting to the row's action.
    QString page = standardPage();
    page.replace(QStringLiteral("name=\"sendin\" action=\"http://%GW%/login\""),
                 QStringLiteral("name=\"sendin\" action=\"%1\"").arg(expand(action)));
    QVERIFY(page.contains(expand(action)));
    const QString path = redirect.isEmpty() ? QStringLiteral("/login") : QStringLiteral("/page");
    for (PageServer* server : {&gateway, &other}) {
        server->page(path, page.toUtf8());
        server->page(QStringLiteral("/status"), kSessionPage);
        if (!redirect.isEmpty())
            server->redirect(QStringLiteral("/login"), expand(redirect).toLatin1());
    }

    HotspotStatusParser status(&_http);
    HotspotLogin login(&_http, &status);
    login.verifyPause = 1ms;
    login.requestTimeout = 2s;
    LogCapture log;
    const HotspotLoginResult result =
        QCoro::waitFor(login.login(gateway.gateway(), kUser, kPassword));

    QCOMPARE(result,
             (HotspotLoginResult{false, std::nullopt, QStringLiteral("login_off_gateway")}));
    for (PageServer* server : {&gateway, &other}) {
        for (const PageServer::Request& request : server->requests()) {
            QVERIFY2(request.method == "GET" && request.path() == u"/login",
                     qPrintable(request.method + ' ' + request.target));
        }
    }
    QCOMPARE(gateway.count(QStringLiteral("/login")), 1); // only the page itself
    QCOMPARE(other.requests().size(), 0);
    QCOMPARE(log.count(QStringLiteral("HotspotLogin.login refused: ")), 1);
}

void HotspotLoginTest::logoutRedirectOffTheGatewayNotFollowed() {
    PageServer gateway;
    PageServer other;
    QVERIFY(gateway.listen());
    QVERIFY(other.listen());
    gateway.redirect(QStringLiteral("/logout"),
                     "http://" + other.gateway().toLatin1() + "/logout?from=gateway");
    gateway.redirect(QStringLiteral("/status"), "/login");
    other.page(QStringLiteral("/logout"), "<p>Au revoir</p>");

    HotspotStatusParser status(&_http);
    HotspotLogin login(&_http, &status);
    login.requestTimeout = 2s;
    const HotspotLoginResult result = QCoro::waitFor(login.logout(gateway.gateway()));

    QCOMPARE(result, (HotspotLoginResult{true, std::nullopt, QStringLiteral("logged_out")}));
    QCOMPARE(other.requests().size(), 0);
    QCOMPARE(gateway.count(QStringLiteral("/status")), 1);
}

void HotspotLoginTest::sessionSeenAtTheThirdCheck() {
    PageServer server;
    QVERIFY(server.listen());
    server.page(QStringLiteral("/login"), R"(<form name="sendin" action="/login"></form>)");
    int checks = 0;
    server.on(QStringLiteral("/status"), [&checks](const PageServer::Request&) {
        if (++checks < 3)
            return PageServer::Reply{200, "<p>Aucune session</p>"};
        // The router shows the name in its own form.
        return PageServer::Reply{200, "<p>Utilisateur : ALICE-7Q</p>" + kSessionPage};
    });

    HotspotStatusParser status(&_http);
    HotspotLogin login(&_http, &status);
    login.verifyPause = 1ms;
    const HotspotLoginResult result =
        QCoro::waitFor(login.login(server.gateway(), QStringLiteral("alice-7q"), kPassword));

    QCOMPARE(result, (HotspotLoginResult{true, QStringLiteral("ALICE-7Q"),
                                         QStringLiteral("OK — alice-7q")}));
    QCOMPARE(checks, 3);
}

void HotspotLoginTest::noSessionAfterThreeChecks() {
    PageServer server;
    QVERIFY(server.listen());
    const QByteArray welcome = "http://" + server.gateway().toLatin1() + "/welcome";
    server.on(QStringLiteral("/login"), [welcome](const PageServer::Request& request) {
        if (request.method == "GET")
            return PageServer::Reply{200, R"(<form name="sendin" action="/login"></form>)"};
        PageServer::Reply reply{302, {}};
        reply.location = welcome;
        return reply;
    });
    server.redirect(QStringLiteral("/status"), "/login");

    HotspotStatusParser status(&_http);
    HotspotLogin login(&_http, &status);
    login.verifyPause = 50ms;
    LogCapture log;
    QElapsedTimer clock;
    clock.start();
    const HotspotLoginResult result =
        QCoro::waitFor(login.login(server.gateway(), kUser, kPassword));

    QCOMPARE(result, (HotspotLoginResult{false, std::nullopt, kLoginRefused}));
    // Three pauses of 50 ms, none of them shorter: the pause never ends early.
    QVERIFY(clock.elapsed() >= 150);
    QCOMPARE(server.count(QStringLiteral("/status")), 3);
    // The answer to the post is only logged, never followed.
    QCOMPARE(server.count(QStringLiteral("/welcome")), 0);
    QVERIFY(log.contains(QStringLiteral(
        "HotspotLogin: réponse POST 302, session absente sur /status après 3 tentatives")));
    for (const QString& line : log.lines()) {
        QVERIFY2(!line.contains(kUser) && !line.contains(kPassword), qPrintable(line));
    }
}

// The page answering the post says why in words the service has no key for: the result
// carries them for the screen; a text the page showed before the post is no reason.
void HotspotLoginTest::refusalInTheRoutersOwnWords() {
    PageServer server;
    QVERIFY(server.listen());
    const QByteArray form = R"(<form name="sendin" action="/login"></form>
<div class="error">Assistance : 034 00 000 00</div>)";
    server.on(QStringLiteral("/login"), [form](const PageServer::Request& request) {
        if (request.method == "GET")
            return PageServer::Reply{200, form};
        return PageServer::Reply{
            200, form + R"(<div style="color: #FF8080">RADIUS server is not responding</div>)"};
    });
    server.redirect(QStringLiteral("/status"), "/login");

    HotspotStatusParser status(&_http);
    HotspotLogin login(&_http, &status);
    login.verifyPause = 1ms;
    const HotspotLoginResult result =
        QCoro::waitFor(login.login(server.gateway(), kUser, kPassword));

    QCOMPARE(result,
             (HotspotLoginResult{false, std::nullopt, QStringLiteral("login_refused_reason"),
                                 HotspotLoginRefusal{HotspotLoginRefusal::Reason::Other,
                                                     QStringLiteral("RADIUS server is not "
                                                                    "responding")}}));
    // Still verified on the status page: the page's word alone does not decide.
    QCOMPARE(server.count(QStringLiteral("/status")), 3);
}

// The service may go while a login waits to check the session (the program quits): the
// login ends at once as a failure and never touches the service or the status page again.
void HotspotLoginTest::serviceGoneDuringTheCheck() {
    PageServer server;
    QVERIFY(server.listen());
    server.on(QStringLiteral("/login"), [](const PageServer::Request&) {
        return PageServer::Reply{200, R"(<form name="sendin" action="/login"></form>)"};
    });
    HotspotStatusParser status(&_http);
    auto login = std::make_unique<HotspotLogin>(&_http, &status);
    login->verifyPause = 60s;

    QCoro::Task<HotspotLoginResult> pending = login->login(server.gateway(), kUser, kPassword);
    QTRY_COMPARE(server.count(QStringLiteral("/login")), 2); // the page, then the post
    login.reset();
    QTRY_VERIFY_WITH_TIMEOUT(pending.isReady(), 10000);
    QCOMPARE(QCoro::waitFor(std::move(pending)),
             (HotspotLoginResult{false, std::nullopt, kLoginFailed}));
    QCOMPARE(server.count(QStringLiteral("/status")), 0);
}

void HotspotLoginTest::requestFailures_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("posts");
    QTest::newRow("login page never answers") << "silent page" << 0;
    QTest::newRow("login page refused") << "refused" << 0;
    QTest::newRow("login page over the cap") << "long page" << 0;
    QTest::newRow("malformed form action") << "bad action" << 0;
    QTest::newRow("post never answers") << "silent post" << 1;
}

void HotspotLoginTest::requestFailures() {
    QFETCH(QString, kind);
    QFETCH(int, posts);

    PageServer server;
    QVERIFY(server.listen());
    server.on(QStringLiteral("/login"), [&kind](const PageServer::Request& request) {
        if (kind == u"silent page" || (kind == u"silent post" && request.method == "POST"))
            return PageServer::silent();
        if (kind == u"long page")
            return PageServer::Reply{200, QByteArray(2000, ' ')};
        if (kind == u"bad action")
            return PageServer::Reply{200, R"(<form name="sendin" action="http://bad host/x">)"};
        return PageServer::Reply{200, "<form></form>"};
    });
    server.page(QStringLiteral("/status"), kSessionPage);
    QString gateway = server.gateway();
    QTcpServer closed;
    if (kind == u"refused") {
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        gateway = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
    }

    HotspotStatusParser status(&_http);
    HotspotLogin login(&_http, &status);
    login.requestTimeout = 200ms;
    login.maxBodyBytes = 1000;
    LogCapture log;
    const HotspotLoginResult result = QCoro::waitFor(login.login(gateway, kUser, kPassword));

    QCOMPARE(result, (HotspotLoginResult{false, std::nullopt, kLoginFailed}));
    QCOMPARE(int(std::count_if(server.requests().cbegin(), server.requests().cend(),
                               [](const auto& r) { return r.method == "POST"; })),
             posts);
    QCOMPARE(server.count(QStringLiteral("/status")), 0);
    QCOMPARE(log.count(QStringLiteral("HotspotLogin.login error: ")), 1);
}

void HotspotLoginTest::logout_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("statusChecks");

    QTest::newRow("session ended") << "ended" << true << "logged_out" << 1;
    QTest::newRow("logout page redirects") << "redirect" << true << "logged_out" << 1;
    QTest::newRow("session still there") << "still" << false << "logout_refused" << 1;
    QTest::newRow("logout request fails") << "silent" << false << "logout_failed" << 0;
}

void HotspotLoginTest::logout() {
    QFETCH(QString, kind);
    QFETCH(bool, success);
    QFETCH(QString, message);
    QFETCH(int, statusChecks);

    PageServer server;
    QVERIFY(server.listen());
    if (kind == u"redirect")
        server.redirect(QStringLiteral("/logout"), "/login?logged-out");
    else if (kind == u"silent")
        server.on(QStringLiteral("/logout"),
                  [](const PageServer::Request&) { return PageServer::silent(); });
    else
        server.page(QStringLiteral("/logout"), "<p>Au revoir</p>");
    server.page(QStringLiteral("/login"), "<form></form>");
    if (kind == u"still")
        server.page(QStringLiteral("/status"), kSessionPage);
    else
        server.redirect(QStringLiteral("/status"), "/login");

    HotspotStatusParser status(&_http);
    HotspotLogin login(&_http, &status);
    login.requestTimeout = 200ms;
    LogCapture log;
    const HotspotLoginResult result = QCoro::waitFor(login.logout(server.gateway()));

    QCOMPARE(result, (HotspotLoginResult{success, std::nullopt, message}));
    QCOMPARE(server.count(QStringLiteral("/status")), statusChecks);
    QCOMPARE(server.count(QStringLiteral("/login")), kind == u"redirect" ? 1 : 0);
    QCOMPARE(log.count(QStringLiteral("HotspotLogin.logout error: ")),
             kind == u"silent" || kind == u"still" ? 1 : 0);
}

void HotspotLoginTest::decodeOctalEscapes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("three digits") << R"(\101)" << QByteArray("A");
    QTest::newRow("escaped backslash") << R"(\\)" << QByteArray("\\");
    QTest::newRow("escaped letter") << R"(\x)" << QByteArray("x");
    QTest::newRow("escaped quote") << R"(\')" << QByteArray("'");
    QTest::newRow("modulo 256") << R"(\400)" << QByteArray(1, '\0');
    QTest::newRow("at most three digits") << R"(\1014)" << QByteArray("A4");
    QTest::newRow("short escape then text") << R"(\7z)" << QByteArray("\x07z");
    QTest::newRow("non-ASCII outside an escape") << "é€" << QByteArray("\xc3\xa9\xe2\x82\xac");
    QTest::newRow("trailing backslash") << R"(a\)" << QByteArray("a\\");
    QTest::newRow("empty") << "" << QByteArray();
}

void HotspotLoginTest::decodeOctalEscapes() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(HotspotLogin::_decodeOctalEscapes(text), bytes);
}

void HotspotLoginTest::chapPasswordIsMd5OfIdPasswordChallenge() {
    // RFC 1321's test value for "abc".
    QCOMPARE(HotspotLogin::_chapPassword("a", QStringLiteral("b"), "c"),
             QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
}

QTEST_GUILESS_MAIN(HotspotLoginTest)
#include "test_hotspot_login.moc"
