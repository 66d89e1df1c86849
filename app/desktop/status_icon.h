#pragma once

#include "desktop/desktop_status.h"

#include <QIcon>

// The program's icon in the colour of a session state: green while connected, orange
// when the time runs low, grey when not connected. Drawn, so it is sharp at every size.
QIcon statusIcon(DesktopStatus::State state);
