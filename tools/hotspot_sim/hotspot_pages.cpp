/*
 * Builds the HTML pages and the script of a hotspot as UTF-8 bytes, each function working only
 * from its argument. The login page has a visible form and a hidden one: without a CHAP challenge
 * the browser posts the visible form as typed, and with one a script hashes the password and posts
 * the hidden form instead. That script calls hexMD5 from /md5.js, the function md5Script defines.
 * Text taken from the page data is HTML-escaped before insertion, while the challenge bytes are
 * written as octal escapes.
 */
#include "hotspot_pages.h"

#include "routeros_format.h"

namespace HotspotPages {

namespace {

// Replaces <, >, & and double quotes, but not single quotes. Inserted text may therefore stand
// between tags or in a double-quoted attribute, as the templates here use it.
QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// The head element is left open so that each page can add its title and scripts; each page then
// has to close it.
const char* const pageHead = R"(<!DOCTYPE html>
<html lang="fr">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width">
)";

} // namespace

// Writes each byte as a backslash and exactly three octal digits: 10 becomes \012 and 255 becomes
// \377. The fixed width stops a digit that follows from being read as part of the escape. The
// quint8 step matters where char is signed, since 255 would otherwise widen to a huge number.
QString octalEscaped(const QByteArray& bytes) {
    QString text;
    for (const char byte : bytes)
        text += QStringLiteral("\\%1").arg(uint(quint8(byte)), 3, 8, QLatin1Char('0'));
    return text;
}

// The CHAP answer is the MD5 of the id byte, the typed password and the challenge bytes, in that
// order. chapHiddenFields only chooses how the id and challenge reach the script, so both variants
// must give the same hash.
QByteArray login(const LoginPage& page) {
    const QString dst = escaped(page.dst);
    QString html = QString::fromLatin1(pageHead);
    html += QStringLiteral("<title>Connexion au hotspot</title>\n");
    // Both strings stay empty without CHAP, which leaves the visible form with no script and no
    // extra fields.
    QString chapFields;
    QString onSubmit;
    if (page.chap) {
        const QString id = octalEscaped(QByteArray(1, char(page.chap->id)));
        const QString challenge = octalEscaped(page.chap->bytes);
        html += QStringLiteral("<script src=\"/md5.js\"></script>\n<script>\n");
        if (page.chapHiddenFields) {
            // The values travel in hidden fields; the script undoes their octal escapes.
            chapFields = QStringLiteral("<input type=\"hidden\" name=\"chap-id\" value=\"%1\">\n"
                                        "<input type=\"hidden\" name=\"chap-challenge\" "
                                        "value=\"%2\">\n")
                             .arg(id, challenge);
            // A form value reaches the script as literal text, so \037 arrives as four characters
            // and has to be turned back into one byte before hashing. The fields are read as
            // form['chap-id'] because their names contain a hyphen.
            html += QStringLiteral(
                "function unescapeOctal(text) {\n"
                "    return text.replace(/\\\\([0-7]{1,3})/g, function (all, digits) {\n"
                "        return String.fromCharCode(parseInt(digits, 8) & 255);\n"
                "    });\n"
                "}\n"
                "function doLogin() {\n"
                "    var form = document.login;\n"
                "    document.sendin.username.value = form.username.value;\n"
                "    document.sendin.password.value = hexMD5(unescapeOctal(form['chap-id'].value)"
                " + form.password.value + unescapeOctal(form['chap-challenge'].value));\n"
                "    document.sendin.submit();\n"
                "    return false;\n"
                "}\n");
        } else {
            // Here the escapes stand inside JavaScript string literals, so the browser's parser
            // turns '\037' into a single character and no decoding function is needed.
            html += QStringLiteral("function doLogin() {\n"
                                   "    document.sendin.username.value = "
                                   "document.login.username.value;\n"
                                   "    document.sendin.password.value = hexMD5('%1' + "
                                   "document.login.password.value + '%2');\n"
                                   "    document.sendin.submit();\n"
                                   "    return false;\n"
                                   "}\n")
                        .arg(id, challenge);
        }
        html += QStringLiteral("</script>\n");
        // doLogin returns false and the handler passes that on, which stops the browser from also
        // posting the visible form with the password as typed.
        onSubmit = QStringLiteral(" onsubmit=\"return doLogin()\"");
    }
    html += QStringLiteral("</head>\n<body>\n");
    // The script fills in the user name and the hash here, so the visible password field keeps
    // what was typed. The form is present without CHAP too, where nothing on the page submits it.
    html += QStringLiteral("<form name=\"sendin\" action=\"/login\" method=\"post\">\n"
                           "<input type=\"hidden\" name=\"username\">\n"
                           "<input type=\"hidden\" name=\"password\">\n"
                           "<input type=\"hidden\" name=\"dst\" value=\"%1\">\n"
                           "<input type=\"hidden\" name=\"popup\" value=\"true\">\n"
                           "</form>\n")
                .arg(dst);
    html += QStringLiteral("<h1>Bienvenue sur le Wi-Fi de la zone</h1>\n"
                           "<p>Entrez le code de votre ticket, ou votre identifiant et votre mot "
                           "de passe.</p>\n");
    // One arg() call with all four values replaces the markers in a single pass, so a user name
    // containing "%1" is left as it is. The user name is filled in again after a failed attempt,
    // the password never is.
    html += QStringLiteral("<form name=\"login\" action=\"/login\" method=\"post\"%1>\n"
                           "<input type=\"hidden\" name=\"dst\" value=\"%2\">\n"
                           "<input type=\"hidden\" name=\"popup\" value=\"true\">\n%3"
                           "<p><label>Identifiant <input type=\"text\" name=\"username\" "
                           "value=\"%4\"></label></p>\n"
                           "<p><label>Mot de passe <input type=\"password\" "
                           "name=\"password\"></label></p>\n"
                           "<p><input type=\"submit\" value=\"Se connecter\"></p>\n"
                           "</form>\n")
                .arg(onSubmit, dst, chapFields, escaped(page.username));
    // Where the router's standard template writes $(error).
    if (!page.error.isEmpty())
        html += QStringLiteral("<br /><div style=\"color: #FF8080; font-size: 9px\">%1</div>\n")
                    .arg(escaped(page.error));
    html += QStringLiteral("</body>\n</html>\n");
    // The bytes must be UTF-8 because pageHead declares that charset, and the French texts and
    // user names may contain accented letters.
    return html.toUtf8();
}

QByteArray status(const StatusPage& page) {
    // The user line comes after the figures: a reader that takes the first durations of
    // the page must meet the session's before any that a user name might look like.
    QString html = QString::fromLatin1(pageHead);
    html += QStringLiteral("<title>Statut de la connexion</title>\n</head>\n<body>\n"
                           "<h1>Vous êtes connecté</h1>\n<table>\n");
    html += QStringLiteral("<tr><td>IP address:</td><td>%1</td></tr>\n").arg(escaped(page.address));
    // bytesIn goes on the "up" side and bytesOut on the "down" side, so the directions are the
    // router's: what it receives is the user's upload.
    html +=
        QStringLiteral("<tr><td>bytes up/down:</td><td>%1 / %2</td></tr>\n")
            .arg(RouterosFormat::niceBytes(page.bytesIn), RouterosFormat::niceBytes(page.bytesOut));
    // An absent time left gives an empty string, so the row ends after the slash. A time left of 0
    // is still a value and is formatted as a duration.
    const QString left =
        page.timeLeftSeconds ? RouterosFormat::duration(*page.timeLeftSeconds) : QString();
    html += QStringLiteral("<tr><td>connected / left:</td><td>%1 / %2</td></tr>\n")
                .arg(RouterosFormat::duration(page.uptimeSeconds), left);
    html += QStringLiteral("</table>\n<p>Utilisateur : %1</p>\n").arg(escaped(page.user));
    html += QStringLiteral("<p><a href=\"/logout\">Se déconnecter</a></p>\n</body>\n</html>\n");
    return html.toUtf8();
}

QByteArray loggedOut() {
    QString html = QString::fromLatin1(pageHead);
    html += QStringLiteral("<title>Déconnexion</title>\n</head>\n<body>\n"
                           "<h1>Vous êtes déconnecté</h1>\n"
                           "<p><a href=\"/login\">Se reconnecter</a></p>\n</body>\n</html>\n");
    return html.toUtf8();
}

// The constants are computed from sines rather than listed. The padding adds a 0x80 byte and a bit
// count: 55 characters fit one 16-word block, since (63 >> 6) + 1 is 1, while 56 need two.
// Additions end in "| 0" to wrap at 32 bits. Shifts are picked by round and step, so i = 17 takes
// entry 5, which is 9. The digest is written low byte first, each byte padded to two hex digits.
// Masking with 255 means the caller must pass one character per byte.
QByteArray md5Script() {
    // RFC 1321 over the low byte of each character.
    return QByteArrayLiteral(R"JS(function hexMD5(text) {
    function add(x, y) { return (x + y) | 0; }
    function rotate(n, count) { return (n << count) | (n >>> (32 - count)); }
    var shifts = [7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21];
    var constants = [];
    var i;
    for (i = 0; i < 64; i++) constants[i] = Math.floor(Math.abs(Math.sin(i + 1)) * 4294967296) | 0;
    var length = text.length;
    var total = (((length + 8) >> 6) + 1) * 16;
    var words = [];
    for (i = 0; i < total; i++) words[i] = 0;
    for (i = 0; i < length; i++) words[i >> 2] |= (text.charCodeAt(i) & 255) << ((i % 4) * 8);
    words[length >> 2] |= 0x80 << ((length % 4) * 8);
    words[total - 2] = length * 8;
    var state = [0x67452301, 0xefcdab89 | 0, 0x98badcfe | 0, 0x10325476];
    for (var block = 0; block < total; block += 16) {
        var a = state[0], b = state[1], c = state[2], d = state[3];
        for (i = 0; i < 64; i++) {
            var f, g;
            if (i < 16) { f = (b & c) | (~b & d); g = i; }
            else if (i < 32) { f = (d & b) | (~d & c); g = (5 * i + 1) % 16; }
            else if (i < 48) { f = b ^ c ^ d; g = (3 * i + 5) % 16; }
            else { f = c ^ (b | ~d); g = (7 * i) % 16; }
            var next = d;
            d = c;
            c = b;
            b = add(b, rotate(add(add(a, f), add(constants[i], words[block + g])),
                              shifts[(i >> 4) * 4 + (i % 4)]));
            a = next;
        }
        state[0] = add(state[0], a);
        state[1] = add(state[1], b);
        state[2] = add(state[2], c);
        state[3] = add(state[3], d);
    }
    var hex = '';
    for (i = 0; i < 16; i++)
        hex += ('0' + ((state[i >> 2] >>> ((i % 4) * 8)) & 255).toString(16)).slice(-2);
    return hex;
}
)JS");
}

} // namespace HotspotPages
