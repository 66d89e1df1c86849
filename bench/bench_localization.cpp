// Time and allocations of a catalog lookup, which screens call freely while they build.

#include "alloc_counter.h"
#include "bench_support.h"

#include "core/localization/app_localizations.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTest>

namespace {

// Fresh copies, as a caller's own literals would be, not the catalog's shared keys.
QStringList copies(const QStringList& texts) {
    QStringList result;
    for (const QString& text : texts)
        result.append(QString(text.constData(), text.size()));
    return result;
}

} // namespace

// Every iteration is one sweep: each key in each language, each key in a language the
// catalog does not hold, or texts that are no key (mg and en then miss twice).
class BenchLocalization : public QObject {
    Q_OBJECT

    const QStringList _languages =
        copies({QStringLiteral("fr"), QStringLiteral("en"), QStringLiteral("mg")});
    QStringList _keys;
    const QStringList _messages =
        copies({QStringLiteral("OK — alice"), QStringLiteral("Connexion perdue pendant le login"),
                QStringLiteral("")});

    void _sweep(const QString& kind) {
        if (kind == QLatin1String("known")) {
            for (const QString& language : _languages)
                for (const QString& key : _keys)
                    Bench::keep(AppLocalizations::translate(language, key).size());
        } else if (kind == QLatin1String("unknown language")) {
            const QString unknown = QStringLiteral("de");
            for (const QString& key : _keys)
                Bench::keep(AppLocalizations::translate(unknown, key).size());
        } else {
            for (const QString& language : _languages)
                for (const QString& message : _messages)
                    Bench::keep(AppLocalizations::translate(language, message).size());
        }
    }

    qint64 _buildNs = 0;

private slots:
    // The first lookup builds the catalog, once per process: it is measured before any
    // other, and its figure reported by firstLookup.
    void initTestCase() {
        const std::int64_t before = AllocCounter::count();
        QElapsedTimer timer;
        timer.start();
        Bench::keep(AppLocalizations::translate(_languages[0], QStringLiteral("app_title")).size());
        _buildNs = timer.nsecsElapsed();
        if (AllocCounter::available())
            qInfo("building the catalog: %lld allocations",
                  static_cast<long long>(AllocCounter::count() - before));
        _keys = copies(AppLocalizations::keys(_languages[0]));
        QVERIFY(!_keys.isEmpty());
    }
    void firstLookup() { QTest::setBenchmarkResult(double(_buildNs), QTest::WalltimeNanoseconds); }

    void sweep_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("every key x fr/en/mg") << QStringLiteral("known");
        QTest::newRow("every key, unknown language (French table)")
            << QStringLiteral("unknown language");
        QTest::newRow("texts that are no key x fr/en/mg") << QStringLiteral("no key");
    }
    void sweep() {
        QFETCH(QString, kind);
        QBENCHMARK {
            _sweep(kind);
        }
    }

    // Heap allocations of one sweep, as events per iteration.
    void allocations_data() { sweep_data(); }
    void allocations() {
        QFETCH(QString, kind);
        if (!AllocCounter::available())
            QSKIP("allocation counting needs glibc");
        constexpr int rounds = 100;
        const std::int64_t before = AllocCounter::count();
        for (int round = 0; round < rounds; ++round)
            _sweep(kind);
        QTest::setBenchmarkResult(double(AllocCounter::count() - before) / rounds, QTest::Events);
    }
};

QTEST_GUILESS_MAIN(BenchLocalization)
#include "bench_localization.moc"
