// Durations as RouterOS prints them (from the API and the status page) and the expiry
// dates of voucher comments: never negative, never out of the calendar.

#include "fuzz_support.h"

#include "core/utils/routeros_time.h"
#include "data/sources/mikhmon_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(Fuzz::bytes(data, size));
    if (const auto duration = RouterosTime::parse(text))
        Fuzz::check(duration->count() >= 0, "a duration is never negative", text);
    if (const auto date = MikhmonParser::parseExpiryDate(text)) {
        Fuzz::check(date->isValid(), "an expiry date is a valid date", text);
        Fuzz::check(date->date().year() >= 1 && date->date().year() <= 9999,
                    "an expiry date is within the years 1 to 9999", text);
    }
    return 0;
}
