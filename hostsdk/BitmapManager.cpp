/*
 * Defines the host's bitmap manager and points TheManager at it.
 */
#include <tempohost/BitmapManager.h>

HostBitmapManager theHostManager;
BitmapManager* TheManager = &theHostManager;
