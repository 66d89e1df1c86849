#include "data/sources/hotspot_page_scan.h"

#include <algorithm>

namespace HotspotPageScan {

namespace {

constexpr qsizetype kMaxUser = 64;

bool isNumberChar(QChar c) {
    return (c >= u'0' && c <= u'9') || c == u'.';
}

qsizetype skipSpace(QStringView text, qsizetype at) {
    while (at < text.size() && text[at].isSpace())
        ++at;
    return at;
}

// The size unit at a position, longest first as the pattern's alternatives are ordered.
qsizetype unitLength(QStringView text, qsizetype at) {
    static constexpr QStringView units[] = {u"KiB", u"MiB", u"GiB", u"KB", u"MB", u"GB"};
    if (at >= text.size())
        return 0;
    const char16_t first = text[at].toLower().unicode();
    if (first != u'k' && first != u'm' && first != u'g')
        return 0;
    for (const QStringView unit : units) {
        if (text.mid(at, unit.size()).compare(unit, Qt::CaseInsensitive) == 0)
            return unit.size();
    }
    return 0;
}

// The first occurrence of a character at or after a position, remembered for the last
// question asked: the label search asks about the same stretch of the page again and
// again, and must not walk it again each time.
class NextOf {
public:
    NextOf(QStringView text, QChar c) : _text(text), _c(c) {}

    qsizetype from(qsizetype at) {
        if (_asked < 0 || at < _asked || (_found >= 0 && at > _found)) {
            _asked = at;
            _found = _text.indexOf(_c, at);
        }
        return _found;
    }

private:
    QStringView _text;
    QChar _c;
    qsizetype _asked = -1;
    qsizetype _found = -1;
};

enum class Outcome { Accepted, Rejected, NoText };

struct Candidate {
    Outcome outcome;
    qsizetype textAt = -1; // where the text of a rejected candidate starts
    QString user;
};

// The text chunk that starts at a non-space character outside a tag, judged without
// reading more of it than a user name can hold: up to the next "<" it must be one run of
// at most 64 non-space characters, with white space only after it.
Candidate judgeText(QStringView page, qsizetype at) {
    qsizetype start = at;
    if (page[start] == u':') {
        ++start;
        while (start < page.size() && page[start] != u'<' && page[start].isSpace())
            ++start;
    }
    qsizetype end = start;
    while (end < page.size() && page[end] != u'<' && !page[end].isSpace() &&
           end - start <= kMaxUser)
        ++end;
    const qsizetype length = end - start;
    if (length == 0 || length > kMaxUser)
        return {Outcome::Rejected, at, {}};
    const qsizetype after = skipSpace(page, end);
    if (after < page.size() && page[after] != u'<')
        return {Outcome::Rejected, at, {}};
    // The colon and the white space after it go along: the cleaning drops them itself.
    auto user = cleanUser(page.mid(at, end - at));
    if (!user)
        return {Outcome::Rejected, at, {}};
    return {Outcome::Accepted, at, *user};
}

} // namespace

std::optional<Counters> counters(QStringView page) {
    const qsizetype n = page.size();
    qsizetype at = 0;
    while (at < n) {
        // A pair starts at the start of a run of digits and points (no match can start
        // inside one that does not start at its beginning too).
        while (at < n && !(isNumberChar(page[at]) && (at == 0 || !isNumberChar(page[at - 1]))))
            ++at;
        if (at >= n)
            return std::nullopt;
        const qsizetype inStart = at;
        qsizetype i = at;
        while (i < n && isNumberChar(page[i]))
            ++i;
        const qsizetype inEnd = i;
        at = inEnd;
        i = skipSpace(page, i);
        std::optional<QStringView> inUnit;
        if (const qsizetype length = unitLength(page, i); length > 0) {
            const qsizetype afterUnit = skipSpace(page, i + length);
            if (afterUnit < n && page[afterUnit] == u'/') {
                inUnit = page.mid(i, length);
                i = afterUnit;
            }
        }
        if (i >= n || page[i] != u'/')
            continue;
        i = skipSpace(page, i + 1);
        const qsizetype outStart = i;
        while (i < n && isNumberChar(page[i]))
            ++i;
        if (i == outStart)
            continue;
        const qsizetype outEnd = i;
        // A candidate that is not taken: the next one may start at its second number.
        at = outStart;
        qsizetype end = skipSpace(page, outEnd);
        std::optional<QStringView> outUnit;
        if (const qsizetype length = unitLength(page, end); length > 0) {
            outUnit = page.mid(end, length);
            end += length;
        }
        bool ownCell = false;
        if (!inUnit && !outUnit) {
            qsizetype before = inStart;
            while (before > 0 && page[before - 1].isSpace())
                --before;
            const qsizetype after = skipSpace(page, end);
            ownCell =
                (before == 0 || page[before - 1] == u'>') && (after == n || page[after] == u'<');
        }
        if (inUnit || outUnit || ownCell)
            return Counters{page.mid(inStart, inEnd - inStart), inUnit,
                            page.mid(outStart, outEnd - outStart), outUnit};
    }
    return std::nullopt;
}

std::optional<QString> inputValue(QStringView page) {
    static const QString input = QStringLiteral("<input");
    static const QString name = QStringLiteral("name=\"username\"");
    static const QString value = QStringLiteral("value=\"");
    const qsizetype lastQuote = page.lastIndexOf(u'"');
    qsizetype from = 0;
    while (true) {
        const qsizetype start = page.indexOf(input, from, Qt::CaseInsensitive);
        if (start < 0)
            return std::nullopt;
        const qsizetype inside = start + input.size();
        qsizetype close = page.indexOf(u'>', inside);
        if (close < 0)
            close = page.size();
        // The last value=" of the tag with a closing quote somewhere after it, and a
        // name="username" before it: what the greedy pattern settles on.
        const qsizetype limit = std::min(close, lastQuote) - value.size();
        if (limit >= inside) {
            const qsizetype at = page.mid(inside, limit - inside + value.size())
                                     .lastIndexOf(value, -1, Qt::CaseInsensitive);
            if (at >= 0) {
                const qsizetype valueAt = inside + at;
                const qsizetype nameAt =
                    page.mid(inside, valueAt - inside).indexOf(name, 0, Qt::CaseInsensitive);
                if (nameAt >= 0) {
                    const qsizetype text = valueAt + value.size();
                    return page.mid(text, page.indexOf(u'"', text) - text).toString();
                }
            }
        }
        // Every later start inside this tag sees the same tag, or less of it.
        if (close >= page.size())
            return std::nullopt;
        from = close;
    }
}

std::optional<QString> elementText(QStringView page) {
    static const QString name = QStringLiteral("name=\"username\"");
    qsizetype from = 0;
    while (true) {
        const qsizetype at = page.indexOf(name, from, Qt::CaseInsensitive);
        if (at < 0)
            return std::nullopt;
        const qsizetype close = page.indexOf(u'>', at + name.size());
        if (close < 0)
            return std::nullopt;
        const qsizetype text = close + 1;
        if (text < page.size() && page[text] != u'<') {
            qsizetype end = page.indexOf(u'<', text);
            if (end < 0)
                end = page.size();
            return page.mid(text, end - text).trimmed().toString();
        }
        from = text;
    }
}

std::optional<QString> labeledUser(QStringView page) {
    static const QString label = QStringLiteral("utilisateur");
    NextOf tagEnd(page, u'>');
    // Where the last walk that found no user ended: a later walk that reaches a position up
    // to there, right after a tag, can only go the same way.
    qsizetype deadEnd = -1;
    qsizetype from = 0;
    while (true) {
        const qsizetype found = page.indexOf(label, from, Qt::CaseInsensitive);
        if (found < 0)
            return std::nullopt;
        from = found + label.size();
        qsizetype at = from;
        while (true) {
            at = skipSpace(page, at);
            if (at >= page.size()) {
                deadEnd = page.size();
                break;
            }
            if (page[at] == u'<') {
                const qsizetype close = tagEnd.from(at);
                if (close < 0) {
                    deadEnd = page.size();
                    break;
                }
                at = close + 1;
                if (at <= deadEnd)
                    break;
                continue;
            }
            Candidate candidate = judgeText(page, at);
            if (candidate.outcome == Outcome::Accepted)
                return std::move(candidate.user);
            deadEnd = std::max(deadEnd, candidate.textAt);
            break;
        }
    }
}

std::optional<QString> cleanUser(QStringView text) {
    QStringView user = text.trimmed();
    if (user.startsWith(u':'))
        user = user.mid(1).trimmed();
    if (user.isEmpty() || user.size() > kMaxUser)
        return std::nullopt;
    const bool hasSpace =
        std::any_of(user.cbegin(), user.cend(), [](QChar c) { return c.isSpace(); });
    if (hasSpace || user.contains(QStringLiteral("utilisateur"), Qt::CaseInsensitive) ||
        user.startsWith(u"$("))
        return std::nullopt;
    return user.toString();
}

} // namespace HotspotPageScan
