// zone.json beside the program: any document either is a zone or is refused whole.

#include "fuzz_support.h"

#include "data/models/zone_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ZoneConfig shipped = ZoneConfig::shipped();
    QString error;
    const auto zone = ZoneConfig::fromJson(Fuzz::bytes(data, size), shipped, &error);
    Fuzz::check(zone.has_value() == error.isEmpty(), "a refused document says why");
    return 0;
}
