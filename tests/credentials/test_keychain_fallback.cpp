/*
 * Checks how StorageService keeps secrets when its keychain gives no answer. Each test drives
 * StorageService::init and the save calls to completion with QCoro::waitFor, then inspects the
 * settings file directly for its text and permission bits. The tests share that one file on disk,
 * so its directory is wiped before each of them.
 */
#include "services/storage_service.h"

#include "log_capture.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

// The test runs without a session bus: the Secret Service cannot answer.
class TestKeychainFallback : public QObject {
    Q_OBJECT

    static QString settingsFile() {
        // Built only to learn the path; it must name the same scope, organization and application
        // as the service's own settings.
        return QSettings(QSettings::IniFormat, QSettings::UserScope, u"Vorla"_s, u"VorlaWifi"_s)
            .fileName();
    }
    static QByteArray settingsText() {
        QFile file(settingsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static mode_t modeOf(const QString& path) {
        struct stat info {};
        // A failed stat yields 07777, which matches neither 0600 nor 0700, so a missing file fails
        // the comparison.
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777
                                                                       : 07777;
    }

private slots:
    void init() { QDir(QFileInfo(settingsFile()).absolutePath()).removeRecursively(); }

    // The application's own store: the secrets in its settings file, which only its owner can
    // read or enter (whatever the umask), and the store says where they are.
    void secretsStayInTheOwnersSettings() {
        // With no mask, a plain file creation would give 0666, so 0600 below can only come from
        // explicitly set permissions.
        const mode_t previousMask = ::umask(0);
        // A failing QVERIFY returns from the function early; the guard still restores the mask for
        // the next test.
        const auto restoreMask = qScopeGuard([&] { ::umask(previousMask); });
        LogCapture log;
        {
            const auto store = QCoro::waitFor(StorageService::init());
            QVERIFY(!store->secretsInKeychain());
            QVERIFY(QCoro::waitFor(store->saveVoucher(u"VXKQTP"_s)));
            QVERIFY(QCoro::waitFor(store->saveNextVoucher(u"VXJRWN"_s)));
            QVERIFY(QCoro::waitFor(store->saveMemberLogin(u"rindra"_s, u"demo-membre"_s)));
        }
        QVERIFY(log.contains(u"StorageService.init error: no keychain answers"_s));
        for (const char* secret : {"VXKQTP", "VXJRWN", "demo-membre"})
            QVERIFY2(!log.contains(QLatin1String(secret)), secret);
        QVERIFY(settingsText().contains("vorla_voucher=VXKQTP"));
        QCOMPARE(modeOf(settingsFile()), mode_t(0600));
        QCOMPARE(modeOf(QFileInfo(settingsFile()).absolutePath()), mode_t(0700));

        // The first store is gone by now, so these values have to come from the file.
        const auto store = QCoro::waitFor(StorageService::init());
        QCOMPARE(store->voucher(), u"VXKQTP"_s);
        QCOMPARE(store->nextVoucher(), u"VXJRWN"_s);
        QCOMPARE(store->memberUser(), u"rindra"_s);
        QCOMPARE(store->memberPassword(), u"demo-membre"_s);
    }

    // An older version's voucher is not removed when there is no keychain to move it to.
    void oldVoucherStaysWithoutAKeychain() {
        QVERIFY(QDir().mkpath(QFileInfo(settingsFile()).absolutePath()));
        QFile file(settingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\nvorla_voucher=K7Q2-9XPM\n");
        file.close();
        const auto store = QCoro::waitFor(StorageService::init());
        QCOMPARE(store->voucher(), u"K7Q2-9XPM"_s);
        QVERIFY(settingsText().contains("vorla_voucher=K7Q2-9XPM"));
        // QFile created this file under the process umask, 0644 with a mask of 022, so init has to
        // tighten an existing file too.
        QCOMPARE(modeOf(settingsFile()), mode_t(0600));
    }
};

QTEST_GUILESS_MAIN(TestKeychainFallback)
#include "test_keychain_fallback.moc"
