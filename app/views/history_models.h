#pragma once

#include <QAbstractListModel>
#include <QDate>
#include <QtQml/qqmlregistration.h>

// One bar of the history chart: a day's data and time, their shares of the busiest day's,
// and the day told in words for a screen reader.
struct HistoryDayRow {
    QDate day;
    QString dayLabel;
    QString bytesText;
    QString timeText;
    double bytesShare = 0;
    double timeShare = 0;
    QString accessibleText;
    bool operator==(const HistoryDayRow&) const = default;
};

// One past or current session of the history list, as the screen shows it.
struct HistorySessionRow {
    QString account;
    QString plan;
    QString startText;
    QString endText;
    QString endReasonText;
    QString dataText;
    QString timeText;
    QString accessibleText;
    bool operator==(const HistorySessionRow&) const = default;
};

// The chart's days, oldest first. The same number of rows again updates the rows that
// changed in place, so the delegates stay.
class HistoryDayModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("given by the history screen's view")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        DayLabelRole = Qt::UserRole + 1,
        BytesTextRole,
        TimeTextRole,
        BytesShareRole,
        TimeShareRole,
        AccessibleTextRole
    };

    explicit HistoryDayModel(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(_rows.size()); }
    void setRows(const QList<HistoryDayRow>& rows);
    const QList<HistoryDayRow>& rows() const { return _rows; }

signals:
    void countChanged();

private:
    QList<HistoryDayRow> _rows;
};

// The sessions, newest first; updated as the days are.
class HistorySessionModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("given by the history screen's view")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        AccountRole = Qt::UserRole + 1,
        PlanRole,
        StartTextRole,
        EndTextRole,
        EndReasonTextRole,
        DataTextRole,
        TimeTextRole,
        AccessibleTextRole
    };

    explicit HistorySessionModel(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(_rows.size()); }
    void setRows(const QList<HistorySessionRow>& rows);
    const QList<HistorySessionRow>& rows() const { return _rows; }

signals:
    void countChanged();

private:
    QList<HistorySessionRow> _rows;
};
