// The captive portal's login page: form action, dst and the CHAP values of its script or
// its hidden fields, the octal escapes of the script's strings, whether the form posts to
// the gateway, and the reason a page answering a refused login gives; the page decoded by
// the charset its answer names. fuzz_login_page.dict holds the page's tokens.

#include "fuzz_support.h"

#include "data/sources/hotspot_http.h"
#include "data/sources/hotspot_login.h"
#include "data/sources/hotspot_login_error.h"

class HotspotLoginTest {
public:
    static void run(const QString& page) {
        const HotspotLogin::LoginForm form =
            HotspotLogin::_parseLoginPage(page, QStringLiteral("127.0.0.1:8080"));
        Fuzz::check(form.chapId.has_value() == form.chapChallenge.has_value(),
                    "CHAP identifier and challenge come together");
        if (form.chapId) {
            const QString hashed = HotspotLogin::_chapPassword(
                *form.chapId, QStringLiteral("secret"), *form.chapChallenge);
            Fuzz::check(hashed.size() == 32, "the CHAP password is 32 hexadecimal digits");
        }
        // A form the login would post counts as the gateway's only on its host and port.
        static const QUrl gateway(QStringLiteral("http://127.0.0.1:8080/"));
        if (HotspotHttp::sameOrigin(form.action, gateway))
            Fuzz::check(form.action.scheme() == u"http" && form.action.host() == u"127.0.0.1" &&
                            form.action.port(80) == 8080,
                        "a form on the gateway posts to its host and port", form.action.toString());
        const QByteArray decoded = HotspotLogin::_decodeOctalEscapes(page);
        Fuzz::check(decoded.size() <= page.toUtf8().size(),
                    "escapes never make more bytes than the text has");
        if (const auto refusal = HotspotLoginError::read(page)) {
            Fuzz::check(!refusal->text.isEmpty() &&
                            refusal->text.size() <= HotspotLoginError::maxTextLength,
                        "a reason is a text of bounded length");
        }
        Fuzz::check(!HotspotLoginError::read(page, page),
                    "what the page showed before the post is no reason");
    }
};

// The input is the answer as the login reads it: a first line with the content type, whose
// charset decodes the body that follows; without a line feed, a body without one (Latin-1).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = Fuzz::bytes(data, size);
    const qsizetype lf = input.indexOf('\n');
    const QString contentType = lf < 0 ? QString() : QString::fromLatin1(input.left(lf));
    HotspotLoginTest::run(HotspotHttp::decode(lf < 0 ? input : input.mid(lf + 1), contentType));
    return 0;
}
