#include "services/windows_netsh_parser.h"

#include <QRegularExpression>

namespace {

// ECMAScript line semantics: CR and LF both end a line, `.` stops at either, and `\s`
// covers Unicode white space (French output may pad with no-break spaces).
QRegularExpression netshPattern(const QString& body) {
    return QRegularExpression(QStringLiteral("(*ANYCRLF)") + body,
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::MultilineOption |
                                  QRegularExpression::UseUnicodePropertiesOption);
}

} // namespace

std::optional<QString> parseNetshField(const QString& text, const QString& label) {
    const QRegularExpression pattern =
        netshPattern(QStringLiteral("^\\s*") + QRegularExpression::escape(label) +
                     QStringLiteral("[^:\\r\\n]*:\\s*(.*)$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString value = match.captured(1).trimmed();
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

std::optional<QString> parseNetshSsid(const QString& text) {
    const std::optional<QString> value = parseNetshField(text, QStringLiteral("SSID"));
    if (!value)
        return std::nullopt;
    if (*value == QLatin1String("<unknown>"))
        return std::nullopt;
    if (value->toLower() == QLatin1String("inconnu"))
        return std::nullopt;
    return value;
}

std::optional<QString> parseNetshInterfaceName(const QString& text) {
    if (std::optional<QString> name = parseNetshField(text, QStringLiteral("Name")))
        return name;
    return parseNetshField(text, QStringLiteral("Nom"));
}

bool isNetshDhcpDisabled(const QString& text) {
    static const QRegularExpression pattern =
        netshPattern(QStringLiteral("^\\s*DHCP[^:\\r\\n]*:\\s*(\\S+)"));
    const QRegularExpressionMatch match = pattern.match(text);
    const QString value = match.hasMatch() ? match.captured(1).toLower() : QString();
    return value == QLatin1String("no") || value == QLatin1String("non");
}

bool isNetshLocationDenied(const QString& text) {
    // The settings link is the same in every language; the error line is the fallback.
    static const QRegularExpression pattern =
        netshPattern(QStringLiteral("ms-settings:privacy-location|WlanQueryInterface\\D*\\b5\\b"));
    return pattern.match(text).hasMatch();
}

std::optional<QStringList> parseNetshVisibleNetworks(const QString& text) {
    // "SSID 1 : Name" in both languages; a hidden network has an empty name.
    static const QRegularExpression ssidLine =
        netshPattern(QStringLiteral("^[ \\t]*SSID[ \\t]+\\d+[ \\t]*:[ \\t]?(.*)$"));
    // "There are 0 networks currently visible." / "Il existe 0 réseaux actuellement visibles."
    static const QRegularExpression countLine = netshPattern(QStringLiteral("\\bvisibles?\\b"));
    QStringList ssids;
    for (auto it = ssidLine.globalMatch(text); it.hasNext();) {
        const QString ssid = it.next().captured(1).trimmed();
        if (!ssid.isEmpty())
            ssids.append(ssid);
    }
    if (ssids.isEmpty() && !countLine.match(text).hasMatch() && !ssidLine.match(text).hasMatch())
        return std::nullopt;
    return ssids;
}
