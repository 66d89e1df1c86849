#include "data/sources/hotspot_login_error.h"

#include <QRegularExpression>
#include <QSet>

#include <vector>

namespace HotspotLoginError {

namespace {

using Reason = HotspotLoginRefusal::Reason;

// A run of visible text and the marked element it lies in (-1: none).
struct Chunk {
    QString text;
    int mark = -1;
};

struct OpenElement {
    QString name;
    int mark = -1;
};

// Deeper nesting than any login page has is not followed: its text keeps the mark of the
// deepest element followed.
constexpr qsizetype kMaxDepth = 256;

bool isVoid(const QString& name) {
    static const QSet<QString> names{
        QStringLiteral("area"), QStringLiteral("base"),  QStringLiteral("br"),
        QStringLiteral("col"),  QStringLiteral("embed"), QStringLiteral("hr"),
        QStringLiteral("img"),  QStringLiteral("input"), QStringLiteral("link"),
        QStringLiteral("meta"), QStringLiteral("source")};
    return names.contains(name);
}

// An element the template shows the error in: an id or a class that says so, or the
// colour the router's standard template writes its error in.
bool isMarked(QStringView tag) {
    static const QRegularExpression named(
        QStringLiteral(R"re(\b(?:id|class)\s*=\s*["']?[^"'>]*error)re"),
        QRegularExpression::CaseInsensitiveOption);
    return tag.contains(u"#ff8080", Qt::CaseInsensitive) || named.match(tag).hasMatch();
}

QString tagName(QStringView tag) {
    qsizetype end = 0;
    while (end < tag.size() && (tag[end].isLetterOrNumber() || tag[end] == u'-'))
        ++end;
    return tag.left(end).toString().toLower();
}

// The character references a router's page uses; others stay as written.
QString decodeEntities(QStringView text) {
    if (!text.contains(u'&'))
        return text.toString();
    // The markup's own, and the ones a French page writes its accents with.
    static const QHash<QString, QString> named{
        {QStringLiteral("amp"), QStringLiteral("&")},
        {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},
        {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},
        {QStringLiteral("nbsp"), QStringLiteral(" ")},
        {QStringLiteral("eacute"), QStringLiteral("é")},
        {QStringLiteral("egrave"), QStringLiteral("è")},
        {QStringLiteral("ecirc"), QStringLiteral("ê")},
        {QStringLiteral("agrave"), QStringLiteral("à")},
        {QStringLiteral("acirc"), QStringLiteral("â")},
        {QStringLiteral("ccedil"), QStringLiteral("ç")},
        {QStringLiteral("ocirc"), QStringLiteral("ô")},
        {QStringLiteral("ucirc"), QStringLiteral("û")},
        {QStringLiteral("ugrave"), QStringLiteral("ù")},
        {QStringLiteral("icirc"), QStringLiteral("î")},
        {QStringLiteral("laquo"), QStringLiteral("«")},
        {QStringLiteral("raquo"), QStringLiteral("»")},
        {QStringLiteral("rsquo"), QStringLiteral("’")},
        {QStringLiteral("hellip"), QStringLiteral("…")},
    };
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype semicolon = text[i] == u'&' ? text.indexOf(u';', i + 1) : -1;
        if (semicolon < 0 || semicolon - i > 10) {
            out += text[i];
            continue;
        }
        const QStringView name = text.sliced(i + 1, semicolon - i - 1);
        QString decoded;
        if (name.startsWith(u'#')) {
            bool ok = false;
            const uint code = name.startsWith(u"#x", Qt::CaseInsensitive)
                                  ? name.sliced(2).toUInt(&ok, 16)
                                  : name.sliced(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF) {
                const char32_t c = code;
                decoded = QString::fromUcs4(&c, 1);
            }
        } else {
            decoded = named.value(name.toString());
        }
        if (decoded.isEmpty()) {
            out += text[i];
            continue;
        }
        out += decoded;
        i = semicolon;
    }
    return out;
}

// The page's visible text, run by run, outside scripts, styles and comments.
std::vector<Chunk> visibleText(QStringView page) {
    std::vector<Chunk> chunks;
    std::vector<OpenElement> open;
    int nextMark = 0;
    const auto currentMark = [&open] { return open.empty() ? -1 : open.back().mark; };
    qsizetype i = 0;
    while (i < page.size()) {
        if (page[i] != u'<') {
            qsizetype end = page.indexOf(u'<', i);
            if (end < 0)
                end = page.size();
            const QString text = decodeEntities(page.sliced(i, end - i)).simplified();
            // A template variable the router left unexpanded is no text of its.
            if (!text.isEmpty() && !text.startsWith(QLatin1String("$(")))
                chunks.push_back({text, currentMark()});
            i = end;
            continue;
        }
        if (page.sliced(i).startsWith(u"<!--")) {
            const qsizetype end = page.indexOf(u"-->", i + 4);
            i = end < 0 ? page.size() : end + 3;
            continue;
        }
        const qsizetype close = page.indexOf(u'>', i + 1);
        if (close < 0)
            break;
        const QStringView tag = page.sliced(i + 1, close - i - 1);
        i = close + 1;
        if (tag.startsWith(u'/')) {
            const QString name = tagName(tag.sliced(1));
            for (auto it = open.rbegin(); it != open.rend(); ++it) {
                if (it->name == name) {
                    open.erase(std::next(it).base(), open.end());
                    break;
                }
            }
            continue;
        }
        if (tag.startsWith(u'!') || tag.startsWith(u'?'))
            continue;
        const QString name = tagName(tag);
        if (name == QLatin1String("script") || name == QLatin1String("style") ||
            name == QLatin1String("title")) {
            const qsizetype end =
                page.indexOf(QString(QStringLiteral("</") + name), i, Qt::CaseInsensitive);
            i = end < 0 ? page.size() : end;
            continue;
        }
        if (name.isEmpty() || isVoid(name) || tag.endsWith(u'/') ||
            qsizetype(open.size()) >= kMaxDepth)
            continue;
        int mark = currentMark();
        if (mark < 0 && isMarked(tag))
            mark = nextMark++;
        open.push_back({name, mark});
    }
    return chunks;
}

QString capped(QString text) {
    if (text.size() > maxTextLength)
        text = text.left(maxTextLength - 1) + QChar(0x2026);
    return text;
}

// The text of each marked element, by its mark (marks are numbered in the page's order).
QStringList markedTexts(const std::vector<Chunk>& chunks) {
    QStringList texts;
    for (const Chunk& chunk : chunks) {
        if (chunk.mark < 0)
            continue;
        while (texts.size() <= chunk.mark)
            texts.append(QString());
        QString& text = texts[chunk.mark];
        if (text.isEmpty())
            text = chunk.text;
        else if (text.size() <= maxTextLength)
            text += QLatin1Char(' ') + chunk.text;
    }
    return texts;
}

} // namespace

Reason classify(QStringView text) {
    if (text.contains(u"has reached uptime limit", Qt::CaseInsensitive))
        return Reason::UptimeLimit;
    if (text.contains(u"has reached traffic limit", Qt::CaseInsensitive))
        return Reason::TrafficLimit;
    if (text.contains(u"no more sessions are allowed", Qt::CaseInsensitive))
        return Reason::SessionLimit;
    if (text.contains(u"invalid username or password", Qt::CaseInsensitive))
        return Reason::InvalidCredentials;
    return Reason::Other;
}

QString reasonName(Reason reason) {
    switch (reason) {
    case Reason::InvalidCredentials:
        return QStringLiteral("invalid-username");
    case Reason::UptimeLimit:
        return QStringLiteral("uptime-limit");
    case Reason::TrafficLimit:
        return QStringLiteral("traffic-limit");
    case Reason::SessionLimit:
        return QStringLiteral("user-session-limit");
    case Reason::Other:
        break;
    }
    return QStringLiteral("other");
}

std::optional<HotspotLoginRefusal> read(QStringView answer, QStringView before) {
    const std::vector<Chunk> chunks = visibleText(answer);
    const std::vector<Chunk> beforeChunks = visibleText(before);
    QSet<QString> shownBefore;
    for (const Chunk& chunk : beforeChunks)
        shownBefore.insert(chunk.text);
    for (const QString& text : markedTexts(beforeChunks))
        shownBefore.insert(text);

    const QStringList marked = markedTexts(chunks);
    for (const Chunk& chunk : chunks) {
        if (shownBefore.contains(chunk.text))
            continue;
        const Reason reason = classify(chunk.text);
        if (reason == Reason::Other)
            continue;
        // The whole of the error's element: the router's text may hold markup (a bold name).
        const QString text = chunk.mark >= 0 ? marked.at(chunk.mark) : chunk.text;
        return HotspotLoginRefusal{reason, capped(text)};
    }
    for (const QString& text : marked) {
        if (!text.isEmpty() && !shownBefore.contains(text))
            return HotspotLoginRefusal{classify(text), capped(text)};
    }
    return std::nullopt;
}

} // namespace HotspotLoginError
