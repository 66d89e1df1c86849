#include "data/sources/routeros_target.h"

QString RouterosTarget::hostOf(const QString& gateway) {
    // Only "host:port"; a bare IPv6 address has more than one colon and stays whole.
    if (gateway.count(QLatin1Char(':')) == 1)
        return gateway.section(QLatin1Char(':'), 0, 0);
    return gateway;
}
