#include "services/storage_service.h"

#include "log_capture.h"

#include <QCoroTask>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestStorageService : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;

    QString settingsPath() const { return _dir.filePath(u"settings.ini"_s); }

    std::unique_ptr<StorageService> open(const QString& path) {
        return QCoro::waitFor(
            StorageService::init(std::make_unique<QSettings>(path, QSettings::IniFormat)));
    }

private slots:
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

    // A store that cannot be written: its folder is a regular file.
    void failedSaveGivesFalseAndKeepsTheValue() {
        QFile blocker(_dir.filePath(u"not_a_folder"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const auto store = open(blocker.fileName() + u"/settings.ini"_s);

        LogCapture log;
        QVERIFY(!QCoro::waitFor(store->saveLocale(u"en"_s)));
        QCOMPARE(store->locale(), u"en"_s);
        QVERIFY(!QCoro::waitFor(store->saveVoucher(u"XYZ"_s)));
        QCOMPARE(store->voucher(), u"XYZ"_s);
        QVERIFY(!QCoro::waitFor(store->saveIsVoucher(true)));
        QCOMPARE(store->isVoucher(), std::optional<bool>(true));
        QVERIFY(!QCoro::waitFor(store->savePinnedNotification(false)));
        QCOMPARE(store->pinnedNotification(), false);
        QVERIFY(!QCoro::waitFor(store->saveFloatingWidget(true)));
        QCOMPARE(store->floatingWidget(), true);
        QVERIFY(!QCoro::waitFor(store->clearIsVoucher()));
        QCOMPARE(store->isVoucher(), std::nullopt);

        for (const char* operation :
             {"saveLocale", "saveVoucher", "saveIsVoucher", "savePinnedNotification",
              "saveFloatingWidget", "clearIsVoucher"})
            QCOMPARE(log.count(u"StorageService.%1 error: "_s.arg(QLatin1String(operation))), 1);

        // Once the store can be written again, a save reports its own success.
        QVERIFY(QFile::remove(blocker.fileName()));
        QVERIFY(QDir().mkdir(blocker.fileName()));
        QVERIFY(QCoro::waitFor(store->saveLocale(u"mg"_s)));
        QCOMPARE(open(blocker.fileName() + u"/settings.ini"_s)->locale(), u"mg"_s);
    }

    void successfulSaveLogsNothing() {
        const auto store = open(settingsPath());
        LogCapture log;
        QVERIFY(QCoro::waitFor(store->saveLocale(u"en"_s)));
        QVERIFY(!log.contains(u"StorageService"_s));
    }
};

QTEST_GUILESS_MAIN(TestStorageService)
#include "test_storage_service.moc"
