// Time and allocations of a catalog lookup, which screens call freely while they build.

#include "alloc_counter.h"
#include "bench_support.h"

#include "core/localization/app_localizations.h"

#include <QElapsedTimer>
#include <QStringList>

namespace {

// Fresh copies, as a caller's own literals would be, not the catalog's shared keys.
QStringList copies(const QStringList& texts) {
    QStringList result;
    for (const QString& text : texts)
        result.append(QString(text.constData(), text.size()));
    return result;
}

} // namespace

int main() {
    using namespace Bench;
    section(QStringLiteral("AppLocalizations::translate"));

    const QStringList languages =
        copies({QStringLiteral("fr"), QStringLiteral("en"), QStringLiteral("mg")});
    const QString firstKey = QStringLiteral("app_title");

    const std::int64_t beforeBuild = AllocCounter::count();
    QElapsedTimer timer;
    timer.start();
    keep(AppLocalizations::translate(languages[0], firstKey).size());
    const qint64 buildNs = timer.nsecsElapsed();
    const std::int64_t buildAllocations = AllocCounter::count() - beforeBuild;
    row(QStringLiteral("first lookup (builds the catalog)"), nanoseconds(double(buildNs)),
        QStringLiteral("%1 allocations, once per process").arg(buildAllocations));

    const QStringList keys = copies(AppLocalizations::keys(languages[0]));
    for (const QString& language : languages)
        if (AppLocalizations::keys(language).size() != keys.size() || keys.size() != 138)
            row(QStringLiteral("catalog size"),
                QString::number(AppLocalizations::keys(language).size()),
                QStringLiteral("keys in '%1', 138 expected").arg(language));
    const qsizetype lookups = keys.size() * languages.size();

    const auto everyKey = [&] {
        for (const QString& language : languages)
            for (const QString& key : keys)
                keep(AppLocalizations::translate(language, key).size());
    };
    row(QStringLiteral("lookup, %1 keys x fr/en/mg").arg(keys.size()),
        nanoseconds(nanosecondsPerOperation(everyKey, int(lookups))),
        QStringLiteral("per lookup, median of 7 runs"));

    const QString unknownLanguage = QStringLiteral("de");
    const auto unknownLanguageLookups = [&] {
        for (const QString& key : keys)
            keep(AppLocalizations::translate(unknownLanguage, key).size());
    };
    row(QStringLiteral("lookup, unknown language (French table)"),
        nanoseconds(nanosecondsPerOperation(unknownLanguageLookups, int(keys.size()))),
        QStringLiteral("per lookup"));

    // A message already written out misses the language's table and the French one.
    const QStringList messages =
        copies({QStringLiteral("OK — alice"), QStringLiteral("Connexion perdue pendant le login"),
                QStringLiteral("")});
    const auto textLookups = [&] {
        for (const QString& language : languages)
            for (const QString& message : messages)
                keep(AppLocalizations::translate(language, message).size());
    };
    row(QStringLiteral("lookup, text that is no key (returned as is)"),
        nanoseconds(nanosecondsPerOperation(textLookups, int(languages.size() * messages.size()))),
        QStringLiteral("per lookup, mg/en miss twice"));

    if (!AllocCounter::available()) {
        row(QStringLiteral("allocations per lookup"), QStringLiteral("n/a"),
            QStringLiteral("allocation counting needs glibc"));
        return 0;
    }
    constexpr int rounds = 100;
    const std::int64_t before = AllocCounter::count();
    for (int round = 0; round < rounds; ++round) {
        everyKey();
        unknownLanguageLookups();
        textLookups();
    }
    const std::int64_t allocations = AllocCounter::count() - before;
    const qint64 total = rounds * (lookups + keys.size() + languages.size() * messages.size());
    row(QStringLiteral("allocations per lookup"),
        QString::number(double(allocations) / double(total), 'g', 3),
        QStringLiteral("%1 allocations in %2 lookups (all three kinds)")
            .arg(allocations)
            .arg(total));
    return 0;
}
