#include "views/history_models.h"

HistoryDayModel::HistoryDayModel(QObject* parent) : QAbstractListModel(parent) {}

int HistoryDayModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant HistoryDayModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const HistoryDayRow& row = _rows.at(index.row());
    switch (role) {
    case DayLabelRole:
        return row.dayLabel;
    case BytesTextRole:
        return row.bytesText;
    case TimeTextRole:
        return row.timeText;
    case BytesShareRole:
        return row.bytesShare;
    case TimeShareRole:
        return row.timeShare;
    case Qt::DisplayRole:
    case AccessibleTextRole:
        return row.accessibleText;
    }
    return {};
}

QHash<int, QByteArray> HistoryDayModel::roleNames() const {
    return {{DayLabelRole, "dayLabel"},   {BytesTextRole, "bytesText"},
            {TimeTextRole, "timeText"},   {BytesShareRole, "bytesShare"},
            {TimeShareRole, "timeShare"}, {AccessibleTextRole, "accessibleText"}};
}

void HistoryDayModel::setRows(const QList<HistoryDayRow>& rows) {
    if (_rows.size() != rows.size()) {
        beginResetModel();
        _rows = rows;
        endResetModel();
        emit countChanged();
        return;
    }
    for (qsizetype i = 0; i < _rows.size(); ++i) {
        if (_rows[i] == rows[i])
            continue;
        _rows[i] = rows[i];
        emit dataChanged(index(int(i)), index(int(i)));
    }
}

HistorySessionModel::HistorySessionModel(QObject* parent) : QAbstractListModel(parent) {}

int HistorySessionModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant HistorySessionModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const HistorySessionRow& row = _rows.at(index.row());
    switch (role) {
    case AccountRole:
        return row.account;
    case PlanRole:
        return row.plan;
    case StartTextRole:
        return row.startText;
    case EndTextRole:
        return row.endText;
    case EndReasonTextRole:
        return row.endReasonText;
    case DataTextRole:
        return row.dataText;
    case TimeTextRole:
        return row.timeText;
    case Qt::DisplayRole:
    case AccessibleTextRole:
        return row.accessibleText;
    }
    return {};
}

QHash<int, QByteArray> HistorySessionModel::roleNames() const {
    return {{AccountRole, "account"},
            {PlanRole, "plan"},
            {StartTextRole, "startText"},
            {EndTextRole, "endText"},
            {EndReasonTextRole, "endReasonText"},
            {DataTextRole, "dataText"},
            {TimeTextRole, "timeText"},
            {AccessibleTextRole, "accessibleText"}};
}

void HistorySessionModel::setRows(const QList<HistorySessionRow>& rows) {
    if (_rows.size() != rows.size()) {
        beginResetModel();
        _rows = rows;
        endResetModel();
        emit countChanged();
        return;
    }
    for (qsizetype i = 0; i < _rows.size(); ++i) {
        if (_rows[i] == rows[i])
            continue;
        _rows[i] = rows[i];
        emit dataChanged(index(int(i)), index(int(i)));
    }
}
