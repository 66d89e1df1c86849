// Every key that the screens or the C++ behind them ask the catalog for is in each of its
// three tables: the keys written in the sources, and the keys the C++ hands the screens.
#include "core/localization/app_localizations.h"
#include "data/repositories/hotspot_reading.h"
#include "services/hotspot_wifi_service.h"
#include "services/unmanaged_wifi_service.h"
#include "widgets/session_stats_rows.h"

#include <QDirIterator>
#include <QFile>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QStringList kLanguages{u"fr"_s, u"en"_s, u"mg"_s};

// Where each key was asked for, for the failure message.
using Asked = QMultiMap<QString, QString>;

// The text between the parenthesis at `open` and the one that closes it.
QString argumentsAt(const QString& source, qsizetype open) {
    int depth = 0;
    for (qsizetype i = open; i < source.size(); ++i) {
        if (source[i] == u'(')
            ++depth;
        else if (source[i] == u')' && --depth == 0)
            return source.mid(open + 1, i - open - 1);
    }
    return {};
}

void addLiterals(Asked& asked, const QString& text, const QString& where) {
    static const QRegularExpression literal(uR"re("([^"\\]+)")re"_s);
    for (const auto& match : literal.globalMatch(text))
        asked.insert(match.captured(1), where);
}

// In QML: the literal arguments of L10n.t and the literals bound to a property whose name
// ends in "Key". In C++: the literal arguments of the controller's tr and _text, and the
// key of a CatalogText (its first argument; the others are values).
Asked keysWrittenInSources() {
    static const QRegularExpression qmlCall(uR"re(\bL10n\.t\()re"_s);
    static const QRegularExpression qmlKeyProperty(uR"re(\w+Key\s*:\s*("[^"]*"))re"_s);
    static const QRegularExpression cppCall(uR"re((?<![\w.:>])(?:tr|_tr|_text)\()re"_s);
    static const QRegularExpression catalogText(
        u"\\bCatalogText\\(\\s*(?:QStringLiteral\\(|u)?(\"[^\"]+\")"_s);
    Asked asked;
    QDirIterator files(QStringLiteral(VORLA_APP_SOURCE_DIR), {u"*.qml"_s, u"*.cpp"_s, u"*.h"_s},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.endsWith(u"app_localizations.cpp"))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString source = QString::fromUtf8(file.readAll());
        const QString where = QDir(QStringLiteral(VORLA_APP_SOURCE_DIR)).relativeFilePath(path);
        const bool qml = path.endsWith(u".qml");
        for (const auto& match : (qml ? qmlCall : cppCall).globalMatch(source))
            addLiterals(asked, argumentsAt(source, match.capturedEnd() - 1), where);
        if (qml)
            for (const auto& match : qmlKeyProperty.globalMatch(source))
                addLiterals(asked, match.captured(1), where);
        else
            for (const auto& match : catalogText.globalMatch(source))
                addLiterals(asked, match.captured(1), where);
    }
    return asked;
}

// The keys the C++ hands the screens as values: the statistics card's rows, its source
// and mode chips, and the warning shown when the API picture is missing.
Asked keysHandedToScreens() {
    Asked asked;
    const QDateTime now(QDate(2025, 3, 1), QTime(12, 0));
    const SessionSnapshot full{.connected = true,
                               .user = u"vc-1"_s,
                               .uptime = 60s,
                               .sessionTimeLeft = 60s,
                               .idleTime = 1s,
                               .bytesIn = 1,
                               .bytesOut = 1,
                               .address = u"10.0.0.2"_s,
                               .macAddress = u"00:11:22:33:44:55"_s,
                               .loginBy = u"http-chap"_s,
                               .profile = u"1h"_s,
                               .rateLimit = u"1M/1M"_s,
                               .limitBytesTotal = 1,
                               .limitUptime = 1h,
                               .expiresAt = now.addDays(1),
                               .source = u"rest"_s};
    for (const StatRow& row : SessionStatsRows::rows(full, now) + SessionStatsRows::planRows(full))
        for (const QString& key : {row.labelKey, row.tooltipKey})
            if (!key.isEmpty())
                asked.insert(key, u"SessionStatsRows"_s);
    SessionSnapshot fromPage = full;
    fromPage.source = u"html"_s;
    for (const SessionSnapshot& snapshot : {full, fromPage})
        asked.insert(SessionStatsRows::sourceKey(snapshot), u"SessionStatsRows::sourceKey"_s);
    for (const std::optional<bool> voucher : {std::optional<bool>(true), {false}, {}})
        asked.insert(SessionStatsRows::modeKey(voucher), u"SessionStatsRows::modeKey"_s);

    // Every warning a reading can carry.
    const QMetaEnum problems = QMetaEnum::fromType<HotspotReading::ApiProblem>();
    for (int i = 0; i < problems.keyCount(); ++i)
        if (const auto key =
                HotspotReading::warningKey(HotspotReading::ApiProblem(problems.value(i))))
            asked.insert(*key, u"HotspotReading"_s);

    // The Wi-Fi services' results, which the controller shows in the interface's language
    // (a cancelled attempt shows nothing).
    for (const QLatin1String key :
         {WifiResult::connectFailed, WifiResult::notInRange, WifiResult::locationDenied,
          WifiResult::permissionDenied, WifiResult::wrongPassphrase, WifiResult::disabled})
        asked.insert(key, u"WifiResult"_s);
    asked.insert(UnmanagedWifiService().unavailableReason().value_or(QString()),
                 u"UnmanagedWifiService"_s);
    return asked;
}

} // namespace

class TestCatalogKeys : public QObject {
    Q_OBJECT

private slots:
    // The scan itself must work, or the check below would pass on nothing: a key from a QML
    // call, one from a QML key property, one from the controller and one from the API client.
    void scanFindsKnownKeys() {
        const Asked written = keysWrittenInSources();
        for (const QString& known :
             {u"cancel"_s, u"source_html"_s, u"refresh_error"_s, u"api_no_answer"_s})
            QVERIFY2(written.contains(known), qPrintable(known));
        QVERIFY(!written.contains(u"arrow_back"_s)); // an icon name, not a key
        QVERIFY(!written.contains(u"!trap"_s));      // a value written into a CatalogText
    }

    void keysAskedFor_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("where");
        Asked asked = keysHandedToScreens();
        asked.unite(keysWrittenInSources());
        for (const QString& key : asked.uniqueKeys())
            QTest::addRow("%s", qPrintable(key))
                << key << QStringList(asked.values(key)).join(", ");
    }
    void keysAskedFor() {
        QFETCH(QString, key);
        QFETCH(QString, where);
        for (const QString& language : kLanguages)
            QVERIFY2(AppLocalizations::keys(language).contains(key),
                     qPrintable(u"'%1' (asked for in %2) is missing from the '%3' table"_s.arg(
                         key, where, language)));
    }
};

QTEST_GUILESS_MAIN(TestCatalogKeys)
#include "test_catalog_keys.moc"
