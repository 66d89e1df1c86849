#include "services/storage_service.h"

#include "core/utils/log.h"

namespace {

const QString kVoucher = QStringLiteral("vorla_voucher");
const QString kVoucherMode = QStringLiteral("vorla_voucher_mode");
const QString kLocale = QStringLiteral("vorla_locale");
const QString kPinned = QStringLiteral("vorla_pinned");
const QString kFloatingWidget = QStringLiteral("vorla_floating_widget");
const QString kFloatingWidgetPosition = QStringLiteral("vorla_floating_widget_position");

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

QCoro::Task<std::unique_ptr<StorageService>>
StorageService::init(std::unique_ptr<QSettings> settings) {
    const bool applicationStore = !settings;
    if (applicationStore)
        settings = applicationSettings();
    std::unique_ptr<StorageService> service(
        new StorageService(std::move(settings), applicationStore));
    co_return service;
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
    _voucher = _stored.value(kVoucher).toString();
    _isVoucher = readBool(_stored, kVoucherMode);
    _locale = _stored.value(kLocale, kDefaultLocale).toString();
    _pinnedNotification = readBool(_stored, kPinned).value_or(true);
    _floatingWidget = readBool(_stored, kFloatingWidget).value_or(false);
    _floatingWidgetPosition = readPoint(_stored, kFloatingWidgetPosition);
}

QCoro::Task<bool> StorageService::saveVoucher(QString voucher) {
    _voucher = voucher;
    co_return _write("saveVoucher", kVoucher, voucher);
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

QCoro::Task<bool> StorageService::saveFloatingWidget(bool enabled) {
    _floatingWidget = enabled;
    co_return _write("saveFloatingWidget", kFloatingWidget, enabled);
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
