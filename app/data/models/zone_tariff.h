#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <utility>

// A text in several languages, in the order the languages were listed (fr, en, mg in
// the shipped zone); that order decides the last fallback of resolving.
using I18nText = QList<std::pair<QString, QString>>;

// One line of the zone's price list. QML reads the plain fields; the texts in a language
// are resolved on this side, where the price list is grouped in that language.
struct ZoneTariff {
    Q_GADGET
    QML_VALUE_TYPE(zoneTariff)
    QML_UNCREATABLE("read from the About screen's view")
    Q_PROPERTY(QString category MEMBER category)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString price MEMBER price)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(bool popular MEMBER popular)

public:
    QString category;
    I18nText categoryI18n;
    QString title;
    I18nText titleI18n;
    QString price;
    QString description;
    I18nText descriptionI18n;
    bool popular = false;

    QString categoryFor(const QString& languageCode) const {
        return _resolve(languageCode, categoryI18n, category);
    }
    QString titleFor(const QString& languageCode) const {
        return _resolve(languageCode, titleI18n, title);
    }
    QString descriptionFor(const QString& languageCode) const {
        return _resolve(languageCode, descriptionI18n, description);
    }

    static QString _resolve(const QString& languageCode, const I18nText& texts,
                            const QString& plain);
};
