#include "core/utils/log.h"

Q_LOGGING_CATEGORY(lcVorla, "vorla", QtDebugMsg)
