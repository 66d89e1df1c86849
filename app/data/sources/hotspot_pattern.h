#pragma once

#include <QRegularExpression>
#include <QString>

// The portal's patterns are written for ECMAScript semantics, where \s also takes the
// no-break space that French pages put before a unit or a colon. Unicode properties give
// that; digits are therefore written [0-9] so that only ASCII digits count, as there.
inline QRegularExpression hotspotPattern(const QString& pattern, bool caseInsensitive) {
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (caseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(pattern, options);
}
