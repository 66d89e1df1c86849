#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Reads the expiry date that a voucher carries in the comment of its hotspot user:
// "jan/15/2024 10:30:00" (the voucher manager's form) or "2024-01-15 10:30:00".
class MikhmonParser {
public:
    static std::optional<QDateTime> parseExpiryDate(const std::optional<QString>& text);

private:
    static std::optional<QDateTime> _parseMikhmonFormat(const QString& text);
    static std::optional<QDateTime> _parseIsoFormat(const QString& text);
};
