/*
 * Fills the shared constant record by position, so the initialisers must follow the field order.
 */
#include "filter/PluginInfo.h"

#include "filter/MakerText.h"
#include "filter/TimecodeConfig.h"

const PluginInfoRecord PluginInfo = {
    TEMPOMARK_NAME, TEMPOMARK_AUTHOR, TEMPOMARK_COPYRIGHT, kTimecodeSignature, 6, 101, 102,
};
