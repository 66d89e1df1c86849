#include "widgets/stat_row_model.h"

StatRowModel::StatRowModel(QObject* parent) : QAbstractListModel(parent) {}

int StatRowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant StatRowModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const StatRow& row = _rows.at(index.row());
    switch (role) {
    case IconNameRole:
        return row.icon;
    case LabelKeyRole:
        return row.labelKey;
    case ValueTextRole:
        return row.value;
    case TooltipKeyRole:
        return row.tooltipKey;
    case ValueKeyRole:
        return row.valueKey;
    default:
        return {};
    }
}

QHash<int, QByteArray> StatRowModel::roleNames() const {
    return {{IconNameRole, "iconName"},
            {LabelKeyRole, "labelKey"},
            {ValueTextRole, "valueText"},
            {TooltipKeyRole, "tooltipKey"},
            {ValueKeyRole, "valueKey"}};
}

void StatRowModel::setRows(const QList<StatRow>& rows) {
    if (rows == _rows)
        return;
    const bool sameLines =
        rows.size() == _rows.size() &&
        std::equal(rows.begin(), rows.end(), _rows.begin(), [](const StatRow& a, const StatRow& b) {
            return a.icon == b.icon && a.labelKey == b.labelKey;
        });
    if (!sameLines) {
        const bool countChanges = rows.size() != _rows.size();
        beginResetModel();
        _rows = rows;
        endResetModel();
        if (countChanges)
            emit countChanged();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i] == _rows[i])
            continue;
        _rows[i] = rows[i];
        emit dataChanged(index(int(i)), index(int(i)),
                         {ValueTextRole, TooltipKeyRole, ValueKeyRole});
    }
}
