#pragma once

#include "desktop/desktop_shell.h"
#include "desktop/desktop_status.h"

#include <QJSEngine>
#include <QtQml/qqml.h>

// Hands QML the running interface's DesktopShell as the singleton "DesktopShell";
// start-up keeps ownership.
struct DesktopShellForeign {
    Q_GADGET
    QML_FOREIGN(DesktopShell)
    QML_SINGLETON
    QML_NAMED_ELEMENT(DesktopShell)

public:
    static DesktopShell* create(QQmlEngine*, QJSEngine*) {
        DesktopShell* shell = DesktopShell::current();
        if (shell)
            QJSEngine::setObjectOwnership(shell, QJSEngine::CppOwnership);
        return shell;
    }
};

// The figures' type, for its State values.
struct DesktopStatusForeign {
    Q_GADGET
    QML_FOREIGN(DesktopStatus)
    QML_NAMED_ELEMENT(DesktopStatus)
    QML_UNCREATABLE("given by the desktop shell")
};
