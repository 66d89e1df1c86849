#include "views/info_view.h"

InfoView::InfoView(QObject* parent) : ControllerView(parent), _groups(this) {}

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

void InfoView::_follow(SessionController* controller) {
    connect(controller->settings(), &AppSettings::localeChanged, this, &InfoView::_update);
    _language.reset();
}

void InfoView::_update() {
    // The tariffs are the zone's; only a change of language redraws them.
    const QString language = _controller ? _controller->settings()->locale() : QString();
    if (_language == language)
        return;
    _language = language;
    _groups.setGroups(_controller ? tariffGroups(_controller->settings()->zone().tariffs, language)
                                  : QList<TariffGroup>(),
                      language);
}
