#pragma once

#include "services/credential_store.h"
#include "services/settings_file.h"

#include <QCoroTask>
#include <QPoint>
#include <QSettings>
#include <QString>
#include <QVariantMap>

#include <array>
#include <functional>
#include <memory>
#include <optional>

// The user's settings that survive a restart: the remembered voucher and its mode, the
// language, the two monitor switches and where the floating widget stands. Values live in memory;
// each save writes one key.
//
// The secrets (the voucher code, which logs in by itself, the next voucher and a remembered
// member password) go to the system's keychain. Where none answers they stay in the settings,
// which only their owner may read, and secretsInKeychain() says so. Secrets a settings store
// still holds (from an older version, or a run without a keychain) move to the keychain when
// the store opens: each is written there first and only then removed from the settings, so
// that no failure on the way loses it.
class StorageService {
public:
    // Opens the store and loads every value. Without settings, the application's own
    // preferences (the registry on Windows, an INI file in the user's config folder
    // elsewhere) and its own keychain entries; a store given without a keychain keeps its
    // secrets in the settings.
    static QCoro::Task<std::unique_ptr<StorageService>>
    init(std::unique_ptr<QSettings> settings = nullptr,
         std::unique_ptr<CredentialStore> keychain = nullptr);

    // The voucher code or the member's user name the session runs under.
    QString voucher() const { return _voucher; }
    // A voucher bought ahead, to log in with when the current one ends; empty when none.
    QString nextVoucher() const { return _nextVoucher; }
    // The member login kept when "remember me" was ticked; empty when none.
    QString memberUser() const { return _memberUser; }
    QString memberPassword() const { return _memberPassword; }
    // False when the secrets are kept in the settings store, no keychain having answered.
    bool secretsInKeychain() const { return _keychain != nullptr; }
    // Called when secretsInKeychain() changes (a keychain that stops answering).
    std::function<void()> onSecretsInKeychainChanged;
    std::optional<bool> isVoucher() const { return _isVoucher; }
    QString locale() const { return _locale; }
    bool pinnedNotification() const { return _pinnedNotification; }
    bool floatingWidget() const { return _floatingWidget; }
    // The alert when data goes much faster than the voucher's usual pace; off by default.
    bool paceAlert() const { return _paceAlert; }
    // Where the floating widget was last left on the desktop, in screen coordinates.
    std::optional<QPoint> floatingWidgetPosition() const { return _floatingWidgetPosition; }
    // Log in again by itself after a drop ("Rester connecté"); on unless switched off.
    bool stayConnected() const { return _stayConnected; }

    // Each save makes the value readable at once and yields true only once the store has
    // persisted it. A failed save keeps the value for this run.
    QCoro::Task<bool> saveVoucher(QString voucher);
    QCoro::Task<bool> saveIsVoucher(bool isVoucher);
    QCoro::Task<bool> saveLocale(QString locale);
    QCoro::Task<bool> savePinnedNotification(bool enabled);
    QCoro::Task<bool> saveFloatingWidget(bool enabled);
    QCoro::Task<bool> savePaceAlert(bool enabled);
    QCoro::Task<bool> saveFloatingWidgetPosition(QPoint position);
    QCoro::Task<bool> saveStayConnected(bool enabled);
    // Forgets the voucher mode: isVoucher() is absent afterwards.
    QCoro::Task<bool> clearIsVoucher();
    // An empty code forgets the next voucher.
    QCoro::Task<bool> saveNextVoucher(QString code);
    // Keeps a member login (an empty user forgets it).
    QCoro::Task<bool> saveMemberLogin(QString user, QString password);

    // Deletes every secret of the application from its keychain and its settings (the
    // uninstaller's purge); true when none is left.
    static QCoro::Task<bool> forgetSecrets(std::unique_ptr<QSettings> settings = nullptr,
                                           std::unique_ptr<CredentialStore> keychain = nullptr);

private:
    StorageService(std::unique_ptr<QSettings> settings, bool applicationStore);
    static std::unique_ptr<StorageService> _open(std::unique_ptr<QSettings> settings,
                                                 std::unique_ptr<CredentialStore>& keychain);

    struct Secret {
        const char* keychainKey;
        QString settingsKey;
        QString StorageService::*value;
    };
    static const std::array<Secret, 3>& secrets();

    QCoro::Task<> _moveSecretsToKeychain(std::unique_ptr<CredentialStore> keychain);
    QCoro::Task<bool> _saveSecret(const char* operation, const Secret& secret, QString value);
    void _keepSecretsInSettings(const char* operation);

    bool _write(const char* operation, const QString& key, const QVariant& value);
    bool _remove(const char* operation, const QString& key);
    bool _persist(const char* operation);
    bool _saveFile(const char* operation);
    void _reopenAfterFailure();

    std::unique_ptr<QSettings> _settings; // the registry, or another store that is no INI file
    std::optional<SettingsFile> _file;    // an INI file
    QVariantMap _stored;                  // the keys as the store holds them
    std::unique_ptr<CredentialStore> _keychain; // null: the secrets stay in the settings
    QString _voucher;
    QString _nextVoucher;
    QString _memberUser;
    QString _memberPassword;
    std::optional<bool> _isVoucher;
    QString _locale;
    bool _pinnedNotification = true;
    bool _floatingWidget = false;
    bool _paceAlert = false;
    std::optional<QPoint> _floatingWidgetPosition;
    bool _stayConnected = true;
    bool _failed = false;
};
