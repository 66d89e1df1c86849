/*
 * Defines the logging category that the simulator's debug lines go through.
 */
#include "sim_log.h"

Q_LOGGING_CATEGORY(lcHotspotSim, "vorla.hotspot_sim")
