#pragma once

#include <QCoroQmlTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The screens' way to open an address (the purchase page, the developer's page).
class LinkOpener : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Links)
    QML_SINGLETON
    // Windows only: the location privacy settings exist nowhere else.
    Q_PROPERTY(bool canOpenLocationSettings READ canOpenLocationSettings CONSTANT)

public:
    explicit LinkOpener(QObject* parent = nullptr) : QObject(parent) {}

    // A bool: true when the address was handed to the browser.
    Q_INVOKABLE QCoro::QmlTask openAsync(const QString& address);
    Q_INVOKABLE QCoro::QmlTask openPurchaseAsync(const QString& purchaseUrl);
    Q_INVOKABLE QCoro::QmlTask openLocationSettingsAsync();

    static bool canOpenLocationSettings();
};
