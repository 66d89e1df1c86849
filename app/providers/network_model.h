/*
 * Declares a list model whose rows are fixed at construction, so count can be CONSTANT and no row
 * signals are needed.
 */
#pragma once

#include "data/models/saved_network.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The zone's Wi-Fi networks for the screens: each one's name and whether it is open.
class NetworkModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("read from the Wi-Fi step")
    Q_PROPERTY(int count READ count CONSTANT)

public:
    // Numbering starts above Qt::UserRole to stay clear of Qt's own roles; a new role also needs
    // its entry in roleNames() and data().
    enum Role { SsidRole = Qt::UserRole + 1, IsOpenRole };

    NetworkModel(QList<SavedNetwork> networks, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(_networks.size()); }
    const QList<SavedNetwork>& networks() const { return _networks; }

private:
    QList<SavedNetwork> _networks;
};
