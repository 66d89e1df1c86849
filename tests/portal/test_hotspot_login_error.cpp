// The reason a login page gives after a refused post: the router's known texts, the
// template's error element for another text, and what is no reason (a template variable,
// a script, a text the page shows before any post).
#include "data/sources/hotspot_login_error.h"

#include <QTest>

using Reason = HotspotLoginRefusal::Reason;
// The data table stores its cells by meta type, so addColumn and QFETCH can carry this enum only
// once it is declared here, at file scope and ahead of their first use.
Q_DECLARE_METATYPE(Reason)

class HotspotLoginErrorTest : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs the page that came after the post with the page seen before it, then gives
    // the expected result. An empty "before" means that no earlier page can rule a text out.
    void readsTheReason_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("found");
        QTest::addColumn<Reason>("reason");
        QTest::addColumn<QString>("text");

        const QString form = QStringLiteral(
            R"(<form name="login" action="/login"><input name="username" value="VX"></form>)");
        // The div has neither an error class nor an error id, only an inline colour, so rows built
        // on it cover a template whose error element is not named as such.
        const auto standard = [&form](const QString& error) {
            return QStringLiteral("<html><head><title>login</title></head><body>") + form +
                   QStringLiteral(R"(<br /><div style="color: #FF8080; font-size: 9px">)") + error +
                   QStringLiteral("</div></body></html>");
        };
        QTest::newRow("uptime, standard template")
            << standard(QStringLiteral("user VXMNTE has reached uptime limit")) << form << true
            << Reason::UptimeLimit << "user VXMNTE has reached uptime limit";
        QTest::newRow("traffic, an error class")
            << form + QStringLiteral(R"(<p class="alert error">user VX has reached traffic )"
                                     R"(limit</p>)")
            << QString() << true << Reason::TrafficLimit << "user VX has reached traffic limit";
        QTest::newRow("invalid, in plain text")
            << QStringLiteral("<body><p>invalid username or password</p></body>") << QString()
            << true << Reason::InvalidCredentials << "invalid username or password";
        // Tags are dropped and entities decoded before the text is kept: "<b>a&amp;b</b>" comes
        // out as "a&b".
        QTest::newRow("session limit, with markup and entities")
            << standard(QStringLiteral("no more sessions are allowed for user <b>a&amp;b</b>"))
            << form << true << Reason::SessionLimit << "no more sessions are allowed for user a&b";
        QTest::newRow("another text of the router")
            << standard(QStringLiteral("RADIUS server is not responding")) << form << true
            << Reason::Other << "RADIUS server is not responding";
        // Line breaks and indents between the tags shrink to single spaces, and both named and
        // numeric entities are decoded: &#x21; is "!".
        QTest::newRow("an error id, spread over lines")
            << QStringLiteral("<div id='errorBox'>\n  <span>Ticket</span>\n  bloqu&eacute; "
                              "&#x21;</div>")
            << QString() << true << Reason::Other << "Ticket bloqué !";

        // In rows with found = false the last two cells only fill the columns; the test does not
        // compare them.
        QTest::newRow("no error") << standard(QString()) << form << false << Reason::Other
                                  << QString();
        QTest::newRow("template variable left unexpanded")
            << standard(QStringLiteral("$(error)")) << form << false << Reason::Other << QString();
        QTest::newRow("texts in a script and a comment")
            << form + QStringLiteral("<script>var e = 'invalid username or password';</script>"
                                     "<!-- <div class=\"error\">user x has reached uptime "
                                     "limit</div> -->")
            << QString() << false << Reason::Other << QString();
        const QString banner =
            QStringLiteral(R"(<div class="error-banner">Service client : 034 00 000 00</div>)");
        // The banner matches by its class but stands in both pages, so it cannot be the answer to
        // the post.
        QTest::newRow("an error element the page always shows")
            << form + banner << form + banner << false << Reason::Other << QString();
    }
    void readsTheReason() {
        QFETCH(QString, answer);
        QFETCH(QString, before);
        QFETCH(bool, found);
        QFETCH(Reason, reason);
        QFETCH(QString, text);
        const std::optional<HotspotLoginRefusal> refusal = HotspotLoginError::read(answer, before);
        QCOMPARE(refusal.has_value(), found);
        // An empty optional must not be dereferenced, so reason and text are compared only in rows
        // that expect a refusal.
        if (found)
            QCOMPARE(*refusal, (HotspotLoginRefusal{reason, text}));
    }

    // A page's error may be long and the page broken: the text is cut, and a tag that never
    // closes ends the reading without a fault.
    void longTextsAndBrokenPages() {
        const QString longError = QString(500, QLatin1Char('x'));
        // The second argument is left to its default here: no earlier page is given.
        const auto refusal = HotspotLoginError::read(QStringLiteral(R"(<div class="error">)") +
                                                     longError + QStringLiteral("</div>"));
        QVERIFY(refusal);
        // The ellipsis counts towards the limit: the kept text is maxTextLength - 1 letters and
        // then U+2026.
        QCOMPARE(refusal->text.size(), HotspotLoginError::maxTextLength);
        QVERIFY(refusal->text.endsWith(QChar(0x2026)));
        // The tag itself lacks its ">", so there is no element to take a text from.
        QVERIFY(!HotspotLoginError::read(QStringLiteral("<div class=\"error\"")));
        // Here the element opens but the script in it never ends; its "x" must not pass for the
        // error text.
        QVERIFY(!HotspotLoginError::read(QStringLiteral("<div class=\"error\"><script>x")));
    }
};

QTEST_GUILESS_MAIN(HotspotLoginErrorTest)
#include "test_hotspot_login_error.moc"
