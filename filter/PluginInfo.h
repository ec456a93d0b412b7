// The library's one information record, from which every filter answers the
// host's information queries.
#pragma once

#include <windows.h>

struct PluginInfoRecord {
    char name[256];
    char author[256];
    char copyright[256];
    DWORD wordA;
    DWORD wordB;
    DWORD aboutDialogId;
    DWORD setupDialogId;
};

extern const PluginInfoRecord PluginInfo;
