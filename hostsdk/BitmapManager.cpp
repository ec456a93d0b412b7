#include "host/BitmapManager.h"

namespace {
BitmapManager theBitmapManager;
}

BitmapManager* TheManager = &theBitmapManager;
