/*
 * Picks the text a tariff shows in one language: the requested translation, then the plain text,
 * then French, then the first listed translation that is not blank.
 */
#include "data/models/zone_tariff.h"

namespace {
bool isBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

const QString* find(const I18nText& texts, const QString& languageCode) {
    for (const auto& [code, text] : texts)
        if (code == languageCode)
            return &text;
    return nullptr;
}
} // namespace

QString ZoneTariff::_resolve(const QString& languageCode, const I18nText& texts,
                             const QString& plain) {
    // A translation of white space only counts as missing, so a blank "en" beside the plain text
    // "1 h" gives "1 h".
    if (const QString* own = find(texts, languageCode); own && !isBlank(*own))
        return *own;
    if (!isBlank(plain))
        return plain.trimmed();
    if (const QString* french = find(texts, QStringLiteral("fr")); french && !isBlank(*french))
        return *french;
    for (const auto& entry : texts)
        if (!isBlank(entry.second))
            return entry.second;
    return QString();
}
