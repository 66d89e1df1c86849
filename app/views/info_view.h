#pragma once

#include "data/models/zone_tariff.h"
#include "views/controller_view.h"
#include "views/tariff_models.h"

#include <QObject>

#include <QtQml/qqmlregistration.h>
#include <optional>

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
    Q_PROPERTY(TariffGroupModel* groups READ groups CONSTANT)
    Q_PROPERTY(QString developerUrl READ developerUrl CONSTANT)

public:
    explicit InfoView(QObject* parent = nullptr);

    TariffGroupModel* groups() { return &_groups; }
    static QString developerUrl();

    // Consecutive tariffs whose category resolves to the same label form one group;
    // equal labels that are not consecutive form separate groups.
    static QList<TariffGroup> tariffGroups(const QList<ZoneTariff>& tariffs,
                                           const QString& languageCode);
    // The tariffs in rows of at most perRow, in order.
    static QList<QList<ZoneTariff>> rowsOf(const QList<ZoneTariff>& tariffs, int perRow = 3);

private:
    void _follow(SessionController* controller) override;
    void _update() override;

    TariffGroupModel _groups;
    // The language the groups are in; none before the first reading of a controller.
    std::optional<QString> _language;
};
