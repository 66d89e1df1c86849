#pragma once

class QQuickView;

// Entry point of the application: the host hands over its hidden, fixed-size view; the
// application opens the settings store, builds the services, puts the root of the
// interface into the view and shows it. The host's arguments are not read.
void vorlaAppMain(QQuickView& view);
