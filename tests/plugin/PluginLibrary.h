// TEMPOMARK.FLT loaded as a host loads it, for the tests that run on both
// builds: ours on Linux, and the Windows DLL under Wine.
#pragma once

#include <windows.h>

#include "host/ClassDesc.h"

#include <tempohost/PluginExports.h>

#include <gtest/gtest.h>

using EntryFn = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);

class Plugin : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryA(TEMPOMARK_FLT_PATH);
        ASSERT_NE(module, nullptr) << TEMPOMARK_FLT_PATH << ": error " << GetLastError();
        classDesc = ExportOf<LibClassDescFn>(module, "LibClassDesc");
        ASSERT_NE(classDesc, nullptr);
    }
    void TearDown() override {
        if (module != nullptr) {
            EXPECT_TRUE(FreeLibrary(module));
        }
    }

    HMODULE module = nullptr;
    LibClassDescFn classDesc = nullptr;
};
