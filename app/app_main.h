#pragma once

#include <QtCore/qglobal.h>

#if defined(VORLA_APP_LIBRARY)
#define VORLA_APP_EXPORT Q_DECL_EXPORT
#else
#define VORLA_APP_EXPORT Q_DECL_IMPORT
#endif

class QQuickView;

// Entry point of the application library: the host hands over its hidden, fixed-size
// view; the library opens the settings store, builds the services, puts the root of the
// interface into the view and shows it. The host's arguments are not read.
VORLA_APP_EXPORT void vorlaAppMain(QQuickView& view);
