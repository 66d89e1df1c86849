#pragma once

#include "widgets/session_stats_rows.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// Rows of the statistics card or of the session hero's facts, for a Repeater. A new
// reading with the same rows updates only the values that changed, so the delegates stay.
class StatRowModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("given by the home screen's view")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IconNameRole = Qt::UserRole + 1,
        LabelKeyRole,
        ValueTextRole,
        TooltipKeyRole,
        ValueKeyRole
    };

    explicit StatRowModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(_rows.size()); }
    const QList<StatRow>& rows() const { return _rows; }
    void setRows(const QList<StatRow>& rows);

signals:
    void countChanged();

private:
    QList<StatRow> _rows;
};
