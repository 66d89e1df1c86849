#include "core/localization/app_localizations.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QStringList kLanguages{u"fr"_s, u"en"_s, u"mg"_s};

// The catalog's keys in their fixed order.
const QStringList kCatalogKeys{
    u"app_title"_s,
    u"settings"_s,
    u"language"_s,
    u"developed_by"_s,
    u"dev_name"_s,
    u"dev_role"_s,
    u"info"_s,
    u"about_app"_s,
    u"portfolio"_s,
    u"url_open_failed"_s,
    u"refresh"_s,
    u"connected"_s,
    u"disconnected"_s,
    u"expired"_s,
    u"voucher_expired_hint"_s,
    u"network"_s,
    u"username"_s,
    u"username_helper"_s,
    u"password"_s,
    u"connect"_s,
    u"voucher_tab"_s,
    u"member_tab"_s,
    u"voucher_code"_s,
    u"connect_hint"_s,
    u"connect_empty"_s,
    u"connect_success"_s,
    u"disconnect"_s,
    u"disconnect_confirm"_s,
    u"disconnect_success"_s,
    u"disconnect_failed"_s,
    u"logout_unverified"_s,
    u"cancel"_s,
    u"wifi_networks"_s,
    u"wifi_networks_helper"_s,
    u"wifi_ssid"_s,
    u"wifi_password"_s,
    u"wifi_delete"_s,
    u"wifi_max"_s,
    u"add_network"_s,
    u"wifi_connecting"_s,
    u"wifi_connect_failed"_s,
    u"wifi_not_in_range"_s,
    u"wifi_location_denied"_s,
    u"wifi_location_settings"_s,
    u"wifi_permission"_s,
    u"wifi_disabled"_s,
    u"alert_50_title"_s,
    u"alert_50_body"_s,
    u"alert_100_title"_s,
    u"alert_100_body"_s,
    u"alert_expiry_title"_s,
    u"alert_expiry_body"_s,
    u"session_title"_s,
    u"session_help"_s,
    u"uptime"_s,
    u"time_left"_s,
    u"idle_time"_s,
    u"received"_s,
    u"sent"_s,
    u"address"_s,
    u"mac_address"_s,
    u"login_by"_s,
    u"plan_title"_s,
    u"profile"_s,
    u"expires_on"_s,
    u"expired_now"_s,
    u"validity"_s,
    u"valid_until"_s,
    u"valid_until_tooltip"_s,
    u"data_limit"_s,
    u"rate_limit"_s,
    u"gauge_title"_s,
    u"show_details"_s,
    u"hide_details"_s,
    u"user_mode_voucher"_s,
    u"user_mode_user"_s,
    u"source_rest"_s,
    u"source_html"_s,
    u"source_label"_s,
    u"no_session"_s,
    u"error_prefix"_s,
    u"no_api"_s,
    u"api_config"_s,
    u"api_user"_s,
    u"api_password"_s,
    u"api_port"_s,
    u"api_help"_s,
    u"api_saved"_s,
    u"test_connection"_s,
    u"network_config"_s,
    u"ssid"_s,
    u"gateway_ip"_s,
    u"saved"_s,
    u"pinned_notification"_s,
    u"pinned_summary"_s,
    u"floating_widget"_s,
    u"floating_widget_summary"_s,
    u"zone"_s,
    u"zone_info"_s,
    u"zone_info_helper"_s,
    u"notif_time"_s,
    u"notif_left"_s,
    u"rest_unavailable"_s,
    u"rest_fallback_note"_s,
    u"rest_session_not_found"_s,
    u"rest_timeout"_s,
    u"rest_refused"_s,
    u"rest_api_refused"_s,
    u"rest_generic"_s,
    u"refresh_error"_s,
    u"router_unreachable"_s,
    u"router_unreachable_hint"_s,
    u"last_read"_s,
    u"retry"_s,
    u"pricing"_s,
    u"pricing_hourly"_s,
    u"pricing_hourly_desc"_s,
    u"pricing_subscription"_s,
    u"pricing_daily"_s,
    u"pricing_daily_desc"_s,
    u"pricing_weekly"_s,
    u"pricing_weekly_desc"_s,
    u"pricing_monthly"_s,
    u"pricing_monthly_desc"_s,
    u"hour"_s,
    u"hours"_s,
    u"popular"_s,
    u"no_plan"_s,
    u"overlay_permission"_s,
    u"overlay_grant"_s,
    u"scan_qr"_s,
    u"scan_gallery"_s,
    u"scan_torch"_s,
    u"scan_text"_s,
    u"scan_text_hint"_s,
    u"scan_capture"_s,
    u"scan_text_ambiguous"_s,
    u"scan_text_not_found"_s,
    u"scan_text_error"_s,
    u"scan_hint"_s,
    u"qr_invalid"_s,
    u"qr_connecting"_s,
    u"qr_camera_error"_s,
    u"qr_connect_failed"_s,
    u"buy"_s,
    u"buy_voucher"_s,
    u"buy_voucher_hint"_s,
};

} // namespace

class TestAppLocalizations : public QObject {
    Q_OBJECT

private slots:
    void catalogHasThreeCompleteTablesInOrder() {
        QCOMPARE(kCatalogKeys.size(), 147);
        for (const QString& language : kLanguages) {
            QCOMPARE(AppLocalizations::keys(language), kCatalogKeys);
            for (const QString& key : kCatalogKeys) {
                const QString text = AppLocalizations::translate(language, key);
                QVERIFY2(!text.trimmed().isEmpty(), qPrintable(language + u'/' + key));
            }
        }
        QVERIFY(AppLocalizations::keys(u"de"_s).isEmpty());
        QVERIFY(AppLocalizations::keys(QString()).isEmpty());
    }

    void givenTexts_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en cancel") << u"en"_s << u"cancel"_s << u"Cancel"_s;
        QTest::newRow("fr cancel") << u"fr"_s << u"cancel"_s << u"Annuler"_s;
        QTest::newRow("mg gauge_title") << u"mg"_s << u"gauge_title"_s << u"fampiasana"_s;
        QTest::newRow("mg network") << u"mg"_s << u"network"_s << u"Wifi: "_s;
        QTest::newRow("fr network") << u"fr"_s << u"network"_s << u"Réseau : "_s;
        QTest::newRow("en network") << u"en"_s << u"network"_s << u"Network: "_s;
        QTest::newRow("fr disconnect_confirm")
            << u"fr"_s << u"disconnect_confirm"_s
            << u"Déconnecter ce téléphone du hotspot ? Le suivi de la session sera arrêté."_s;
        QTest::newRow("fr buy_voucher_hint")
            << u"fr"_s << u"buy_voucher_hint"_s
            << u"Après le paiement, saisissez le code reçu dans « Se connecter »."_s;
        QTest::newRow("en buy_voucher_hint") << u"en"_s << u"buy_voucher_hint"_s
                                             << u"After payment, enter the received code in "
                                                u"\"Connect\"."_s;
        QTest::newRow("fr wifi_connecting")
            << u"fr"_s << u"wifi_connecting"_s << u"Connexion au réseau WiFi\u2026"_s;
        QTest::newRow("mg alert_50_title")
            << u"mg"_s << u"alert_50_title"_s << u"50% amin'ny fotoana lany"_s;
        QTest::newRow("mg alert_expiry_body")
            << u"mg"_s << u"alert_expiry_body"_s << u"Fotoana sisa: "_s;
        for (const QString& language : kLanguages) {
            QTest::addRow("%s app_title", qPrintable(language))
                << language << u"app_title"_s << u"Vorla Wifi"_s;
            QTest::addRow("%s dev_name", qPrintable(language))
                << language << u"dev_name"_s << QStringLiteral(VORLA_DEV_NAME);
        }
    }
    void givenTexts() {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(AppLocalizations::translate(language, key), expected);
    }

    void unknownLanguageIsFrench_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("de") << u"de"_s;
        QTest::newRow("empty") << QString();
        QTest::newRow("upper-case FR") << u"FR"_s;
        QTest::newRow("fr_FR") << u"fr_FR"_s;
    }
    void unknownLanguageIsFrench() {
        QFETCH(QString, language);
        for (const QString& key : kCatalogKeys)
            QCOMPARE(AppLocalizations::translate(language, key),
                     AppLocalizations::translate(u"fr"_s, key));
    }

    void textThatIsNoKeyPassesThrough_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("unknown key") << u"no_such_key"_s;
        QTest::newRow("login message") << u"OK \u2014 alice"_s;
        QTest::newRow("key with a space") << u"cancel "_s;
        QTest::newRow("key in capitals") << u"CANCEL"_s;
    }
    void textThatIsNoKeyPassesThrough() {
        QFETCH(QString, text);
        for (const QString& language : kLanguages + QStringList{u"xx"_s})
            QCOMPARE(AppLocalizations::translate(language, text), text);
    }
};

QTEST_GUILESS_MAIN(TestAppLocalizations)
#include "test_app_localizations.moc"
