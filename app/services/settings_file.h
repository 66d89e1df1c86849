#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The user's settings as one INI file (keys of its [General] section), written so that a
// failed write never passes for a good one and never costs the file that was there: the
// new file is written beside it, flushed to the disk, read back and compared, and only
// then put in its place. A file that cannot be read whole is kept aside under a name with
// a time stamp (a bounded number of such copies), and the keys that can still be read are
// kept. The file and its copies are readable by their owner only.
class SettingsFile {
public:
    // privateFolder: the folder is the program's own, and only its owner may enter it.
    explicit SettingsFile(QString path, bool privateFolder = false);

    QString path() const { return _path; }

    struct Loaded {
        QVariantMap values;
        // Set when the file was damaged or unreadable: what happened, for the log.
        std::optional<QString> problem;
    };
    // Also removes what an interrupted save left beside the file.
    Loaded load() const;

    // Replaces the whole file with values; false (error says why) leaves the old file.
    bool save(const QVariantMap& values, QString* error) const;

    // How many copies of damaged files are kept, the newest.
    static constexpr int damagedCopiesKept = 5;

private:
    void _tidy() const;
    std::optional<QString> _setAside() const;

    QString _path;
    bool _privateFolder = false;
};
