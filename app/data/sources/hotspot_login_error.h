#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Why the router refused a login, as the login page it answers a refused post with says
// (the router writes its error text into the page where the template shows it).
struct HotspotLoginRefusal {
    enum class Reason {
        InvalidCredentials, // "invalid username or password"
        UptimeLimit,        // "user … has reached uptime limit"
        TrafficLimit,       // "user … has reached traffic limit"
        SessionLimit,       // "no more sessions are allowed for user …"
        Other,              // a text of the router's that none of the above is
    };
    Reason reason = Reason::Other;
    // The router's own words, white space collapsed; it may name the user.
    QString text;

    // The voucher has nothing left to give: its time or its data is used up.
    bool usedUp() const { return reason == Reason::UptimeLimit || reason == Reason::TrafficLimit; }

    bool operator==(const HotspotLoginRefusal&) const = default;
};

// Reads the refusal out of a login page in one pass over it (a page is up to 1 MiB of
// outside input): the router's known error texts anywhere in the page's visible text, else
// the text of an element the template marks as the error (an id or class with "error" in
// it, or the standard template's #FF8080 colour).
namespace HotspotLoginError {

// The refusal `answer` states; absent when it states none. A text that `before` (the login
// page as served before the post) shows as well is part of the design, not a reason.
std::optional<HotspotLoginRefusal> read(QStringView answer, QStringView before = {});

// The reason of one of the router's error texts.
HotspotLoginRefusal::Reason classify(QStringView text);

// The reason's name in the router's own list of errors ("uptime-limit", …), for the log.
QString reasonName(HotspotLoginRefusal::Reason reason);

// Longer texts are cut to this many characters (an ellipsis ends them).
constexpr qsizetype maxTextLength = 200;

} // namespace HotspotLoginError
