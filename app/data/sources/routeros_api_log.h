#pragma once

#include <QString>
#include <QStringList>

// The client's exchange log, for diagnosis: the latest entries, each cut to a bounded
// length, so a router that sends huge sentences cannot make it grow. Names and passwords
// are masked by whoever writes an entry (see masked()).
class RouterosApiLog {
public:
    static constexpr int maxEntries = 60;
    static constexpr int maxEntryLength = 256;

    void add(const QString& entry);
    QString dump() const;
    bool isEmpty() const { return _entries.isEmpty(); }

    // A hotspot user name is the voucher code, which logs in by itself: the log keeps
    // the shape of what was sent and received but never the names or the password.
    static QString masked(const QString& word);
    static QString masked(const QStringList& words, const QString& separator);

private:
    QStringList _entries;
};
