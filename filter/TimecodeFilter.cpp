/*
 * Gives a new filter its default settings and moves them to and from the host as one raw block. A
 * host sizes its buffer with EvaluateConfigure before SaveConfigure fills it, and LoadConfigure
 * takes such a block back. Loading changes the record alone; tracks get their first values from it
 * when FilterUpdate runs afterwards.
 */
#include "filter/TimecodeFilter.h"

#include <string.h>

namespace {
const float kDefaultFontSize = 10.0f;
}

// Fields other than config are written by their users before they are read;
// they start null anyway so that a stray read finds nothing.
TimecodeFilter::TimecodeFilter()
    : trackNotifier(NULL), scratchController(NULL), holdOpen(0), controlsStale(0), config(),
      timeSpinners(), positionSpinners(), valueSpinner(NULL), sizeSpinner(NULL), prefixEdit(NULL),
      textSwatch(NULL), backSwatch(NULL) {
    // LoadConfigure compares incoming blocks with this field, so it must be set before any load.
    config.signature = kTimecodeSignature;
    config.startHours = 0;
    config.startMinutes = 0;
    config.startSeconds = 0;
    config.startFrames = 0;
    config.framesPerSecond = 30;
    config.posX = 0;
    config.posY = 0;
    config.textColor = Color(0.0f, 0.0f, 0.0f);
    config.backColor = Color(1.0f, 1.0f, 1.0f);
    config.useBackground = 1;
    config.fontSize = kDefaultFontSize;
    memset(&config.logFont, 0, sizeof(config.logFont));
    strcpy(config.logFont.lfFaceName, "Arial");
    config.logFont.lfHeight = LONG(kDefaultFontSize);
    config.logFont.lfWeight = FW_NORMAL;
    config.logFont.lfOutPrecision = OUT_OUTLINE_PRECIS;
    config.logFont.lfQuality = PROOF_QUALITY;
    config.showValue = 0;
    config.value = 0.0f;
    config.prefix[0] = '\0';
}

DWORD TimecodeFilter::EvaluateConfigure() {
    return sizeof(TimecodeConfig);
}

int TimecodeFilter::LoadConfigure(void* data) {
    if (data == NULL) {
        return 0;
    }
    DWORD first;
    memcpy(&first, data, sizeof(first));
    // A refused block leaves the current settings untouched. An accepted one must be readable for
    // the full record size, as the copy below takes all of it.
    if (first != config.signature) {
        return 0;
    }
    memcpy(&config, data, sizeof(config));
    return 1;
}

int TimecodeFilter::SaveConfigure(void* data) {
    if (data == NULL) {
        return 0;
    }
    memcpy(data, &config, sizeof(config));
    return 1;
}
