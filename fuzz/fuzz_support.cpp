#include "fuzz_support.h"

#include <QLoggingCategory>

#include <cstdio>
#include <cstdlib>

namespace Fuzz {

void quietLog() {
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
}

void fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "property failed: %s %s\n", what, qPrintable(detail));
    std::abort();
}

} // namespace Fuzz
