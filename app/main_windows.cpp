#include "main_windows.h"

#include <QQuickView>

void vorlaAppMain(QQuickView& view) {
    // The screens arrive with the user interface; until then the window stays empty.
    Q_UNUSED(view);
}
