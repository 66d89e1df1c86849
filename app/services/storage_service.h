#pragma once

#include "services/settings_file.h"

#include <QCoroTask>
#include <QPoint>
#include <QSettings>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

// The user's settings that survive a restart: the remembered voucher and its mode, the
// language, the two monitor switches and where the floating widget stands. Values live in memory;
// each save writes one key.
class StorageService {
public:
    // Opens the store and loads every value. Without an argument, the application's own
    // preferences (the registry on Windows, an INI file in the user's config folder elsewhere).
    static QCoro::Task<std::unique_ptr<StorageService>>
    init(std::unique_ptr<QSettings> settings = nullptr);

    QString voucher() const { return _voucher; }
    std::optional<bool> isVoucher() const { return _isVoucher; }
    QString locale() const { return _locale; }
    bool pinnedNotification() const { return _pinnedNotification; }
    bool floatingWidget() const { return _floatingWidget; }
    // Where the floating widget was last left on the desktop, in screen coordinates.
    std::optional<QPoint> floatingWidgetPosition() const { return _floatingWidgetPosition; }

    // Each save makes the value readable at once and yields true only once the store has
    // persisted it. A failed save keeps the value for this run.
    QCoro::Task<bool> saveVoucher(QString voucher);
    QCoro::Task<bool> saveIsVoucher(bool isVoucher);
    QCoro::Task<bool> saveLocale(QString locale);
    QCoro::Task<bool> savePinnedNotification(bool enabled);
    QCoro::Task<bool> saveFloatingWidget(bool enabled);
    QCoro::Task<bool> saveFloatingWidgetPosition(QPoint position);
    // Forgets the voucher mode: isVoucher() is absent afterwards.
    QCoro::Task<bool> clearIsVoucher();

private:
    StorageService(std::unique_ptr<QSettings> settings, bool applicationStore);

    bool _write(const char* operation, const QString& key, const QVariant& value);
    bool _remove(const char* operation, const QString& key);
    bool _persist(const char* operation);
    bool _saveFile(const char* operation);
    void _reopenAfterFailure();

    std::unique_ptr<QSettings> _settings; // the registry, or another store that is no INI file
    std::optional<SettingsFile> _file;    // an INI file
    QVariantMap _stored;                  // the keys as the store holds them
    QString _voucher;
    std::optional<bool> _isVoucher;
    QString _locale;
    bool _pinnedNotification = true;
    bool _floatingWidget = false;
    std::optional<QPoint> _floatingWidgetPosition;
    bool _failed = false;
};
