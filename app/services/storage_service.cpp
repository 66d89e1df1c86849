#include "services/storage_service.h"

#include "core/utils/log.h"

namespace {

const QString kVoucher = QStringLiteral("vorla_voucher");
const QString kNextVoucher = QStringLiteral("vorla_next_voucher");
const QString kMemberUser = QStringLiteral("vorla_member_user");
const QString kMemberPassword = QStringLiteral("vorla_member_password");
const QString kVoucherMode = QStringLiteral("vorla_voucher_mode");
const QString kLocale = QStringLiteral("vorla_locale");
const QString kPinned = QStringLiteral("vorla_pinned");
const QString kPaceAlert = QStringLiteral("vorla_pace_alert");
const QString kFloatingWidget = QStringLiteral("vorla_floating_widget");
const QString kFloatingWidgetPosition = QStringLiteral("vorla_floating_widget_position");
const QString kStayConnected = QStringLiteral("vorla_stay_connected");

const QString kDefaultLocale = QStringLiteral("fr");

std::unique_ptr<QSettings> applicationSettings() {
#ifdef Q_OS_WIN
    const auto format = QSettings::NativeFormat;
#else
    const auto format = QSettings::IniFormat;
#endif
    return std::make_unique<QSettings>(format, QSettings::UserScope, QStringLiteral("Vorla"),
                                       QStringLiteral("VorlaWifi"));
}

const char* statusText(QSettings::Status status) {
    switch (status) {
    case QSettings::NoError:
        return "no error";
    case QSettings::AccessError:
        return "access error";
    case QSettings::FormatError:
        return "format error";
    }
    return "unknown error";
}

// Booleans come back as text from an INI file and as text or a number from the registry;
// anything else counts as absent.
std::optional<bool> readBool(const QVariantMap& values, const QString& key) {
    if (!values.contains(key))
        return std::nullopt;
    const QString text = values.value(key).toString().trimmed().toLower();
    if (text == u"true" || text == u"1")
        return true;
    if (text == u"false" || text == u"0")
        return false;
    return std::nullopt;
}

// A position is kept as "x,y", which reads back the same from an INI file and the registry.
std::optional<QPoint> readPoint(const QVariantMap& values, const QString& key) {
    const QStringList parts = values.value(key).toString().split(QLatin1Char(','));
    if (parts.size() != 2)
        return std::nullopt;
    bool xOk = false, yOk = false;
    const int x = parts[0].trimmed().toInt(&xOk);
    const int y = parts[1].trimmed().toInt(&yOk);
    if (!xOk || !yOk)
        return std::nullopt;
    return QPoint(x, y);
}

} // namespace

const std::array<StorageService::Secret, 3>& StorageService::secrets() {
    static const std::array<Secret, 3> all{{
        {"voucher", kVoucher, &StorageService::_voucher},
        {"next_voucher", kNextVoucher, &StorageService::_nextVoucher},
        {"member_password", kMemberPassword, &StorageService::_memberPassword},
    }};
    return all;
}

// Without settings of its own the store is the application's, whose secrets go to the
// application's keychain unless another is given.
std::unique_ptr<StorageService> StorageService::_open(std::unique_ptr<QSettings> settings,
                                                      std::unique_ptr<CredentialStore>& keychain) {
    const bool applicationStore = !settings;
    if (applicationStore)
        settings = applicationSettings();
    if (applicationStore && !keychain)
        keychain = std::make_unique<CredentialStore>(
            QString::fromLatin1(CredentialStore::applicationService));
    return std::unique_ptr<StorageService>(
        new StorageService(std::move(settings), applicationStore));
}

QCoro::Task<std::unique_ptr<StorageService>>
StorageService::init(std::unique_ptr<QSettings> settings,
                     std::unique_ptr<CredentialStore> keychain) {
    std::unique_ptr<StorageService> service = _open(std::move(settings), keychain);
    if (keychain)
        co_await service->_moveSecretsToKeychain(std::move(keychain));
    co_return service;
}

// A secret the settings hold is newer than the keychain's: the settings keep one only when
// the keychain did not take it. It goes to the keychain (an empty one deletes the entry), and
// leaves the settings only once the keychain has it; a removal that fails leaves it in both,
// and the next start moves it again. The others are read from the keychain. The first
// keychain that does not answer leaves every secret not moved yet where it is.
QCoro::Task<> StorageService::_moveSecretsToKeychain(std::unique_ptr<CredentialStore> keychain) {
    for (const Secret& secret : secrets()) {
        const QString key = QString::fromLatin1(secret.keychainKey);
        if (_stored.contains(secret.settingsKey)) {
            const QString value = this->*secret.value;
            const bool moved = value.isEmpty() ? co_await keychain->remove(key)
                                               : co_await keychain->write(key, value);
            if (!moved) {
                qCWarning(lcSettings).noquote()
                    << "StorageService.init error: the keychain did not take the " + key +
                           "; the secrets stay in the settings";
                co_return;
            }
            _remove("init", secret.settingsKey);
            continue;
        }
        const CredentialStore::Read read = co_await keychain->read(key);
        if (read.status == CredentialStore::Status::Unavailable) {
            qCWarning(lcSettings).noquote()
                << "StorageService.init error: no keychain answers; the secrets stay in the "
                   "settings";
            co_return;
        }
        this->*secret.value = read.secret;
    }
    _keychain = std::move(keychain);
}

QCoro::Task<bool> StorageService::_saveSecret(const char* operation, const Secret& secret,
                                              QString value) {
    this->*secret.value = value;
    if (_keychain) {
        const QString key = QString::fromLatin1(secret.keychainKey);
        if (value.isEmpty() ? co_await _keychain->remove(key)
                            : co_await _keychain->write(key, value))
            co_return true;
        _keepSecretsInSettings(operation);
    }
    // An empty secret is kept as an empty text: moved to a keychain later, it deletes the
    // entry there.
    co_return _write(operation, secret.settingsKey, this->*secret.value);
}

// The keychain stopped answering: from now on the settings keep every secret, so that none
// is lost (the next start moves them back).
void StorageService::_keepSecretsInSettings(const char* operation) {
    qCWarning(lcSettings).noquote()
        << QStringLiteral("StorageService.%1 error: the keychain does not "
                          "answer; the secrets go to the settings")
               .arg(QLatin1String(operation));
    _keychain.reset();
    for (const Secret& secret : secrets())
        _stored.insert(secret.settingsKey, this->*secret.value);
    if (!_file)
        for (const Secret& secret : secrets())
            _write(operation, secret.settingsKey, this->*secret.value);
    if (onSecretsInKeychainChanged)
        onSecretsInKeychainChanged();
}

QCoro::Task<bool> StorageService::forgetSecrets(std::unique_ptr<QSettings> settings,
                                                std::unique_ptr<CredentialStore> keychain) {
    std::unique_ptr<StorageService> service = _open(std::move(settings), keychain);
    bool forgotten = true;
    for (const Secret& secret : secrets()) {
        if (keychain && !co_await keychain->remove(QString::fromLatin1(secret.keychainKey)))
            forgotten = false;
        if (service->_stored.contains(secret.settingsKey) &&
            !service->_remove("forgetSecrets", secret.settingsKey))
            forgotten = false;
    }
    if (service->_stored.contains(kMemberUser) && !service->_remove("forgetSecrets", kMemberUser))
        forgotten = false;
    co_return forgotten;
}

StorageService::StorageService(std::unique_ptr<QSettings> settings, bool applicationStore) {
    // Reads never fail: a store that cannot be read simply yields the defaults. An INI file
    // is read and written by SettingsFile, which keeps a damaged file aside and never lets
    // a failed write destroy the previous one; the registry keeps its own guarantees. The
    // application's own folder (~/.config/Vorla) is closed to other users.
    if (settings->format() == QSettings::IniFormat && !settings->fileName().isEmpty()) {
        _file.emplace(settings->fileName(), applicationStore);
        SettingsFile::Loaded loaded = _file->load();
        if (loaded.problem)
            qCWarning(lcSettings).noquote() << "StorageService.init error: " + *loaded.problem;
        _stored = std::move(loaded.values);
    } else {
        _settings = std::move(settings);
        if (_settings->status() != QSettings::NoError)
            qCWarning(lcSettings).noquote()
                << "StorageService.init error:" << statusText(_settings->status()) << "reading"
                << _settings->fileName();
        for (const QString& key : _settings->allKeys())
            _stored.insert(key, _settings->value(key));
    }
    for (const Secret& secret : secrets())
        this->*secret.value = _stored.value(secret.settingsKey).toString();
    _memberUser = _stored.value(kMemberUser).toString();
    _isVoucher = readBool(_stored, kVoucherMode);
    _locale = _stored.value(kLocale, kDefaultLocale).toString();
    _pinnedNotification = readBool(_stored, kPinned).value_or(true);
    _floatingWidget = readBool(_stored, kFloatingWidget).value_or(false);
    _paceAlert = readBool(_stored, kPaceAlert).value_or(false);
    _floatingWidgetPosition = readPoint(_stored, kFloatingWidgetPosition);
    _stayConnected = readBool(_stored, kStayConnected).value_or(true);
}

QCoro::Task<bool> StorageService::saveVoucher(QString voucher) {
    co_return co_await _saveSecret("saveVoucher", secrets()[0], std::move(voucher));
}

QCoro::Task<bool> StorageService::saveNextVoucher(QString code) {
    co_return co_await _saveSecret("saveNextVoucher", secrets()[1], std::move(code));
}

QCoro::Task<bool> StorageService::saveMemberLogin(QString user, QString password) {
    if (user.isEmpty())
        password.clear();
    _memberUser = user;
    const bool userSaved =
        user.isEmpty() ? (!_stored.contains(kMemberUser) || _remove("saveMemberLogin", kMemberUser))
                       : _write("saveMemberLogin", kMemberUser, user);
    const bool passwordSaved =
        co_await _saveSecret("saveMemberLogin", secrets()[2], std::move(password));
    co_return userSaved&& passwordSaved;
}

QCoro::Task<bool> StorageService::saveIsVoucher(bool isVoucher) {
    _isVoucher = isVoucher;
    co_return _write("saveIsVoucher", kVoucherMode, isVoucher);
}

QCoro::Task<bool> StorageService::saveLocale(QString locale) {
    _locale = locale;
    co_return _write("saveLocale", kLocale, locale);
}

QCoro::Task<bool> StorageService::savePinnedNotification(bool enabled) {
    _pinnedNotification = enabled;
    co_return _write("savePinnedNotification", kPinned, enabled);
}

QCoro::Task<bool> StorageService::savePaceAlert(bool enabled) {
    _paceAlert = enabled;
    co_return _write("savePaceAlert", kPaceAlert, enabled);
}

QCoro::Task<bool> StorageService::saveFloatingWidget(bool enabled) {
    _floatingWidget = enabled;
    co_return _write("saveFloatingWidget", kFloatingWidget, enabled);
}

QCoro::Task<bool> StorageService::saveStayConnected(bool enabled) {
    _stayConnected = enabled;
    co_return _write("saveStayConnected", kStayConnected, enabled);
}

QCoro::Task<bool> StorageService::saveFloatingWidgetPosition(QPoint position) {
    _floatingWidgetPosition = position;
    co_return _write("saveFloatingWidgetPosition", kFloatingWidgetPosition,
                     QStringLiteral("%1,%2").arg(position.x()).arg(position.y()));
}

QCoro::Task<bool> StorageService::clearIsVoucher() {
    _isVoucher.reset();
    co_return _remove("clearIsVoucher", kVoucherMode);
}

bool StorageService::_write(const char* operation, const QString& key, const QVariant& value) {
    _stored.insert(key, value);
    if (_file)
        return _saveFile(operation);
    _reopenAfterFailure();
    _settings->setValue(key, value);
    return _persist(operation);
}

bool StorageService::_remove(const char* operation, const QString& key) {
    _stored.remove(key);
    if (_file)
        return _saveFile(operation);
    _reopenAfterFailure();
    _settings->remove(key);
    return _persist(operation);
}

// QSettings keeps an error status for good, so after a failed write the next save starts on a
// fresh handle: its own opening retries what is still pending, and its status then tells
// whether this save reached the store.
void StorageService::_reopenAfterFailure() {
    if (!_failed)
        return;
    _failed = false;
    const QString fileName = _settings->fileName();
    const QSettings::Format format = _settings->format();
    _settings.reset();
    _settings = std::make_unique<QSettings>(fileName, format);
}

bool StorageService::_persist(const char* operation) {
    _settings->sync();
    const QSettings::Status status = _settings->status();
    if (status == QSettings::NoError)
        return true;
    _failed = true;
    qCWarning(lcSettings).noquote()
        << QStringLiteral("StorageService.%1 error:").arg(QLatin1String(operation))
        << statusText(status) << "writing" << _settings->fileName();
    return false;
}

// The whole file is written each time from the values in force, so a save that failed is
// made good by the next one.
bool StorageService::_saveFile(const char* operation) {
    QString error;
    if (_file->save(_stored, &error))
        return true;
    qCWarning(lcSettings).noquote() << QStringLiteral("StorageService.%1 error: writing %2: %3")
                                           .arg(QLatin1String(operation), _file->path(), error);
    return false;
}
