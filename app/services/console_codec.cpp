/*
 * Turns the bytes a console program printed into text, according to a code page. The console's
 * page is looked up first, then the decoder is chosen: the built-in table for 850, Qt for UTF-8,
 * and on Windows the system's converter for the rest. Off Windows, output is taken as UTF-8.
 */
#include "services/console_codec.h"

#include <array>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

constexpr unsigned utf8CodePage = 65001;

// Bytes 0x80 to 0xFF of code page 850; the lower half is ASCII.
constexpr std::array<char16_t, 128> cp850Upper = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

#ifdef Q_OS_WIN
QString decodeWithWindows(const QByteArray& bytes, unsigned codePage) {
    // MultiByteToWideChar treats a length of 0 as an error, so empty input is answered before it.
    if (bytes.isEmpty())
        return {};
    // The first call only measures, the second fills a string of exactly that size. As the byte
    // count is passed explicitly, no terminating null is added.
    const int size =
        MultiByteToWideChar(codePage, 0, bytes.constData(), int(bytes.size()), nullptr, 0);
    // Reached for instance when the code page is not installed; the local 8-bit encoding is then
    // used.
    if (size <= 0)
        return QString::fromLocal8Bit(bytes);
    QString text(size, Qt::Uninitialized);
    MultiByteToWideChar(codePage, 0, bytes.constData(), int(bytes.size()),
                        reinterpret_cast<wchar_t*>(text.data()), size);
    return text;
}
#endif

} // namespace

QString decodeCp850(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        // A plain char may be signed: 0x82 would read as -126, pass the test below and miss the
        // table. As unsigned it is 130, index 2, giving 0x00E9.
        const auto value = static_cast<unsigned char>(byte);
        text += value < 0x80 ? QChar(value) : QChar(cp850Upper[value - 0x80]);
    }
    return text;
}

QString decodeCodePage(const QByteArray& bytes, unsigned codePage) {
    // Tested before the platform split, so 850 decodes the same everywhere.
    if (codePage == 850)
        return decodeCp850(bytes);
#ifdef Q_OS_WIN
    if (codePage != utf8CodePage)
        return decodeWithWindows(bytes, codePage);
#endif
    return QString::fromUtf8(bytes);
}

QString decodeConsoleOutput(const QByteArray& bytes) {
#ifdef Q_OS_WIN
    // A child started without a console of ours gets a new one in the OEM code page.
    unsigned codePage = GetConsoleOutputCP();
    // GetConsoleOutputCP gives 0 when this process has no console, as a windowed program usually
    // does.
    if (codePage == 0)
        codePage = GetOEMCP();
    return decodeCodePage(bytes, codePage);
#else
    return decodeCodePage(bytes, utf8CodePage);
#endif
}
