#include "views/info_view.h"

InfoView::InfoView(QObject* parent) : ControllerView(parent) {}

QString InfoView::developerUrl() {
    return QStringLiteral(VORLA_DEV_URL);
}

QList<TariffGroup> InfoView::tariffGroups(const QList<ZoneTariff>& tariffs,
                                          const QString& languageCode) {
    QList<TariffGroup> groups;
    for (const ZoneTariff& tariff : tariffs) {
        const QString label = tariff.categoryFor(languageCode);
        if (!groups.isEmpty() && groups.last().label == label)
            groups.last().tariffs.append(tariff);
        else
            groups.append({label, {tariff}});
    }
    return groups;
}

QList<QList<ZoneTariff>> InfoView::rowsOf(const QList<ZoneTariff>& tariffs, int perRow) {
    QList<QList<ZoneTariff>> rows;
    for (qsizetype i = 0; i < tariffs.size(); i += perRow)
        rows.append(tariffs.mid(i, perRow));
    return rows;
}

QVariantList InfoView::groups() const {
    if (!_controller)
        return {};
    const QString language = _controller->locale();
    QVariantList groups;
    for (const TariffGroup& group : tariffGroups(_controller->zone().tariffs, language)) {
        QVariantList rows;
        for (const QList<ZoneTariff>& row : rowsOf(group.tariffs)) {
            QVariantList cards;
            for (const ZoneTariff& tariff : row)
                cards.append(
                    QVariantMap{{QStringLiteral("title"), tariff.titleFor(language)},
                                {QStringLiteral("price"), tariff.price},
                                {QStringLiteral("description"), tariff.descriptionFor(language)},
                                {QStringLiteral("popular"), tariff.popular}});
            rows.append(QVariant(cards));
        }
        groups.append(
            QVariantMap{{QStringLiteral("label"), group.label}, {QStringLiteral("rows"), rows}});
    }
    return groups;
}
