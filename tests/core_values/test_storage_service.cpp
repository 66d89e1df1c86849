#include "services/storage_service.h"

#include "log_capture.h"

#include <QCoroTask>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A settings format held in memory whose writes can be made to fail (file permissions do not
// stop a test that runs as root).
struct FlakyStore {
    static inline bool writable = true;
    static inline QSettings::SettingsMap contents;
    static inline QSettings::Format format = QSettings::InvalidFormat;

    static bool read(QIODevice&, QSettings::SettingsMap& map) {
        map = contents;
        return true;
    }
    static bool write(QIODevice&, const QSettings::SettingsMap& map) {
        if (!writable)
            return false;
        contents = map;
        return true;
    }
};

} // namespace

class TestStorageService : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;

    QString settingsPath() const { return _dir.filePath(u"settings.ini"_s); }

    std::unique_ptr<StorageService> open(const QString& path) {
        return QCoro::waitFor(
            StorageService::init(std::make_unique<QSettings>(path, QSettings::IniFormat)));
    }

private slots:
    void initTestCase() {
        FlakyStore::format =
            QSettings::registerFormat(u"store"_s, &FlakyStore::read, &FlakyStore::write);
        QVERIFY(FlakyStore::format != QSettings::InvalidFormat);
    }

    void init() {
        QVERIFY(_dir.isValid());
        QFile::remove(settingsPath());
    }

    void firstStartGivesDefaults() {
        const auto store = open(settingsPath());
        QCOMPARE(store->voucher(), QString());
        QCOMPARE(store->isVoucher(), std::nullopt);
        QCOMPARE(store->locale(), u"fr"_s);
        QCOMPARE(store->pinnedNotification(), true);
        QCOMPARE(store->floatingWidget(), false);
    }

    void valuesSurviveReopening() {
        {
            const auto store = open(settingsPath());
            QVERIFY(QCoro::waitFor(store->saveVoucher(u"ABC123"_s)));
            QVERIFY(QCoro::waitFor(store->saveIsVoucher(true)));
            QVERIFY(QCoro::waitFor(store->saveLocale(u"mg"_s)));
            QVERIFY(QCoro::waitFor(store->savePinnedNotification(false)));
            QVERIFY(QCoro::waitFor(store->saveFloatingWidget(true)));
        }
        const auto reopened = open(settingsPath());
        QCOMPARE(reopened->voucher(), u"ABC123"_s);
        QCOMPARE(reopened->isVoucher(), std::optional<bool>(true));
        QCOMPARE(reopened->locale(), u"mg"_s);
        QCOMPARE(reopened->pinnedNotification(), false);
        QCOMPARE(reopened->floatingWidget(), true);

        // Only the five keys are written.
        QSettings raw(settingsPath(), QSettings::IniFormat);
        QStringList keys = raw.allKeys();
        keys.sort();
        QCOMPARE(keys,
                 (QStringList{u"vorla_floating_widget"_s, u"vorla_locale"_s, u"vorla_pinned"_s,
                              u"vorla_voucher"_s, u"vorla_voucher_mode"_s}));
    }

    void emptyVoucherIsStoredAsEmptyText() {
        {
            const auto store = open(settingsPath());
            QVERIFY(QCoro::waitFor(store->saveVoucher(u"ABC123"_s)));
            QVERIFY(QCoro::waitFor(store->saveVoucher(QString())));
            QCOMPARE(store->voucher(), QString());
        }
        QSettings raw(settingsPath(), QSettings::IniFormat);
        QVERIFY(raw.contains(u"vorla_voucher"_s));
        QCOMPARE(open(settingsPath())->voucher(), QString());
    }

    void clearIsVoucherMakesTheModeAbsent() {
        const auto store = open(settingsPath());
        QVERIFY(QCoro::waitFor(store->saveIsVoucher(false)));
        QCOMPARE(store->isVoucher(), std::optional<bool>(false));
        QCOMPARE(open(settingsPath())->isVoucher(), std::optional<bool>(false));

        QVERIFY(QCoro::waitFor(store->clearIsVoucher()));
        QCOMPARE(store->isVoucher(), std::nullopt);
        QCOMPARE(open(settingsPath())->isVoucher(), std::nullopt);
        QVERIFY(!QSettings(settingsPath(), QSettings::IniFormat).contains(u"vorla_voucher_mode"_s));
    }

    void savedValueIsReadableInTheSameTurn() {
        const auto store = open(settingsPath());
        QCoro::Task<bool> saving = store->saveLocale(u"en"_s);
        QCOMPARE(store->locale(), u"en"_s);
        QVERIFY(QCoro::waitFor(std::move(saving)));
    }

    // A store whose writes fail until it is made writable again.
    void failedSaveGivesFalseAndKeepsTheValue() {
        FlakyStore::writable = false;
        FlakyStore::contents = {{u"vorla_voucher_mode"_s, true}};
        const QString path = _dir.filePath(u"flaky.store"_s);
        QFile file(path);
        // QSettings calls the format's reader only for a file that exists and is not empty.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("-") == 1);
        file.close();
        const auto store = QCoro::waitFor(
            StorageService::init(std::make_unique<QSettings>(path, FlakyStore::format)));
        QCOMPARE(store->isVoucher(), std::optional<bool>(true));

        LogCapture log;
        QVERIFY(!QCoro::waitFor(store->clearIsVoucher()));
        QCOMPARE(store->isVoucher(), std::nullopt);
        QVERIFY(!QCoro::waitFor(store->saveLocale(u"en"_s)));
        QCOMPARE(store->locale(), u"en"_s);
        QVERIFY(!QCoro::waitFor(store->saveVoucher(u"XYZ"_s)));
        QCOMPARE(store->voucher(), u"XYZ"_s);
        QVERIFY(!QCoro::waitFor(store->saveIsVoucher(false)));
        QCOMPARE(store->isVoucher(), std::optional<bool>(false));
        QVERIFY(!QCoro::waitFor(store->savePinnedNotification(false)));
        QCOMPARE(store->pinnedNotification(), false);
        QVERIFY(!QCoro::waitFor(store->saveFloatingWidget(true)));
        QCOMPARE(store->floatingWidget(), true);
        for (const char* operation :
             {"clearIsVoucher", "saveLocale", "saveVoucher", "saveIsVoucher",
              "savePinnedNotification", "saveFloatingWidget"})
            QCOMPARE(log.count(u"StorageService.%1 error: "_s.arg(QLatin1String(operation))), 1);
        QCOMPARE(FlakyStore::contents.value(u"vorla_voucher_mode"_s), QVariant(true));

        // Once the store can be written again, a save reports its own success.
        FlakyStore::writable = true;
        QVERIFY(QCoro::waitFor(store->saveLocale(u"mg"_s)));
        QCOMPARE(FlakyStore::contents.value(u"vorla_locale"_s), QVariant(u"mg"_s));
    }

#ifdef Q_OS_WIN
    // Without a store of its own the service keeps the settings in the user's registry.
    // Whatever the user had there is put back afterwards.
    void defaultStoreIsTheUsersRegistry() {
        const QString key = u"HKEY_CURRENT_USER\\Software\\Vorla\\VorlaWifi"_s;
        QVariantMap before;
        {
            QSettings registry(key, QSettings::NativeFormat);
            for (const QString& name : registry.allKeys())
                before.insert(name, registry.value(name));
            registry.clear();
        }
        const auto restore = qScopeGuard([&] {
            QSettings registry(key, QSettings::NativeFormat);
            registry.clear();
            for (auto it = before.cbegin(); it != before.cend(); ++it)
                registry.setValue(it.key(), it.value());
        });

        {
            const auto store = QCoro::waitFor(StorageService::init());
            QCOMPARE(store->locale(), u"fr"_s);
            QVERIFY(QCoro::waitFor(store->saveLocale(u"mg"_s)));
            QVERIFY(QCoro::waitFor(store->saveIsVoucher(false)));
            QVERIFY(QCoro::waitFor(store->saveVoucher(QString())));
        }
        QCOMPARE(QSettings(key, QSettings::NativeFormat).value(u"vorla_locale"_s).toString(),
                 u"mg"_s);
        const auto reopened = QCoro::waitFor(StorageService::init());
        QCOMPARE(reopened->locale(), u"mg"_s);
        QCOMPARE(reopened->isVoucher(), std::optional<bool>(false));
        QCOMPARE(reopened->voucher(), QString());
    }
#endif

    void successfulSaveLogsNothing() {
        const auto store = open(settingsPath());
        LogCapture log;
        QVERIFY(QCoro::waitFor(store->saveLocale(u"en"_s)));
        QVERIFY(!log.contains(u"StorageService"_s));
    }
};

QTEST_GUILESS_MAIN(TestStorageService)
#include "test_storage_service.moc"
