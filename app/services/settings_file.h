#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The user's settings as one INI file (keys of its [General] section), written so that a
// failed write never passes for a good one and never costs the file that was there: the
// new file is written beside it, flushed to the disk, read back and compared, and only
// then put in its place. A file that cannot be read whole is kept aside under a name with
// a time stamp, and the keys that can still be read are kept.
class SettingsFile {
public:
    explicit SettingsFile(QString path);

    QString path() const { return _path; }

    struct Loaded {
        QVariantMap values;
        // Set when the file was damaged or unreadable: what happened, for the log.
        std::optional<QString> problem;
    };
    Loaded load() const;

    // Replaces the whole file with values; false (error says why) leaves the old file.
    bool save(const QVariantMap& values, QString* error) const;

private:
    QString _path;
};
