#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Single-pass searches of a status page. Each reads the page in time proportional to its
// length whatever it holds (a page is up to 1 MiB of outside input read on the GUI thread),
// and finds what the loose patterns of the reader describe.
namespace HotspotPageScan {

// The byte counters "up / down" (the router's bytes-in, then bytes-out): two numbers around a
// slash, each with an optional size unit (KiB, MiB, GiB, KB, MB, GB, any case).
struct Counters {
    QStringView in;
    std::optional<QStringView> inUnit;
    QStringView out;
    std::optional<QStringView> outUnit;
};
// The first pair that has a size unit or stands alone in its element (">2.5 / 1<"), so that
// a date such as 15/01/2024 is never read as counters.
std::optional<Counters> counters(QStringView page);

// The value of the first <input …name="username"…value="…"> (the first such element tag,
// as the pattern <input[^>]*name="username"[^>]*value="([^"]*)" matches it).
std::optional<QString> inputValue(QStringView page);
// The text after the tag that holds the first name="username" followed by a closing ">"
// and some text (name="username"[^>]*>\s*([^<]+)), trimmed.
std::optional<QString> elementText(QStringView page);
// The first text after a "utilisateur" label (any case) that is a plausible user name:
// the next non-empty text between tags, one leading colon dropped, 1 to 64 characters
// without white space, not the label again, not an unexpanded "$(…)" variable.
std::optional<QString> labeledUser(QStringView page);

// A candidate user name as the label search accepts it, or absent.
std::optional<QString> cleanUser(QStringView text);

} // namespace HotspotPageScan
