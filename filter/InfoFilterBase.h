// Answers the host's information queries from PluginInfo.
#pragma once

#include "filter/PluginInfo.h"
#include "host/ImageFilter.h"

// Rendering and the about box stay pure, so a concrete filter must supply both. The text getters
// return pointers into the constant global record, which callers must neither free nor write.
class InfoFilterBase : public ImageFilter {
public:
    ~InfoFilterBase() override {}

    const char* FilterName() override { return PluginInfo.name; }
    const char* FilterAuthor() override { return PluginInfo.author; }
    const char* FilterCopyright() override { return PluginInfo.copyright; }
    DWORD InfoWordA() override { return PluginInfo.wordA; }
    DWORD InfoWordB() override { return PluginInfo.wordB; }
    int ShowAboutBox(HWND owner) override = 0;
    int RenderFrame(HWND window) override = 0;
};
