// The captive portal's login page: form action, dst and the CHAP values of its script or
// its hidden fields, and the octal escapes of the script's strings.

#include "fuzz_support.h"

#include "data/sources/hotspot_login.h"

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
        const QByteArray decoded = HotspotLogin::_decodeOctalEscapes(page);
        Fuzz::check(decoded.size() <= page.toUtf8().size(),
                    "escapes never make more bytes than the text has");
    }
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HotspotLoginTest::run(QString::fromUtf8(Fuzz::bytes(data, size)));
    return 0;
}
