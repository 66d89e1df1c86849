#include "fuzz_support.h"

#include <QLoggingCategory>

#include <cstdio>
#include <cstdlib>

namespace Fuzz {

namespace {
void quietLog() {
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
}
} // namespace

void fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "property failed: %s %s\n", what, qPrintable(detail));
    std::abort();
}

} // namespace Fuzz

// Before the first input: the application's debug log is switched off.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::quietLog();
    return 0;
}
