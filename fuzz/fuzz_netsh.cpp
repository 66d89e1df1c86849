// The console output of netsh, in whatever code page the console wrote it, through the
// decoders and the four readers of its fields.

#include "fuzz_support.h"

#include "services/console_codec.h"
#include "services/windows_netsh_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte is read below as a selector, so an empty input has to stop here.
    if (size == 0)
        return 0;
    const QByteArray bytes = Fuzz::bytes(data + 1, size - 1);
    // The first byte picks the page for the third decoding: 6 % 4 = 2 selects 1252.
    const unsigned pages[] = {65001, 850, 1252, 437};
    const QString cp850 = decodeCp850(bytes);
    Fuzz::check(cp850.size() == bytes.size(), "code page 850 maps every byte to one character");
    for (const QString& text :
         {decodeConsoleOutput(bytes), cp850, decodeCodePage(bytes, pages[data[0] % 4])}) {
        // The last label holds characters that are special in a regular expression.
        for (const QString& label : {QStringLiteral("SSID"), QStringLiteral("Name"),
                                     QStringLiteral("Nom"), QStringLiteral("a.b*c")}) {
            if (const auto value = parseNetshField(text, label))
                Fuzz::check(!value->isEmpty() && value->trimmed() == *value,
                            "a field's value is trimmed and not empty");
        }
        // These results are dropped: the calls pass as long as they return without crashing,
        // whatever they make of the text.
        parseNetshSsid(text);
        parseNetshInterfaceName(text);
        isNetshDhcpDisabled(text);
        isNetshLocationDenied(text);
        parseNetshVisibleNetworks(text);
    }
    return 0;
}
