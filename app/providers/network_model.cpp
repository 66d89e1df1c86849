/*
 * Serves the networks given at construction as flat, read-only rows, turning each role into a
 * field of the row's network.
 */
#include "providers/network_model.h"

NetworkModel::NetworkModel(QList<SavedNetwork> networks, QObject* parent)
    : QAbstractListModel(parent), _networks(std::move(networks)) {}

int NetworkModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant NetworkModel::data(const QModelIndex& index, int role) const {
    // An index that is invalid or past the last row gets an empty QVariant before at() is reached.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SavedNetwork& network = _networks.at(index.row());
    switch (role) {
    case SsidRole:
        return network.ssid;
    case IsOpenRole:
        return network.isOpen();
    default:
        return {};
    }
}

QHash<int, QByteArray> NetworkModel::roleNames() const {
    return {{SsidRole, "ssid"}, {IsOpenRole, "isOpen"}};
}
