#include "services/credential_store.h"
#include "services/storage_service.h"

#include "log_capture.h"

#include <QCoroTask>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#ifdef Q_OS_WIN
#include <windows.h>

#include <wincred.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// What the system's keychain itself holds under the service and key, read without QtKeychain:
// libsecret's secret-tool on Linux, the Credential Manager's own calls on Windows (there the
// entry's presence: its blob's encoding is QtKeychain's business).
std::optional<QString> held(const QString& service, const QString& key) {
#ifdef Q_OS_WIN
    const std::wstring target = CredentialStore(service).entryName(key).toStdWString();
    PCREDENTIALW credential = nullptr;
    if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &credential))
        return std::nullopt;
    CredFree(credential);
    return QString();
#else
    QProcess tool;
    tool.start(QStringLiteral(VORLA_SECRET_TOOL), {u"lookup"_s, u"server"_s, service, u"user"_s,
                                                   CredentialStore(service).entryName(key)});
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(tool.readAllStandardOutput());
#endif
}

bool heldAs(const QString& service, const QString& key, const QString& secret) {
    const std::optional<QString> value = held(service, key);
#ifdef Q_OS_WIN
    Q_UNUSED(secret);
    return value.has_value();
#else
    return value == secret;
#endif
}

QString uniqueService() {
    return u"Vorla Wifi test "_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The real keychain, made to fail on the operations a test names.
class FailingKeychain : public CredentialStore {
public:
    using CredentialStore::CredentialStore;
    bool failWrites = false;
    bool failRemovals = false;
    // Called before each write reaches the keychain: what the settings hold at that moment.
    std::function<void()> beforeWrite;

    QCoro::Task<bool> write(QString key, QString secret) override {
        if (beforeWrite)
            beforeWrite();
        if (failWrites)
            co_return false;
        co_return co_await CredentialStore::write(key, secret);
    }
    QCoro::Task<bool> remove(QString key) override {
        if (failRemovals)
            co_return false;
        co_return co_await CredentialStore::remove(key);
    }
};

// A settings format held in memory whose writes can be made to fail (root cannot be denied
// a file write).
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

class TestKeychainStore : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;
    QString _service;

    QString settingsPath() const { return _dir.filePath(u"settings.ini"_s); }
    QByteArray settingsText() const {
        QFile file(settingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeSettings(const QByteArray& text) {
        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    std::unique_ptr<StorageService> open(std::unique_ptr<CredentialStore> keychain = nullptr) {
        if (!keychain)
            keychain = std::make_unique<CredentialStore>(_service);
        return QCoro::waitFor(
            StorageService::init(std::make_unique<QSettings>(settingsPath(), QSettings::IniFormat),
                                 std::move(keychain)));
    }

private slots:
    void initTestCase() {
        FlakyStore::format =
            QSettings::registerFormat(u"flaky"_s, &FlakyStore::read, &FlakyStore::write);
    }

    void init() {
        QVERIFY(_dir.isValid());
        QFile::remove(settingsPath());
        _service = uniqueService();
    }

    // Written, read back (by the keychain's own tool too), replaced and removed; a removal of
    // what is not there is no failure.
    void secretIsStoredReadAndRemoved() {
        CredentialStore keychain(_service);
        LogCapture log;
        QCOMPARE(QCoro::waitFor(keychain.read(u"voucher"_s)).status,
                 CredentialStore::Status::NotFound);
        QVERIFY(QCoro::waitFor(keychain.write(u"voucher"_s, u"VXKQTP"_s)));
        QVERIFY(heldAs(_service, u"voucher"_s, u"VXKQTP"_s));
        const CredentialStore::Read read = QCoro::waitFor(keychain.read(u"voucher"_s));
        QCOMPARE(read.status, CredentialStore::Status::Ok);
        QCOMPARE(read.secret, u"VXKQTP"_s);
        QVERIFY(QCoro::waitFor(keychain.write(u"voucher"_s, u"Mot de passe é"_s)));
        QCOMPARE(QCoro::waitFor(keychain.read(u"voucher"_s)).secret, u"Mot de passe é"_s);
        QVERIFY(QCoro::waitFor(keychain.remove(u"voucher"_s)));
        QCOMPARE(held(_service, u"voucher"_s), std::nullopt);
        QCOMPARE(QCoro::waitFor(keychain.read(u"voucher"_s)).status,
                 CredentialStore::Status::NotFound);
        QVERIFY(QCoro::waitFor(keychain.remove(u"voucher"_s)));
        QVERIFY(!log.contains(u"VXKQTP"_s));
    }

    // Every secret of the settings store lives in the keychain and never in the settings
    // file; an empty one deletes its entry.
    void secretsGoToTheKeychainNotTheSettings() {
        {
            const auto store = open();
            QVERIFY(store->secretsInKeychain());
            QVERIFY(QCoro::waitFor(store->saveVoucher(u"VXKQTP"_s)));
            QVERIFY(QCoro::waitFor(store->saveNextVoucher(u"VXJRWN"_s)));
            QVERIFY(QCoro::waitFor(store->saveMemberLogin(u"rindra"_s, u"demo-membre"_s)));
            QVERIFY(QCoro::waitFor(store->saveLocale(u"en"_s)));
        }
        QVERIFY(heldAs(_service, u"voucher"_s, u"VXKQTP"_s));
        QVERIFY(heldAs(_service, u"next_voucher"_s, u"VXJRWN"_s));
        QVERIFY(heldAs(_service, u"member_password"_s, u"demo-membre"_s));
        const QByteArray text = settingsText();
        QVERIFY(text.contains("vorla_locale=en"));
        for (const char* secret : {"VXKQTP", "VXJRWN", "demo-membre"})
            QVERIFY2(!text.contains(secret), secret);

        const auto store = open();
        QCOMPARE(store->voucher(), u"VXKQTP"_s);
        QCOMPARE(store->nextVoucher(), u"VXJRWN"_s);
        QCOMPARE(store->memberUser(), u"rindra"_s);
        QCOMPARE(store->memberPassword(), u"demo-membre"_s);
        QVERIFY(QCoro::waitFor(store->saveNextVoucher(QString())));
        QVERIFY(QCoro::waitFor(store->saveMemberLogin(QString(), QString())));
        QCOMPARE(held(_service, u"next_voucher"_s), std::nullopt);
        QCOMPARE(held(_service, u"member_password"_s), std::nullopt);
        QCOMPARE(open()->memberUser(), QString());
    }

    // A voucher an older version kept in the settings moves to the keychain at the first
    // start: written there while the settings still hold it, removed from them after.
    void oldVoucherMovesToTheKeychain() {
        writeSettings("[General]\nvorla_voucher=K7Q2-9XPM\nvorla_voucher_mode=true\n");
        auto keychain = std::make_unique<FailingKeychain>(_service);
        QList<bool> heldBySettingsAtWrite;
        keychain->beforeWrite = [&] {
            heldBySettingsAtWrite << settingsText().contains("K7Q2-9XPM");
        };
        LogCapture log;
        const auto store = open(std::move(keychain));
        QCOMPARE(heldBySettingsAtWrite, QList<bool>{true});
        QCOMPARE(store->voucher(), u"K7Q2-9XPM"_s);
        QCOMPARE(store->isVoucher(), std::optional<bool>(true));
        QVERIFY(heldAs(_service, u"voucher"_s, u"K7Q2-9XPM"_s));
        QVERIFY(!settingsText().contains("vorla_voucher="));
        QVERIFY(settingsText().contains("vorla_voucher_mode=true"));
        QVERIFY(!log.contains(u"K7Q2-9XPM"_s));
        // The next start finds it in the keychain alone.
        QCOMPARE(open()->voucher(), u"K7Q2-9XPM"_s);
    }

    // The keychain refusing the old voucher: it stays in the settings, where it is still
    // read, and moves at the next start that the keychain takes it.
    void refusedMoveKeepsTheOldVoucher() {
        writeSettings("[General]\nvorla_voucher=K7Q2-9XPM\n");
        auto refusing = std::make_unique<FailingKeychain>(_service);
        refusing->failWrites = true;
        {
            const auto store = open(std::move(refusing));
            QCOMPARE(store->voucher(), u"K7Q2-9XPM"_s);
            QVERIFY(!store->secretsInKeychain());
            QCOMPARE(held(_service, u"voucher"_s), std::nullopt);
            QVERIFY(settingsText().contains("vorla_voucher=K7Q2-9XPM"));
            // Saved while the keychain does not take it: to the settings.
            QVERIFY(QCoro::waitFor(store->saveNextVoucher(u"VXJRWN"_s)));
            QVERIFY(settingsText().contains("vorla_next_voucher=VXJRWN"));
        }
        const auto store = open();
        QVERIFY(store->secretsInKeychain());
        QCOMPARE(store->voucher(), u"K7Q2-9XPM"_s);
        QCOMPARE(store->nextVoucher(), u"VXJRWN"_s);
        QVERIFY(heldAs(_service, u"voucher"_s, u"K7Q2-9XPM"_s));
        QVERIFY(heldAs(_service, u"next_voucher"_s, u"VXJRWN"_s));
        QVERIFY(!settingsText().contains("K7Q2-9XPM"));
        QVERIFY(!settingsText().contains("VXJRWN"));
    }

    // The settings not taking the removal of the old key, once the keychain has it: it is in
    // both, the keychain's copy stays, and the next start removes the old key.
    void failedRemovalLeavesItInBoth() {
        const QString path = _dir.filePath(u"flaky.store"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("-") == 1);
        file.close();
        FlakyStore::contents = {{u"vorla_voucher"_s, u"K7Q2-9XPM"_s}};
        FlakyStore::writable = false;
        const auto openFlaky = [&] {
            return QCoro::waitFor(
                StorageService::init(std::make_unique<QSettings>(path, FlakyStore::format),
                                     std::make_unique<CredentialStore>(_service)));
        };
        {
            const auto store = openFlaky();
            QCOMPARE(store->voucher(), u"K7Q2-9XPM"_s);
            QVERIFY(heldAs(_service, u"voucher"_s, u"K7Q2-9XPM"_s));
            QCOMPARE(FlakyStore::contents.value(u"vorla_voucher"_s), QVariant(u"K7Q2-9XPM"_s));
        }
        FlakyStore::writable = true;
        const auto store = openFlaky();
        QCOMPARE(store->voucher(), u"K7Q2-9XPM"_s);
        QVERIFY(!FlakyStore::contents.contains(u"vorla_voucher"_s));
        QVERIFY(heldAs(_service, u"voucher"_s, u"K7Q2-9XPM"_s));
    }

    // An empty voucher in the settings (a logout while no keychain answered) deletes the
    // keychain's older one.
    void emptyOldVoucherDeletesTheEntry() {
        QVERIFY(QCoro::waitFor(CredentialStore(_service).write(u"voucher"_s, u"OLD1"_s)));
        writeSettings("[General]\nvorla_voucher=\n");
        QCOMPARE(open()->voucher(), QString());
        QCOMPARE(held(_service, u"voucher"_s), std::nullopt);
        QVERIFY(!settingsText().contains("vorla_voucher"));
    }

    // A keychain that stops answering during the run: the save lands in the settings with
    // every other secret, the change is told, and nothing is lost.
    void keychainThatStopsAnsweringFallsBackToTheSettings() {
        auto keychain = std::make_unique<FailingKeychain>(_service);
        FailingKeychain* failing = keychain.get();
        const auto store = open(std::move(keychain));
        QVERIFY(QCoro::waitFor(store->saveNextVoucher(u"VXJRWN"_s)));
        int told = 0;
        store->onSecretsInKeychainChanged = [&] { ++told; };
        failing->failWrites = true;
        LogCapture log;
        QVERIFY(QCoro::waitFor(store->saveVoucher(u"VXKQTP"_s)));
        QCOMPARE(told, 1);
        QVERIFY(!store->secretsInKeychain());
        QCOMPARE(log.count(u"StorageService.saveVoucher error: "_s), 1);
        QVERIFY(!log.contains(u"VXKQTP"_s));
        const QByteArray text = settingsText();
        QVERIFY(text.contains("vorla_voucher=VXKQTP"));
        QVERIFY(text.contains("vorla_next_voucher=VXJRWN"));
    }

    // The uninstaller's purge: nothing is left in the keychain or the settings.
    void forgetSecretsLeavesNothing() {
        {
            const auto store = open();
            QVERIFY(QCoro::waitFor(store->saveVoucher(u"VXKQTP"_s)));
            QVERIFY(QCoro::waitFor(store->saveNextVoucher(u"VXJRWN"_s)));
            QVERIFY(QCoro::waitFor(store->saveMemberLogin(u"rindra"_s, u"demo-membre"_s)));
        }
        QVERIFY(QCoro::waitFor(StorageService::forgetSecrets(
            std::make_unique<QSettings>(settingsPath(), QSettings::IniFormat),
            std::make_unique<CredentialStore>(_service))));
        for (const QString& key : {u"voucher"_s, u"next_voucher"_s, u"member_password"_s})
            QCOMPARE(held(_service, key), std::nullopt);
        QVERIFY(!settingsText().contains("rindra"));
        const auto store = open();
        QCOMPARE(store->voucher(), QString());
        QCOMPARE(store->nextVoucher(), QString());
        QCOMPARE(store->memberPassword(), QString());
    }
};

QTEST_GUILESS_MAIN(TestKeychainStore)
#include "test_keychain_store.moc"
