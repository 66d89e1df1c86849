#include "data/sources/routeros_api_log.h"

void RouterosApiLog::add(const QString& entry) {
    _entries.append(entry.size() > maxEntryLength ? entry.left(maxEntryLength - 1) + QChar(0x2026)
                                                  : entry);
    while (_entries.size() > maxEntries)
        _entries.removeFirst();
}

QString RouterosApiLog::dump() const {
    return _entries.join(QLatin1Char('\n'));
}

QString RouterosApiLog::masked(const QString& word) {
    static const QStringList secretPrefixes{QStringLiteral("?user="), QStringLiteral("?name="),
                                            QStringLiteral("=user="), QStringLiteral("=name="),
                                            QStringLiteral("=password=")};
    for (const QString& prefix : secretPrefixes)
        if (word.startsWith(prefix) && word.size() > prefix.size())
            return prefix + QStringLiteral("<masqué>");
    return word;
}

QString RouterosApiLog::masked(const QStringList& words, const QString& separator) {
    // Only as much as an entry can show is looked at.
    QString joined;
    for (const QString& word : words) {
        if (!joined.isEmpty())
            joined += separator;
        joined += masked(word.left(maxEntryLength));
        if (joined.size() > maxEntryLength)
            break;
    }
    return joined;
}
