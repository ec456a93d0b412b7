// The per-frame work: the stamp drawn into the frame through a StampCanvas.
#pragma once

#include <windows.h>

#include "host/Color.h"

class StampCanvas;

// Splits the frame number at the rate and draws "HH:MM:SS:FF"; always 1.
int DrawTimecode(StampCanvas& canvas, DWORD frameNumber, DWORD framesPerSecond, LONG x, LONG y,
                 Color textColor, Color backColor, LONG useBackground, LOGFONTA logFont);
