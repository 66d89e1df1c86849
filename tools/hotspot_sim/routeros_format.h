#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The text forms a RouterOS router prints: durations ("2h7m14s", "1w3d", "0s"), the
// "nice" byte counts of the hotspot pages ("63.7 MiB") and the voucher expiry comments.
namespace RouterosFormat {

QString duration(qint64 seconds);
// Reads the duration forms above, or a plain number of seconds; absent when not one.
std::optional<qint64> parseDuration(const QString& text);
QString niceBytes(qint64 bytes);
// "jan/15/2024 10:30:00", the form the Mikhmon manager writes into the comment.
QString mikhmonDate(const QDateTime& when);
// "2024-01-15 10:30:00", RouterOS's own date form.
QString isoDate(const QDateTime& when);

} // namespace RouterosFormat
