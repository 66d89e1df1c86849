#include "login_pages.h"

#include <QCryptographicHash>

const QString kIdEscaped = QStringLiteral(R"(\011)");
const QString kChallengeEscaped =
    QStringLiteral(R"(\000\037\100\141\177\200\201\252\300\325\340\351\360\372\376\377)");
const QByteArray kId("\x09", 1);
const QByteArray kChallenge("\x00\x1f\x40\x61\x7f\x80\x81\xaa\xc0\xd5\xe0\xe9\xf0\xfa\xfe\xff", 16);

QString chapOf(const QString& password) {
    return QString::fromLatin1(
        QCryptographicHash::hash(kId + password.toUtf8() + kChallenge, QCryptographicHash::Md5)
            .toHex());
}

// A visible form, and a hidden "sendin" form that the script fills with the hashed password.
QString standardPage() {
    return QStringLiteral(R"(<html><head><script src="/md5.js"></script></head><body>
<form name="sendin" action="http://%GW%/login" method="post">
<input type="hidden" name="username" /><input type="hidden" name="password" />
<input type="hidden" name="dst" value="http://portal.example/welcome" />
<input type="hidden" name="popup" value="true" />
</form>
<script type="text/javascript">
function doLogin() {
    document.sendin.username.value = document.login.username.value;
    document.sendin.password.value = hexMD5('%ID%' + document.login.password.value + '%CH%');
    document.sendin.submit();
    return false;
}
</script>
<form name="login" action="http://%GW%/login" method="post" onSubmit="return doLogin();">
<input name="username" type="text" value=""/><input name="password" type="password"/>
</form></body></html>)")
        .replace(QStringLiteral("%ID%"), kIdEscaped)
        .replace(QStringLiteral("%CH%"), kChallengeEscaped);
}
