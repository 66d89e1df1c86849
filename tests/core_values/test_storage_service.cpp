#include "services/storage_service.h"

#include "log_capture.h"

#include <QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <sys/stat.h>
#endif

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

#ifdef Q_OS_UNIX
    // A disk that fills up while the file is written (here: a file size limit, as root
    // cannot be denied a write): the save says so and the previous file stays whole. Cut at
    // a page's end, the write reports no error of its own.
    void failedWriteKeepsThePreviousFile_data() {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("size");
        QTest::newRow("nothing fits") << 32 << 200;
        QTest::newRow("cut after a page") << 4096 << 9000;
    }
    void failedWriteKeepsThePreviousFile() {
        QFETCH(int, limit);
        QFETCH(int, size);
        const QString voucher(size, u'V');
        {
            const auto store = open(settingsPath());
            QVERIFY(QCoro::waitFor(store->saveVoucher(u"K7Q2-9XPM"_s)));
            QVERIFY(QCoro::waitFor(store->saveLocale(u"mg"_s)));
        }
        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        const auto store = open(settingsPath());
        LogCapture log;
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit tight = saved;
        tight.rlim_cur = rlim_t(limit);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
        const bool written = QCoro::waitFor(store->saveVoucher(voucher));
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!written);
        QCOMPARE(log.count(u"StorageService.saveVoucher error: "_s), 1);
        QCOMPARE(store->voucher(), voucher);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        file.close();
        QCOMPARE(open(settingsPath())->voucher(), u"K7Q2-9XPM"_s);
        QCOMPARE(QDir(_dir.path()).entryList({u"settings.ini*"_s}, QDir::Files | QDir::Hidden),
                 QStringList{u"settings.ini"_s});

        // The next save that can be written carries every value in force.
        QVERIFY(QCoro::waitFor(store->savePinnedNotification(false)));
        const auto reopened = open(settingsPath());
        QCOMPARE(reopened->voucher(), voucher);
        QCOMPARE(reopened->locale(), u"mg"_s);
        QCOMPARE(reopened->pinnedNotification(), false);
    }
#endif

    void damagedFileIsKeptAsideAndWhatReadsIsKept_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("damaged section header") << QByteArray(
            "[General\nvorla_voucher=K7Q2-9XPM\nvorla_locale=mg\nvorla_pinned=false\n");
        QTest::newRow("cut in the middle of a line") << QByteArray(
            "[General]\nvorla_voucher=K7Q2-9XPM\nvorla_locale=mg\nvorla_pinned=false\nvorla_fl");
        QTest::newRow("garbage between the keys")
            << QByteArray("[General]\nvorla_voucher=K7Q2-9XPM\n\x01\xff\xfe\nvorla_locale=mg\n"
                          "vorla_pinned=false\n");
    }
    void damagedFileIsKeptAsideAndWhatReadsIsKept() {
        QFETCH(QByteArray, contents);
        for (const QString& name : QDir(_dir.path()).entryList({u"settings.ini.damaged-*"_s}))
            QFile::remove(_dir.filePath(name));
        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();

        LogCapture log;
        {
            const auto store = open(settingsPath());
            QCOMPARE(store->voucher(), u"K7Q2-9XPM"_s);
            QCOMPARE(store->locale(), u"mg"_s);
            QCOMPARE(store->pinnedNotification(), false);
            QVERIFY(QCoro::waitFor(store->saveFloatingWidget(true)));
        }
        QCOMPARE(log.count(u"StorageService.init error: "_s), 1);
        const QStringList aside = QDir(_dir.path()).entryList({u"settings.ini.damaged-*"_s});
        QCOMPARE(aside.size(), 1);
        QFile kept(_dir.filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), contents);

        // The file in place is whole again, every key in its one section.
        QSettings raw(settingsPath(), QSettings::IniFormat);
        QStringList keys = raw.allKeys();
        keys.sort();
        QCOMPARE(keys, (QStringList{u"vorla_floating_widget"_s, u"vorla_locale"_s,
                                    u"vorla_pinned"_s, u"vorla_voucher"_s}));
        const auto reopened = open(settingsPath());
        QCOMPARE(reopened->voucher(), u"K7Q2-9XPM"_s);
        QCOMPARE(reopened->floatingWidget(), true);
        QCOMPARE(log.count(u"StorageService.init error: "_s), 1);
    }

    // Two damages in one second, and more than are kept: each copy keeps its own contents,
    // and only the oldest go.
    void everyDamagedCopyIsKeptUpToABound() {
        const auto copies = [this] {
            return QDir(_dir.path()).entryList({u"settings.ini.damaged-*"_s}, QDir::Files);
        };
        for (const QString& name : copies())
            QFile::remove(_dir.filePath(name));
        const int damages = SettingsFile::damagedCopiesKept + 2;
        for (int i = 1; i <= damages; ++i) {
            QFile file(settingsPath());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray("[General\nvorla_voucher=V") + QByteArray::number(i) + '\n');
            file.close();
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(u"^StorageService.init error: .*is damaged"_s));
            QCOMPARE(open(settingsPath())->voucher(), u"V%1"_s.arg(i));
        }
        QStringList kept;
        for (const QString& name : copies()) {
            QFile copy(_dir.filePath(name));
            QVERIFY(copy.open(QIODevice::ReadOnly));
            kept << QString::fromLatin1(copy.readAll()).section(u'=', 1).trimmed();
        }
        kept.sort();
        QStringList newest;
        for (int i = damages - SettingsFile::damagedCopiesKept + 1; i <= damages; ++i)
            newest << u"V%1"_s.arg(i);
        newest.sort();
        QCOMPARE(kept, newest);
    }

#ifdef Q_OS_UNIX
    // The application's own store: its folder, the file and the copies of a damaged one can
    // be read by their owner alone, whatever the umask, and what an interrupted save left
    // beside the file (QSaveFile's and the scratch files) is gone at the next start.
    void applicationSettingsAreTheUsersAlone() {
        const QString folder = QFileInfo(QSettings(QSettings::IniFormat, QSettings::UserScope,
                                                   u"Vorla"_s, u"VorlaWifi"_s)
                                             .fileName())
                                   .absolutePath();
        QVERIFY(folder.endsWith(u"/Vorla"_s));
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, QFile::Permissions(0x7755)));
        const auto write = [&](const QString& name, const QByteArray& contents) {
            QFile file(QDir(folder).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
            file.close();
            QVERIFY(file.setPermissions(QFile::Permissions(0x6644)));
        };
        write(u"VorlaWifi.ini"_s, "[General]\nvorla_voucher=K7Q2-9XPM\n");
        write(u"VorlaWifi.ini.damaged-20260101-101010"_s, "[General\nvorla_voucher=OLD1\n");
        const QStringList leftovers{u"VorlaWifi.ini.aB3dE9"_s, u"VorlaWifi.ini.new"_s,
                                    u"VorlaWifi.ini.new.Xy12Zt"_s, u"VorlaWifi.ini.salvage"_s};
        for (const QString& name : leftovers)
            write(name, "[General]\nvorla_voucher=K7Q2-9XPM\n");
        write(u"notes.txt"_s, "the user's own");

        const mode_t previousMask = ::umask(0);
        const auto restoreMask = qScopeGuard([&] { ::umask(previousMask); });
        {
            const auto store = QCoro::waitFor(StorageService::init());
            QCOMPARE(store->voucher(), u"K7Q2-9XPM"_s);
            QVERIFY(QCoro::waitFor(store->saveLocale(u"mg"_s)));
        }
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        QCOMPARE(names, (QStringList{u"VorlaWifi.ini"_s, u"VorlaWifi.ini.damaged-20260101-101010"_s,
                                     u"notes.txt"_s}));
        const QFile::Permissions others(0x0077);
        QCOMPARE(QFileInfo(folder).permissions() & others, QFile::Permissions());
        for (const QString& name : names.mid(0, 2))
            QCOMPARE(QFileInfo(QDir(folder).filePath(name)).permissions() & others,
                     QFile::Permissions());

        // A folder and a file made from nothing are the user's alone too.
        QDir(folder).removeRecursively();
        {
            const auto store = QCoro::waitFor(StorageService::init());
            QVERIFY(QCoro::waitFor(store->saveVoucher(u"K7Q2-9XPM"_s)));
        }
        QCOMPARE(QFileInfo(folder).permissions() & others, QFile::Permissions());
        QCOMPARE(QFileInfo(QDir(folder).filePath(u"VorlaWifi.ini"_s)).permissions() & others,
                 QFile::Permissions());
        QDir(folder).removeRecursively();
    }
#endif

#ifdef Q_OS_UNIX
    // Settings kept elsewhere through a link (not made yet at the first start): a save
    // writes the link's target, and the link stays.
    void linkedSettingsStayALink() {
        QTemporaryDir elsewhere;
        const QString real = elsewhere.filePath(u"VorlaWifi.ini"_s);
        QFile::remove(settingsPath());
        QVERIFY(QFile::link(real, settingsPath()));
        {
            const auto store = open(settingsPath());
            QVERIFY(QCoro::waitFor(store->saveVoucher(u"K7Q2-9XPM"_s)));
            QVERIFY(QCoro::waitFor(store->saveLocale(u"mg"_s)));
        }
        QVERIFY(QFileInfo(settingsPath()).isSymLink());
        QCOMPARE(open(settingsPath())->locale(), u"mg"_s);
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"VorlaWifi.ini"_s});
        QFile::remove(settingsPath());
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
