// The status page as a hotspot (or anything on its address) may send it: the parse must
// hold up, and on small ASCII pages its one-pass searches must find exactly what the
// loose patterns they stand for find.

#include "fuzz_support.h"

#include "data/sources/hotspot_page_scan.h"
#include "data/sources/hotspot_status_parser.h"

#include <QRegularExpression>

class HotspotStatusParserTest {
public:
    static HotspotStatus parse(const QString& page) { return HotspotStatusParser::_parse(page); }
};

namespace {

const QRegularExpression::PatternOptions kCaseless = QRegularExpression::CaseInsensitiveOption;

// The name must come before the value inside one tag. The greedy gap takes the last value that
// fits: with value="a" value="b" the result is b. An empty value is still a match, distinct from
// none.
std::optional<QString> referenceInputValue(const QString& page) {
    static const QRegularExpression pattern(
        QStringLiteral(R"re(<input[^>]*name="username"[^>]*value="([^"]*)")re"), kCaseless);
    const auto m = pattern.match(page);
    return m.hasMatch() ? std::optional(m.captured(1)) : std::nullopt;
}

// If only blanks precede the next tag, the pattern gives one back to the group, so the result is
// an empty string after trimming, not nullopt.
std::optional<QString> referenceElementText(const QString& page) {
    static const QRegularExpression pattern(
        QStringLiteral(R"re(name="username"[^>]*>\s*([^<]+))re"), kCaseless);
    const auto m = pattern.match(page);
    return m.hasMatch() ? std::optional(m.captured(1).trimmed()) : std::nullopt;
}

// The label search as written: every occurrence, the first text chunk after it, cleaned.
std::optional<QString> referenceLabeledUser(const QString& page) {
    const QString lower = page.toLower();
    qsizetype from = 0;
    while (true) {
        const qsizetype at = lower.indexOf(QStringLiteral("utilisateur"), from);
        if (at < 0)
            return std::nullopt;
        // 11 is the length of "utilisateur"; the search resumes right behind the label.
        from = at + 11;
        const QString rest = page.mid(from);
        std::optional<QString> chunk;
        qsizetype pos = 0;
        while (true) {
            const qsizetype open = rest.indexOf(u'<', pos);
            // Without a further '<' the length -1 takes everything to the end of the page. For
            // "</td><td>bob</td>" the first two passes find empty text and skip a tag each, and
            // the third yields "bob".
            const QString text = rest.mid(pos, open < 0 ? -1 : open - pos).trimmed();
            if (!text.isEmpty()) {
                chunk = text;
                break;
            }
            if (open < 0)
                break;
            // A tag that never closes ends this label's search without a chunk; the outer loop
            // then tries the next label.
            const qsizetype close = rest.indexOf(u'>', open);
            if (close < 0)
                break;
            pos = close + 1;
        }
        // The scanner's own cleanUser judges the chunk, so the comparison tests the search and not
        // the cleaning. A rejected chunk moves on to the next label.
        if (chunk)
            if (auto user = HotspotPageScan::cleanUser(*chunk))
                return user;
    }
}

// The first "number / number" with a size unit or alone in its element.
std::optional<QString> referenceCounters(const QString& page) {
    static const QRegularExpression pattern(
        QStringLiteral(
            R"re(([0-9.]+)\s*(KiB|MiB|GiB|KB|MB|GB)?\s*/\s*([0-9.]+)\s*(KiB|MiB|GiB|KB|MB|GB)?)re"),
        kCaseless);
    qsizetype from = 0;
    while (true) {
        const auto m = pattern.match(page, from);
        if (!m.hasMatch())
            return std::nullopt;
        bool ownCell = false;
        // Two numbers without units count only when they fill their element: "<td>10 / 20</td>"
        // passes, "page 1/2 of" does not. The start and end of the page serve as element edges
        // too.
        if (!m.hasCaptured(2) && !m.hasCaptured(4)) {
            qsizetype before = m.capturedStart(1);
            while (before > 0 && page[before - 1].isSpace())
                --before;
            qsizetype after = m.capturedEnd(3);
            while (after < page.size() && page[after].isSpace())
                ++after;
            ownCell = (before == 0 || page[before - 1] == u'>') &&
                      (after == page.size() || page[after] == u'<');
        }
        if (m.hasCaptured(2) || m.hasCaptured(4) || ownCell)
            return m.captured(1) + u'|' + m.captured(2) + u'|' + m.captured(3) + u'|' +
                   m.captured(4);
        // Resuming at the second number lets it open the next pair: in "1/2/3 MB" the pair 1/2 is
        // refused, then 2/3 MB is found. It lies behind the match's start, so the loop always
        // advances.
        from = m.capturedStart(3);
    }
}

// Joins the fields in the same order and with the same separator as referenceCounters, a missing
// unit becoming an empty field, so that both results compare as plain strings.
std::optional<QString> scannedCounters(const QString& page) {
    const auto found = HotspotPageScan::counters(page);
    if (!found)
        return std::nullopt;
    return found->in.toString() + u'|' + found->inUnit.value_or(QStringView()).toString() + u'|' +
           found->out.toString() + u'|' + found->outUnit.value_or(QStringView()).toString();
}

void same(const std::optional<QString>& scanned, const std::optional<QString>& reference,
          const char* what) {
    // Percent-encoding keeps control characters out of the message and sets a found "(none)" apart
    // from no result, since its parentheses are encoded.
    const auto shown = [](const std::optional<QString>& text) {
        return text ? QString::fromLatin1(text->toUtf8().toPercentEncoding())
                    : QStringLiteral("(none)");
    };
    // Both texts go into one arg() call: with chained calls, an escape such as %22 in the first
    // would be taken for a place marker.
    Fuzz::check(scanned == reference, what,
                QStringLiteral("scan=%1 pattern=%2").arg(shown(scanned), shown(reference)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString page = Fuzz::latin1(data, size);
    const HotspotStatus status = HotspotStatusParserTest::parse(page);
    Fuzz::check(status.connected ==
                    (status.uptime || status.timeLeft || status.bytesIn || status.bytesOut),
                "connected means a figure was found");
    for (const auto& duration : {status.uptime, status.timeLeft})
        Fuzz::check(!duration || duration->count() >= 0, "durations are never negative");

    // Beyond ASCII the reference rules disagree on blanks: trimmed() and isSpace() accept U+00A0,
    // while \s in these patterns does not. The size limit bounds the references' cost, as they
    // copy the rest of the page for each label and backtrack.
    const bool ascii = std::all_of(data, data + size, [](uint8_t b) { return b < 0x80; });
    if (ascii && size <= 2048) {
        same(HotspotPageScan::inputValue(page), referenceInputValue(page), "input value");
        same(HotspotPageScan::elementText(page), referenceElementText(page), "element text");
        same(HotspotPageScan::labeledUser(page), referenceLabeledUser(page), "labeled user");
        same(scannedCounters(page), referenceCounters(page), "counters");
    }
    return 0;
}
