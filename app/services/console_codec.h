#pragma once

#include <QByteArray>
#include <QString>

// Text written by console tools such as netsh and reg. On Windows they write in the
// console's OEM code page (850 on French systems) unless the console was switched to
// UTF-8; elsewhere the tools write UTF-8.

// Code page 850 (DOS Latin-1) to Unicode; every byte maps to one character.
QString decodeCp850(const QByteArray& bytes);

// Decodes with the given Windows code page: 65001 (UTF-8) and 850 everywhere, any other
// through Windows itself; off Windows an unknown code page is read as UTF-8.
QString decodeCodePage(const QByteArray& bytes, unsigned codePage);

// Decodes a child console program's output the way this system's consoles write it.
QString decodeConsoleOutput(const QByteArray& bytes);
