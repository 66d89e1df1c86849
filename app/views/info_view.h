#pragma once

#include "data/models/zone_tariff.h"
#include "views/controller_view.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// One run of consecutive tariffs with the same category label.
struct TariffGroup {
    QString label;
    QList<ZoneTariff> tariffs;
};

// What the About screen shows: the zone's tariffs in groups, each group in rows of at
// most three cards, in the controller's language; and the developer's web address.
class InfoView : public ControllerView {
    Q_OBJECT
    QML_ELEMENT
    // [{ label, rows: [[{ title, price, description, popular }]] }]
    Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)
    Q_PROPERTY(QString developerUrl READ developerUrl CONSTANT)

public:
    explicit InfoView(QObject* parent = nullptr);

    QVariantList groups() const;
    static QString developerUrl();

    // Consecutive tariffs whose category resolves to the same label form one group;
    // equal labels that are not consecutive form separate groups.
    static QList<TariffGroup> tariffGroups(const QList<ZoneTariff>& tariffs,
                                           const QString& languageCode);
    // The tariffs in rows of at most perRow, in order.
    static QList<QList<ZoneTariff>> rowsOf(const QList<ZoneTariff>& tariffs, int perRow = 3);
};
