#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// Shared by the fuzz targets (compiled into each): the application's debug log is switched
// off (a line per input would be most of the time spent), and a failed property stops the run.
namespace Fuzz {

inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Pages are decoded as the reader does without a charset: Latin-1, one character a byte.
inline QString latin1(const uint8_t* data, size_t size) {
    return QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Ends the run with the message when a property does not hold.
[[noreturn]] void fail(const char* what, const QString& detail = QString());

inline void check(bool holds, const char* what, const QString& detail = QString()) {
    if (!holds)
        fail(what, detail);
}

} // namespace Fuzz
