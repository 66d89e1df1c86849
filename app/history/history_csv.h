#pragma once

#include "history/history_records.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The sessions as a CSV file (RFC 4180: comma-separated, CRLF, fields with a comma, a quote
// or a line break quoted, quotes doubled), in UTF-8 with a byte-order mark so that
// spreadsheets read the accents. A text that a spreadsheet would take for a formula (it
// begins with = + - @, a tab or a carriage return) is prefixed with a quote mark.
QByteArray sessionsCsv(const QList<HistorySession>& sessions);

// One field as the file holds it.
QString csvField(const QString& text);
