// TEMPOMARK.FLT loaded as a host loads it, for the tests that run on both
// builds: ours on Linux, and the Windows DLL under Wine.
#pragma once

#include <windows.h>

#include "host/ClassDesc.h"

#include <gtest/gtest.h>

// An export as the function type the caller knows it by.
template <typename F> F ExportOf(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

using DescriptionFn = const char* (*)();
using CountFn = int (*)();
using ClassDescFn = ClassDesc* (*)(int);
using VersionFn = ULONG (*)();
using EntryFn = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);

class Plugin : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryA(TEMPOMARK_FLT_PATH);
        ASSERT_NE(module, nullptr) << TEMPOMARK_FLT_PATH << ": error " << GetLastError();
        classDesc = ExportOf<ClassDescFn>(module, "LibClassDesc");
        ASSERT_NE(classDesc, nullptr);
    }
    void TearDown() override {
        if (module != nullptr) {
            EXPECT_TRUE(FreeLibrary(module));
        }
    }

    HMODULE module = nullptr;
    ClassDescFn classDesc = nullptr;
};
