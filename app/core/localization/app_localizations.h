#pragma once

#include <QString>
#include <QStringList>

// The application's own texts in French (the default and the fallback), English and
// Malagasy, looked up by key. The catalog is constant and built once.
class AppLocalizations {
public:
    // The text of key in the given language; an unknown language behaves as French, a key
    // missing from the language falls back to French, and a key no table holds (such as a
    // message that is already written out) comes back unchanged.
    static QString translate(const QString& languageCode, const QString& key);

    // The keys of one language's table in catalog order; empty for a language the catalog
    // does not hold.
    static QStringList keys(const QString& languageCode);
};
