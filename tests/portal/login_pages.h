#pragma once

#include <QByteArray>
#include <QString>

// Login pages of the hotspot's standard form, kept apart from the test classes because
// moc misreads the script inside them.

// One identifier byte and sixteen challenge bytes, as octal escapes and as bytes.
extern const QString kIdEscaped;
extern const QString kChallengeEscaped;
extern const QByteArray kId;
extern const QByteArray kChallenge;

// The CHAP answer the page's script would post for this password.
QString chapOf(const QString& password);

// The router's standard login page; "%GW%" stands for the gateway.
QString standardPage();
