// The plug-in classes this library offers the host.
#pragma once

#include "host/ClassDesc.h"

struct PluginClassEntry {
    char name[256];
    ClassDesc* (*get)();
};

extern const PluginClassEntry classList[];
extern const int classCount;
