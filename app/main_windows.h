#pragma once

#include <QtCore/qglobal.h>

#if defined(VORLA_APP_LIBRARY)
#define VORLA_APP_EXPORT Q_DECL_EXPORT
#else
#define VORLA_APP_EXPORT Q_DECL_IMPORT
#endif

class QQuickView;

// Entry point of the application library: the host hands over its view and the
// library builds the services and puts the root of the interface into it.
VORLA_APP_EXPORT void vorlaAppMain(QQuickView& view);
