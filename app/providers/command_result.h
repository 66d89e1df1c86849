#pragma once

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The outcome of a command for the screen that ran it: whether it did what was asked, the
// text to show (in the interface's language, ready to show, may be empty) and the catalog
// key behind it, when there is one.
struct CommandResult {
    Q_GADGET
    QML_VALUE_TYPE(commandResult)
    QML_UNCREATABLE("given by the commands")
    Q_PROPERTY(bool success MEMBER success)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(QString key MEMBER key)

public:
    bool success = false;
    QString message;
    QString key;
};
