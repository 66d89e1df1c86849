// The decisions behind the screens, without QML: which state block shows, the voucher
// flag, the colour rules, the statistics rows, the tariff groups, the link check, the
// toolkit locale and the system's colour mode.

#include "app.h"
#include "controller_stack.h"
#include "core/theme/system_accessibility.h"
#include "core/theme/system_color_scheme.h"
#include "core/utils/formatters.h"
#include "data/models/zone_config.h"
#include "notification_counter.h"
#include "scripted_portal.h"
#include "services/purchase_link_service.h"
#include "test_clock.h"
#include "views/home_view.h"
#include "views/info_view.h"
#include "views/settings_view.h"
#include "widgets/session_stats_rows.h"

#include <QCoroTask>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <stdexcept>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace std::chrono;

// Feeds hand-built readings, addresses and system values to the static decision functions of the
// views, widgets and services, and compares the results with fixed answers. Readings start from
// one shared sample that each test alters. A few tests go further: they launch links through a
// recording function, change Windows settings, or run a whole controller stack over a scripted
// portal. Those touch process-wide state (the launch function, the two system singletons, the test
// clock), which later tests would inherit if it were left changed. The metatype declarations let
// the optional types travel through the QVariant-based data columns.
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<Duration>)

namespace {
// The expected texts further down derive from these numbers: 2048 bytes in reads "2.0 Ko", 1536
// bytes out reads "1.5 Ko", and 50 minutes left reads "50 min 0 s". Changing a figure here breaks
// those comparisons. No user, address or plan field is set, so a test adds just the one it is
// about.
SessionSnapshot statusPageReading() {
    SessionSnapshot s;
    s.connected = true;
    s.uptime = minutes(10);
    s.sessionTimeLeft = minutes(50);
    s.bytesIn = 2048;
    s.bytesOut = 1536;
    s.source = QStringLiteral("html");
    return s;
}

// Keeps the order of the rows, so one comparison of the lists checks which rows exist and also
// their sequence.
QStringList labelKeys(const QList<StatRow>& rows) {
    QStringList keys;
    for (const StatRow& row : rows)
        keys.append(row.labelKey);
    return keys;
}

// Makes one tariff for each category, in the given order and with duplicates kept, because the
// grouping depends on which neighbours share a category.
QList<ZoneTariff> tariffsWithCategories(const QStringList& categories) {
    QList<ZoneTariff> tariffs;
    for (const QString& category : categories) {
        ZoneTariff t;
        t.category = category;
        t.price = QStringLiteral("1 Ar");
        tariffs.append(t);
    }
    return tariffs;
}
} // namespace

// A slot whose name ends in _data fills the table for the slot of the same name, which then runs
// once per row. A failed QCOMPARE or QVERIFY returns from the slot at once, so clean-up that must
// happen anyway sits in scope guards.
class UiDecisionsTest : public QObject {
    Q_OBJECT

private slots:
    void stateBlock() {
        // No reading at all means loading; once there is a reading, its connected flag chooses
        // between the session and the way to connect.
        QCOMPARE(HomeView::blockFor(std::nullopt), HomeView::StateBlock::Loading);
        SessionSnapshot s = statusPageReading();
        QCOMPARE(HomeView::blockFor(s), HomeView::StateBlock::Session);
        s.connected = false;
        QCOMPARE(HomeView::blockFor(s), HomeView::StateBlock::NoSession);
        // Nothing ever read and the router unreachable: the way to connect, not a spinner.
        QCOMPARE(HomeView::blockFor(std::nullopt, true), HomeView::StateBlock::NoSession);
        // The case above switched this off. With a connected reading at hand, the unreachable flag
        // must not take the session block away.
        s.connected = true;
        QCOMPARE(HomeView::blockFor(s, true), HomeView::StateBlock::Session);
    }

    // The stored mode decides when there is one. Without it the user name does: a name starting
    // with "vc" in either case is a voucher, and no hyphen is needed, as "vcx" shows.
    void voucherFlag_data() {
        QTest::addColumn<std::optional<bool>>("stored");
        QTest::addColumn<std::optional<QString>>("user");
        QTest::addColumn<bool>("expected");
        QTest::newRow("VC prefix, no stored mode")
            << std::optional<bool>() << std::optional<QString>(QStringLiteral("VC-1234")) << true;
        QTest::newRow("lower-case vc")
            << std::optional<bool>() << std::optional<QString>(QStringLiteral("vcx")) << true;
        QTest::newRow("other name")
            << std::optional<bool>() << std::optional<QString>(QStringLiteral("rindra")) << false;
        // An optional holding an empty string is not the same as an empty optional; both have to
        // give false.
        QTest::newRow("empty name")
            << std::optional<bool>() << std::optional<QString>(QString()) << false;
        QTest::newRow("no name") << std::optional<bool>() << std::optional<QString>() << false;
        QTest::newRow("stored false wins")
            << std::optional<bool>(false) << std::optional<QString>(QStringLiteral("VC-1"))
            << false;
        // No user name here, so true can come from the stored mode alone.
        QTest::newRow("stored true wins")
            << std::optional<bool>(true) << std::optional<QString>() << true;
    }

    void voucherFlag() {
        QFETCH(std::optional<bool>, stored);
        QFETCH(std::optional<QString>, user);
        QFETCH(bool, expected);
        SessionSnapshot s = statusPageReading();
        s.user = user;
        QCOMPARE(HomeView::voucherFlag(stored, s), expected);
    }

    // The two columns use the percentage differently: the text shows it rounded, while the colour
    // rule compares the exact value with 80, which itself counts as critical. So 79.5 reads 80 %
    // and is not yet critical.
    void gaugeAndPercent_data() {
        QTest::addColumn<double>("percent");
        QTest::addColumn<int>("rounded");
        QTest::addColumn<bool>("critical");
        QTest::newRow("79.5: 80 %, still primary") << 79.5 << 80 << false;
        QTest::newRow("80") << 80.0 << 80 << true;
        // Tells rounding half up from rounding half to even, which would give 2.
        QTest::newRow("half rounds up") << 2.5 << 3 << false;
        QTest::newRow("99.5") << 99.5 << 100 << true;
        QTest::newRow("100") << 100.0 << 100 << true;
        QTest::newRow("0") << 0.0 << 0 << false;
    }

    void gaugeAndPercent() {
        QFETCH(double, percent);
        QFETCH(int, rounded);
        QFETCH(bool, critical);
        QCOMPARE(Formatters::roundedPercent(percent), rounded);
        QCOMPARE(HomeView::isGaugeCritical(percent), critical);
    }

    // Four conditions must hold together: a reading exists, it came from the status page, a
    // warning is present and the router is reachable. Each negative check below breaks one of
    // them.
    void apiWarningOnlyForStatusPageFigures() {
        const std::optional<QString> warning = QStringLiteral("rest_timeout");
        SessionSnapshot s = statusPageReading();
        QVERIFY(HomeView::showsApiWarning(s, warning));
        QVERIFY(!HomeView::showsApiWarning(s, std::nullopt));
        s.source = QStringLiteral("rest");
        QVERIFY(!HomeView::showsApiWarning(s, warning));
        QVERIFY(!HomeView::showsApiWarning(std::nullopt, warning));
        // An unreachable router has a card of its own.
        s.source = QStringLiteral("html");
        QVERIFY(!HomeView::showsApiWarning(s, warning, true));
    }

    void statsRowsOfAStatusPageReading() {
        const SessionSnapshot s = statusPageReading();
        // The current time goes in, yet the expected texts are fixed: for this reading the rows
        // must not depend on when the test runs.
        const QList<StatRow> rows = SessionStatsRows::rows(s, QDateTime::currentDateTime());
        QCOMPARE(labelKeys(rows), (QStringList{"uptime", "time_left", "received", "sent"}));
        QCOMPARE(rows[1].value, QStringLiteral("50 min 0 s"));
        // The text is already complete in value, so there is no key left to translate.
        QCOMPARE(rows[1].valueKey, QString());
        // Received is what the router sent (its bytes-out), sent what it received.
        QCOMPARE(rows[2].value, QStringLiteral("1.5 Ko"));
        QCOMPARE(rows[3].value, QStringLiteral("2.0 Ko"));
        // The home screen's short facts must swap the two directions just as the full rows do, or
        // the two lists would contradict each other.
        const QList<StatRow> facts = HomeView::factsOf(s);
        QCOMPARE(facts[0].labelKey, QStringLiteral("received"));
        QCOMPARE(facts[0].value, QStringLiteral("1.5 Ko"));
        QCOMPARE(facts[1].value, QStringLiteral("2.0 Ko"));
        // None of the plan fields is set in the sample, so the plan section has no rows at all,
        // not rows with dashes.
        QVERIFY(SessionStatsRows::planRows(s).isEmpty());
        QCOMPARE(SessionStatsRows::sourceKey(s), QStringLiteral("source_html"));
    }

    // The four basic rows stay in place when their figures are missing, each with a dash, unlike
    // the optional rows, which are left out.
    void statsRowsWithoutFiguresShowDashes() {
        SessionSnapshot s;
        s.source = QStringLiteral("rest");
        const QList<StatRow> rows = SessionStatsRows::rows(s, QDateTime::currentDateTime());
        QCOMPARE(rows.size(), 4);
        for (const StatRow& row : rows)
            QCOMPARE(row.value, QStringLiteral("—"));
        QCOMPARE(SessionStatsRows::sourceKey(s), QStringLiteral("source_rest"));
    }

    void optionalRowsInOrder() {
        // The optional rows follow the four basic ones, so the idle time has index 4 and the
        // address index 5.
        SessionSnapshot s = statusPageReading();
        s.idleTime = seconds(5);
        s.address = QStringLiteral("10.5.50.7");
        s.macAddress = QStringLiteral("AA:BB:CC:DD:EE:FF");
        s.loginBy = QStringLiteral("http-chap");
        const QList<StatRow> rows = SessionStatsRows::rows(s, QDateTime::currentDateTime());
        QCOMPARE(labelKeys(rows), (QStringList{"uptime", "time_left", "received", "sent",
                                               "idle_time", "address", "mac_address", "login_by"}));
        QCOMPARE(rows[5].value, QStringLiteral("10.5.50.7"));
    }

    // Both the time limit and the expiry date are shown under the label valid_until; with only a
    // limit of one hour the row reads "1 h".
    void planSection() {
        SessionSnapshot s = statusPageReading();
        s.limitUptime = hours(1);
        QList<StatRow> plan = SessionStatsRows::planRows(s);
        QCOMPARE(labelKeys(plan), QStringList{"valid_until"});
        QCOMPARE(plan[0].value, QStringLiteral("1 h"));
        QCOMPARE(plan[0].tooltipKey, QStringLiteral("valid_until_tooltip"));

        // A known expiry date is shown rather than the time limit.
        s.expiresAt = QDateTime(QDate(2025, 3, 5), QTime(7, 4));
        s.profile = QStringLiteral("ticket-1h");
        // 1024 × 1024 × 1024 bytes, which must read exactly "1.00 Go": the units step by 1024, not
        // by 1000.
        s.limitBytesTotal = 1073741824;
        s.rateLimit = QStringLiteral("2M/4M");
        plan = SessionStatsRows::planRows(s);
        QCOMPARE(labelKeys(plan),
                 (QStringList{"profile", "valid_until", "data_limit", "rate_limit"}));
        QCOMPARE(plan[1].value, QStringLiteral("05/03/2025  07:04"));
        QCOMPARE(plan[2].value, QStringLiteral("1.00 Go"));
        QCOMPARE(plan[3].tooltipKey, QString());
    }

    // Unknown input has a default: a source that is not recognised is labelled as the status page,
    // and a missing mode as an ordinary user.
    void sourceAndMode() {
        SessionSnapshot s;
        s.source = QStringLiteral("other");
        QCOMPARE(SessionStatsRows::sourceKey(s), QStringLiteral("source_html"));
        QCOMPARE(SessionStatsRows::modeKey(std::nullopt), QStringLiteral("user_mode_user"));
        QCOMPARE(SessionStatsRows::modeKey(false), QStringLiteral("user_mode_user"));
        QCOMPARE(SessionStatsRows::modeKey(true), QStringLiteral("user_mode_voucher"));
    }

    // The labels are listed in the order of the groups, hourly first. A language without labels of
    // its own falls back to the French ones.
    void tariffGroupsOfTheShippedZone_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("fr") << "fr" << QStringList{QString::fromUtf8("À l'heure"), "Abonnement"};
        QTest::newRow("en") << "en" << QStringList{"Hourly", "Subscription"};
        QTest::newRow("mg") << "mg" << QStringList{"Isan-ora", "Famandrihana"};
        QTest::newRow("unknown language is French")
            << "de" << QStringList{QString::fromUtf8("À l'heure"), "Abonnement"};
    }

    void tariffGroupsOfTheShippedZone() {
        QFETCH(QString, language);
        QFETCH(QStringList, labels);
        const QList<TariffGroup> groups =
            InfoView::tariffGroups(ZoneConfig::shipped().tariffs, language);
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups[0].label, labels[0]);
        QCOMPARE(groups[1].label, labels[1]);
        QCOMPARE(groups[0].tariffs.size(), 2);
        QCOMPARE(groups[1].tariffs.size(), 4);
        // Rows hold up to three tariffs, so the four subscriptions split into 3 + 1 and the last
        // one stands alone in the second row.
        const QList<QList<ZoneTariff>> rows = InfoView::rowsOf(groups[1].tariffs);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].size(), 3);
        QCOMPARE(rows[1].size(), 1);
        QCOMPARE(rows[1][0].price, QStringLiteral("50 000 Ar"));
        QVERIFY(rows[0][1].popular);
    }

    void tariffGroupsFollowRuns() {
        // Equal labels that are not consecutive form separate groups; an empty label is a
        // group of its own.
        const QList<TariffGroup> groups =
            InfoView::tariffGroups(tariffsWithCategories({"A", "A", "B", "A", "", ""}), "fr");
        QCOMPARE(groups.size(), 4);
        QCOMPARE(groups[0].tariffs.size(), 2);
        QCOMPARE(groups[2].label, QStringLiteral("A"));
        QCOMPARE(groups[3].label, QString());
        QCOMPARE(groups[3].tariffs.size(), 2);
        QVERIFY(InfoView::tariffGroups({}, "fr").isEmpty());
        // Seven tariffs fill rows of 3, 3 and 1; an empty list gives no row, not one empty row.
        QCOMPARE(InfoView::rowsOf(tariffsWithCategories({"", "", "", "", "", "", ""})).size(), 3);
        QVERIFY(InfoView::rowsOf({}).isEmpty());
    }

    // Only http and https addresses with a host are accepted. Surrounding spaces and the case of
    // the scheme do not matter.
    void checkedUrl_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https with fragment")
            << "https://wifizone.vorla.example/#paiement-en-ligne" << true;
        QTest::newRow("http") << "http://example.org/buy" << true;
        QTest::newRow("surrounding spaces") << "  https://example.org  " << true;
        QTest::newRow("upper-case scheme") << "HTTPS://example.org" << true;
        QTest::newRow("ftp") << "ftp://example.org/file" << false;
        QTest::newRow("mailto") << "mailto:shop@example.org" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        // The location settings are opened by their own call, never as an address.
        QTest::newRow("location settings") << "ms-settings:privacy-location" << false;
        // Wrong in two ways: a space inside the host and a percent sign not followed by two hex
        // digits.
        QTest::newRow("does not parse") << "http://exa mple.org/%zz" << false;
        QTest::newRow("empty") << "" << false;
        // Without a host the browser would guess one (or open a local file).
        QTest::newRow("http without a host") << "http:" << false;
        QTest::newRow("http with a path only") << "http:/buy" << false;
        QTest::newRow("http with an empty host") << "http:///buy" << false;
        QTest::newRow("https with a relative path") << "https:buy.html" << false;
        QTest::newRow("https with a port only") << "https://:443/buy" << false;
    }

    // Runs each address through the check alone and through the service, which must agree: an
    // accepted address is launched exactly once, a refused one never reaches the launch function
    // and open() gives false.
    void checkedUrl() {
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        QCOMPARE(UrlLauncher::checkedUrl(address).has_value(), accepted);

        // Declared before the service because the launch function keeps a reference to it.
        QList<QUrl> launched;
        PurchaseLinkService service(address, [&](const QUrl& url) {
            launched.append(url);
            return true;
        });
        QCOMPARE(QCoro::waitFor(service.open()), accepted);
        QCOMPARE(launched.size(), accepted ? 1 : 0);
    }

    // A launch function that returns false and one that throws must look the same to the caller:
    // open() yields false and no exception comes out of it. Each temporary service lives until the
    // end of its full expression, so it outlasts the coroutine that waitFor runs to completion.
    void launcherFailures() {
        const QString address = QStringLiteral("https://example.org/");
        QVERIFY(!QCoro::waitFor(
            PurchaseLinkService(address, [](const QUrl&) { return false; }).open()));
        QVERIFY(!QCoro::waitFor(PurchaseLinkService(address, [](const QUrl&) -> bool {
                                    throw std::runtime_error("no browser");
                                }).open()));

        // The process-wide launch function is what the screens use.
        QList<QUrl> launched;
        UrlLauncher::setLaunchFunction([&](const QUrl& url) {
            launched.append(url);
            return true;
        });
        QVERIFY(QCoro::waitFor(UrlLauncher::open(address)));
        QVERIFY(!QCoro::waitFor(UrlLauncher::open(QStringLiteral("ftp://example.org"))));
        // The one address outside http(s): Windows' location privacy settings, as it is.
        QVERIFY(QCoro::waitFor(UrlLauncher::openLocationSettings()));
        UrlLauncher::setLaunchFunction({});
        // Three calls were made but only two addresses arrive: ftp is turned down before the
        // launch function, while the location settings pass without the http(s) check.
        QCOMPARE(launched, (QList<QUrl>{QUrl(address),
                                        QUrl(QStringLiteral("ms-settings:privacy-location"))}));
        QCOMPARE(launched.last().toString(), QStringLiteral("ms-settings:privacy-location"));
    }

    // Malagasy is given the toolkit's English texts; English and French keep their own.
    void toolkitLocale() {
        QCOMPARE(toolkitLocaleFor(QStringLiteral("mg")), QStringLiteral("en"));
        QCOMPARE(toolkitLocaleFor(QStringLiteral("en")), QStringLiteral("en"));
        QCOMPARE(toolkitLocaleFor(QStringLiteral("fr")), QStringLiteral("fr"));
    }

#ifdef Q_OS_WIN
    // Windows keeps the app mode in the user's registry; the scheme reads it from there.
    void systemColourModeFromTheRegistry() {
        QSettings personalize(
            QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\"
                           "Themes\\Personalize"),
            QSettings::NativeFormat);
        const QString name = QStringLiteral("AppsUseLightTheme");
        // Invalid when the user has no such value. The guard then removes the value, since writing
        // something back would leave a setting that was not there before.
        const QVariant before = personalize.value(name);
        // Runs however the slot ends, also after a failed comparison. Being declared after the
        // settings object, it is destroyed first and can still write through it.
        const auto restore = qScopeGuard([&] {
            if (before.isValid())
                personalize.setValue(name, before);
            else
                personalize.remove(name);
        });
        SystemColorScheme* scheme = SystemColorScheme::instance();
        // The value asks whether apps use the light theme, so 0 means dark and 1 means light.
        for (const auto& [value, dark] : {std::pair{0, true}, std::pair{1, false}}) {
            personalize.setValue(name, value);
            // Makes sure the new value is in the registry before the scheme reads it.
            personalize.sync();
            scheme->setOverride(std::nullopt); // reads the system's mode again
            QCOMPARE(scheme->dark(), dark);
        }
    }
#endif

    // The system's text size and contrast settings, as read from Windows and the portal.
    void accessibilitySettings() {
        // Percentages from 100 to 225 are divided by 100. A value outside is ignored rather than
        // clamped: 226 gives 1.0, not 2.25. A missing value also gives 1.0.
        const std::pair<std::optional<int>, qreal> percents[] = {
            {150, 1.5}, {100, 1.0}, {225, 2.25}, {99, 1.0}, {226, 1.0}, {0, 1.0}, {{}, 1.0}};
        for (const auto& [percent, scale] : percents)
            QCOMPARE(SystemAccessibility::scaleFromPercent(percent), scale);
        // The portal's factor is taken as it is from 1.0 to 3.0; anything outside, NaN or missing
        // becomes 1.0, so 3.5 is not cut down to 3.0.
        const std::pair<std::optional<double>, qreal> factors[] = {
            {1.25, 1.25}, {1.0, 1.0},          {3.0, 3.0}, {0.5, 1.0},
            {3.5, 1.0},   {std::nan(""), 1.0}, {{}, 1.0}};
        for (const auto& [factor, scale] : factors)
            QCOMPARE(SystemAccessibility::scaleFromFactor(factor), scale);
        // Only the value 1 asks for high contrast; other numbers and a missing answer count as no.
        QVERIFY(SystemAccessibility::highContrastFromPortal(1u));
        QVERIFY(!SystemAccessibility::highContrastFromPortal(0u));
        QVERIFY(!SystemAccessibility::highContrastFromPortal(2u));
        QVERIFY(!SystemAccessibility::highContrastFromPortal(std::nullopt));

        SystemAccessibility* settings = SystemAccessibility::instance();
        settings->setHighContrastOverride(ContrastPalette::black());
        QVERIFY(settings->highContrast());
        QCOMPARE(settings->contrastPalette().window, QColor(Qt::black));
        // The instance is shared by the whole process, so the forced palette is taken off again
        // for the tests that follow.
        settings->setHighContrastOverride(std::nullopt);
        QCOMPARE(settings->highContrast(), false);
    }

#ifdef Q_OS_WIN
    // Windows keeps the text size in the registry and the animation switch in the system's
    // parameters; the settings read them from there, the same way on Windows as here.
    void textSizeAndAnimationsFromWindows() {
        QSettings accessibility(
            QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Accessibility"),
            QSettings::NativeFormat);
        const QString name = QStringLiteral("TextScaleFactor");
        const QVariant before = accessibility.value(name);
        // Keeps TRUE if the query below does not fill it in, so the guard would then turn
        // animations on.
        BOOL animating = TRUE;
        SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animating, 0);
        const auto restore = qScopeGuard([&] {
            if (before.isValid())
                accessibility.setValue(name, before);
            else
                accessibility.remove(name);
            // For this action Windows expects the value itself in the pointer parameter, not the
            // address of a variable, hence the two casts. The final 0 means the change is neither
            // saved to the user profile nor broadcast.
            SystemParametersInfoW(SPI_SETCLIENTAREAANIMATION, 0,
                                  reinterpret_cast<PVOID>(static_cast<INT_PTR>(animating)), 0);
            // Comes last, so the shared settings are read again after both values are back.
            SystemAccessibility::instance()->systemChanged();
        });
        accessibility.setValue(name, 150);
        accessibility.sync();
        // The null pointer stands for FALSE here and turns the animations off, which must show up
        // below as reduced motion.
        QVERIFY(SystemParametersInfoW(SPI_SETCLIENTAREAANIMATION, 0, nullptr, 0));
        SystemAccessibility* settings = SystemAccessibility::instance();
        // The change above was made without a broadcast, so the test has to announce it itself.
        settings->systemChanged();
        QCOMPARE(settings->textScale(), 1.5);
        QVERIFY(settings->reducedMotion());
    }
#endif

    void systemColourMode() {
        // A missing registry value counts as light, the same as 1.
        QVERIFY(SystemColorScheme::darkFromAppsUseLightTheme(0));
        QVERIFY(!SystemColorScheme::darkFromAppsUseLightTheme(1));
        QVERIFY(!SystemColorScheme::darkFromAppsUseLightTheme(std::nullopt));
        // The portal's 1 is dark and 2 is light. An empty result is a third answer, distinct from
        // light, and passes the decision on.
        QCOMPARE(SystemColorScheme::darkFromPortalColorScheme(1u), std::optional<bool>(true));
        QCOMPARE(SystemColorScheme::darkFromPortalColorScheme(2u), std::optional<bool>(false));
        // No preference: the palette decides.
        QCOMPARE(SystemColorScheme::darkFromPortalColorScheme(0u), std::optional<bool>());
        QCOMPARE(SystemColorScheme::darkFromPortalColorScheme(std::nullopt), std::optional<bool>());
        QPalette palette;
        // The window colour alone tips the result: a near-black grey makes the palette dark, a
        // near-white one makes it light.
        palette.setColor(QPalette::Window, QColor(0x1f, 0x1f, 0x1f));
        QVERIFY(SystemColorScheme::isDarkPalette(palette));
        palette.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
        QVERIFY(!SystemColorScheme::isDarkPalette(palette));

        SystemColorScheme* scheme = SystemColorScheme::instance();
        // Forcing both values in turn proves the override decides, whatever mode this machine is
        // in. It is removed at the end because the instance is shared.
        scheme->setOverride(true);
        QVERIFY(scheme->dark());
        scheme->setOverride(false);
        QVERIFY(!scheme->dark());
        scheme->setOverride(std::nullopt);
    }

    // A reading that brings nothing new tells only that a refresh ran: the home screen's
    // view and its rows stay as they are.
    void aReadingWithNothingNewRedrawsNothing() {
        const QDateTime now = QDateTime::currentDateTime();
        // Holds the clock still. Otherwise a second passing between the two refreshes could move
        // the time left and change a row although the page is the same.
        testClock.emplace(now);
        const auto restoreClock = qScopeGuard([] { testClock.reset(); });
        ScriptedPortal portal;
        // One identical page for each of the two refreshes.
        for (int i = 0; i < 2; ++i)
            portal.queueStatus(ScriptedPortal::page("10m", "50m", "alice"));
        ControllerStack stack(localZone(portal.gateway()));
        SessionController& c = *stack.controller;
        HomeView view;
        view.setController(&c);
        // The first refresh brings the view from loading to a session with its four rows; this is
        // the state the second one must leave alone.
        QCoro::waitFor(c.monitor()->refresh());
        QCOMPARE(view.stateBlock(), HomeView::StateBlock::Session);
        QCOMPARE(view.statsRows()->count(), 4);

        // The counters and spies are created after the first refresh, so they record the second
        // one only.
        NotificationCounter controllerNotified(c.monitor());
        NotificationCounter viewNotified(&view);
        QSignalSpy rowsChanged(view.statsRows(), &QAbstractItemModel::dataChanged);
        QSignalSpy rowsReset(view.statsRows(), &QAbstractItemModel::modelReset);
        QCoro::waitFor(c.monitor()->refresh());
        // Proves that the second refresh really asked the portal; without this the silence checked
        // below could mean that nothing ran.
        QCOMPARE(portal.statusRequests, 2);
        QCOMPARE(controllerNotified.notified(), QStringList{QStringLiteral("loading")});
        // Once when the refresh starts and once when it ends.
        QCOMPARE(controllerNotified.count(QStringLiteral("loading")), 2);
        QCOMPARE(viewNotified.notified(), QStringList());
        QCOMPARE(rowsChanged.count(), 0);
        QCOMPARE(rowsReset.count(), 0);
    }

    void settingsTexts() {
        // The host and the API port are joined with a colon. In the next case the gateway already
        // carries port 8080, which has to be replaced, not followed by a second port.
        QCOMPARE(SettingsView::apiEndpoint(QStringLiteral("192.168.88.1"), QStringLiteral("8728")),
                 QStringLiteral("192.168.88.1:8728"));
        // A gateway written with the web port shows the host the API is reached on.
        QCOMPARE(
            SettingsView::apiEndpoint(QStringLiteral("127.0.0.1:8080"), QStringLiteral("8729")),
            QStringLiteral("127.0.0.1:8729"));
        QCOMPARE(SettingsView::languageCodes(),
                 (QStringList{QStringLiteral("fr"), QStringLiteral("en"), QStringLiteral("mg")}));
        // Labels and codes match by position: index 0 is "fr" with Français, index 2 is "mg" with
        // Malagasy. Reordering one list without the other would select the wrong language.
        QCOMPARE(SettingsView::languageLabels().size(), 3);
        QCOMPARE(SettingsView::languageLabels()[0], QString::fromUtf8("Français"));
        QCOMPARE(SettingsView::languageLabels()[2], QStringLiteral("Malagasy"));
    }
};

// Supplies main(), creates the application object and runs the slots in the order they are
// declared. The moc output is included below because a class with Q_OBJECT defined in a source
// file needs its generated code in the same file.
QTEST_MAIN(UiDecisionsTest)
#include "test_ui_decisions.moc"
