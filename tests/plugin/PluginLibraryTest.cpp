// TEMPOMARK.FLT as the host sees it: loaded with LoadLibraryA, reached only
// through the exports that GetProcAddress finds.
#include "plugin/ModuleTesting.h"

#include "filter/MakerText.h"
#include "filter/TimecodeConfig.h"
#include "host/ClassDesc.h"
#include "host/ImageFilter.h"

#include <tempowin/comctl.h>
#include <tempowin/module.h>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <vector>

extern const std::size_t timecodeFilterSize;

namespace {

// The plug-in's create operation asks the global allocator for its filters;
// this replacement lets a test watch the requests or refuse the next one.
std::atomic<bool> watchingNothrowNew{false};
std::atomic<bool> refuseNextNothrowNew{false};
std::vector<size_t> nothrowRequests;

} // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (watchingNothrowNew) {
        nothrowRequests.push_back(size);
    }
    if (refuseNextNothrowNew.exchange(false)) {
        return nullptr;
    }
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace {

using DescriptionFn = const char* (*)();
using CountFn = int (*)();
using ClassDescFn = ClassDesc* (*)(int);
using VersionFn = ULONG (*)();
using EntryFn = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);

class Plugin : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryA(TEMPOMARK_FLT_PATH);
        ASSERT_NE(module, nullptr) << TempoLastLoadError();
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

TEST_F(Plugin, ExportsItsFunctionsAndNothingElseOfItsOwn) {
    for (const char* name :
         {"LibDescription", "LibNumberClasses", "LibClassDesc", "LibVersion", "DllMain"}) {
        EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
    }
    for (const char* name : {"moduleInstance", "classList", "_Z14ModuleInstancev",
                             "_Z20GetTimecodeClassDescv", "InitCommonControls"}) {
        EXPECT_EQ(GetProcAddress(module, name), nullptr) << name;
    }
}

TEST_F(Plugin, DescribesItselfWithVersionAndOneClass) {
    EXPECT_EQ(ExportOf<VersionFn>(module, "LibVersion")(), 0x07D00500u);
    const char* description = ExportOf<DescriptionFn>(module, "LibDescription")();
    EXPECT_EQ(std::strncmp(description, "Tempomark, ", 11), 0) << description;
    EXPECT_STREQ(description, "Tempomark, " TEMPOMARK_COPYRIGHT);
    EXPECT_EQ(ExportOf<CountFn>(module, "LibNumberClasses")(), 1);
}

TEST_F(Plugin, GivesTheOneDescriptorOnlyForIndexZero) {
    ClassDesc* const desc = classDesc(0);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(classDesc(0), desc);
    for (int index : {1, -1, 2, INT_MAX, INT_MIN}) {
        EXPECT_EQ(classDesc(index), nullptr) << index;
    }
}

TEST_F(Plugin, DescriptorAnswersEveryOperation) {
    ClassDesc& desc = *classDesc(0);
    EXPECT_EQ(desc.IsPublic(), 1);
    EXPECT_EQ(desc.BeginInteractiveCreate(7), 0);
    EXPECT_EQ(desc.EndInteractiveCreate(7), 0);
    EXPECT_STREQ(desc.ClassName(), "Tempomark");
    EXPECT_EQ(desc.SuperClassID(), 0x00000E00u);
    EXPECT_EQ(desc.ClassID(), ClassId(0x2E3E2CEF, 0x25DE73BB));
    EXPECT_EQ(desc.ClassID().partA, kTimecodeSignature);
    EXPECT_STREQ(desc.Category(), "Image Filter");
    EXPECT_EQ(desc.CanCreate(7), 1);
    EXPECT_EQ(desc.HasClassSettings(), 0);
    desc.BeginEditClassSettings(7);
    desc.EndEditClassSettings(7);
    EXPECT_EQ(desc.CommandTableCount(), 0);
    EXPECT_EQ(desc.CommandTable(0), nullptr);
    EXPECT_EQ(desc.Extension(7), nullptr);
}

TEST_F(Plugin, CreatesDistinctFiltersHoldingTheDefaults) {
    ClassDesc& desc = *classDesc(0);
    watchingNothrowNew = true;
    auto* first = static_cast<ImageFilter*>(desc.Create(FALSE));
    auto* second = static_cast<ImageFilter*>(desc.Create(TRUE));
    watchingNothrowNew = false;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // Both came from the global allocator, one filter's size each.
    EXPECT_EQ(nothrowRequests, std::vector<size_t>(2, timecodeFilterSize));
    nothrowRequests.clear();

    for (ImageFilter* filter : {first, second}) {
        EXPECT_STREQ(filter->FilterName(), "Tempomark");
        EXPECT_EQ(filter->EvaluateConfigure(), 388u);
        TimecodeConfig saved;
        std::memset(static_cast<void*>(&saved), 0xA5, sizeof saved); // no stale zeros
        ASSERT_EQ(filter->SaveConfigure(&saved), 1);
        EXPECT_EQ(saved.signature, 0x2E3E2CEFu);
        EXPECT_EQ(saved.startHours | saved.startMinutes | saved.startSeconds | saved.startFrames,
                  0);
        EXPECT_EQ(saved.framesPerSecond, 30);
        EXPECT_EQ(saved.posX | saved.posY, 0);
        EXPECT_EQ(saved.textColor.r + saved.textColor.g + saved.textColor.b, 0.0f);
        EXPECT_EQ(saved.backColor.r, 1.0f);
        EXPECT_EQ(saved.backColor.g, 1.0f);
        EXPECT_EQ(saved.backColor.b, 1.0f);
        EXPECT_EQ(saved.useBackground, 1);
        EXPECT_EQ(saved.fontSize, 10.0f);
        EXPECT_EQ(saved.logFont.lfHeight, 10);
        EXPECT_EQ(saved.logFont.lfWeight, 400);
        EXPECT_EQ(saved.logFont.lfOutPrecision, 8);
        EXPECT_EQ(saved.logFont.lfQuality, 2);
        EXPECT_STREQ(saved.logFont.lfFaceName, "Arial");
        EXPECT_EQ(saved.showValue, 0);
        EXPECT_EQ(saved.value, 0.0f);
        EXPECT_EQ(saved.prefix[0], '\0');
    }
    // A change to one filter's record leaves the other's alone.
    TimecodeConfig edited;
    first->SaveConfigure(&edited);
    edited.framesPerSecond = 25;
    ASSERT_EQ(first->LoadConfigure(&edited), 1);
    TimecodeConfig other;
    second->SaveConfigure(&other);
    EXPECT_EQ(other.framesPerSecond, 30);
    delete first;
    delete second;
}

TEST_F(Plugin, CreateGivesNullWhenTheAllocatorFails) {
    refuseNextNothrowNew = true;
    EXPECT_EQ(classDesc(0)->Create(FALSE), nullptr);
    EXPECT_FALSE(refuseNextNothrowNew) << "the create operation did not ask the global allocator";
    void* filter = classDesc(0)->Create(FALSE);
    EXPECT_NE(filter, nullptr);
    delete static_cast<ImageFilter*>(filter);
}

TEST_F(Plugin, IsFoundByItsOwnNameOnceLoaded) {
    EXPECT_EQ(GetModuleHandleA("TEMPOMARK.FLT"), module);
    EXPECT_EQ(GetModuleHandleA("tempomark.flt"), module);
    // A bare name means the module already loaded under it: no second attach.
    const UINT inits = TempoCommonControlsInitCount();
    const HMODULE again = LoadLibraryA("TEMPOMARK.FLT");
    EXPECT_EQ(again, module) << TempoLastLoadError();
    EXPECT_EQ(TempoCommonControlsInitCount(), inits);
    if (again != nullptr) {
        EXPECT_TRUE(FreeLibrary(again));
    }
}

// The plug-in's module handle and initialised flag, read through the
// symbols that its full symbol table keeps. An extra reference of our own
// keeps the module mapped after the host's last FreeLibrary, so the state
// that the detach left can still be read.
class PluginState : public ::testing::Test {
protected:
    void SetUp() override {
        initsBefore = TempoCommonControlsInitCount();
        module = LoadLibraryA(TEMPOMARK_FLT_PATH);
        ASSERT_NE(module, nullptr) << TempoLastLoadError();
        keepMapped = dlopen(TEMPOMARK_FLT_PATH, RTLD_LAZY | RTLD_NOLOAD);
        ASSERT_NE(keepMapped, nullptr);
        instance = InternalVariable<HINSTANCE>(keepMapped, TEMPOMARK_FLT_PATH, "moduleInstance");
        initialized = InternalVariable<BOOL>(keepMapped, TEMPOMARK_FLT_PATH, "controlsInitialized");
        ASSERT_NE(instance, nullptr) << "TEMPOMARK.FLT has no symbol table: build it unstripped";
        ASSERT_NE(initialized, nullptr);
        entry = ExportOf<EntryFn>(module, "DllMain");
        ASSERT_NE(entry, nullptr);
    }
    void TearDown() override {
        if (module != nullptr) {
            FreeLibrary(module);
        }
        if (keepMapped != nullptr) {
            dlclose(keepMapped);
        }
    }

    UINT initsBefore = 0;
    HMODULE module = nullptr;
    void* keepMapped = nullptr;
    volatile HINSTANCE* instance = nullptr;
    volatile BOOL* initialized = nullptr;
    EntryFn entry = nullptr;
};

TEST_F(PluginState, AttachSavesTheHandleAndDetachClearsIt) {
    EXPECT_EQ(*instance, module);
    EXPECT_TRUE(*initialized);
    EXPECT_EQ(TempoCommonControlsInitCount(), initsBefore + 1);

    // Loading again neither attaches nor initialises again.
    const HMODULE again = LoadLibraryA(TEMPOMARK_FLT_PATH);
    EXPECT_EQ(again, module);
    EXPECT_TRUE(FreeLibrary(again));
    EXPECT_EQ(*instance, module);
    EXPECT_EQ(TempoCommonControlsInitCount(), initsBefore + 1);

    ASSERT_TRUE(FreeLibrary(module));
    module = nullptr;
    EXPECT_EQ(*instance, nullptr);
    EXPECT_FALSE(*initialized);
}

TEST_F(PluginState, EntryPointInitialisesTheControlsOncePerLoad) {
    int other = 0;
    const auto fake = reinterpret_cast<HINSTANCE>(&other);
    for (DWORD reason : {DLL_THREAD_ATTACH, DLL_THREAD_DETACH}) {
        EXPECT_TRUE(entry(fake, reason, nullptr));
        EXPECT_EQ(*instance, module) << "reason " << reason;
    }
    // Another attach within the same load takes the handle but does not
    // initialise the controls a second time.
    EXPECT_TRUE(entry(fake, DLL_PROCESS_ATTACH, nullptr));
    EXPECT_EQ(*instance, fake);
    EXPECT_EQ(TempoCommonControlsInitCount(), initsBefore + 1);

    EXPECT_TRUE(entry(fake, DLL_PROCESS_DETACH, nullptr));
    EXPECT_EQ(*instance, nullptr);
    EXPECT_FALSE(*initialized);

    // After a detach, the next attach is a new load and initialises again.
    EXPECT_TRUE(entry(module, DLL_PROCESS_ATTACH, nullptr));
    EXPECT_EQ(*instance, module);
    EXPECT_TRUE(*initialized);
    EXPECT_EQ(TempoCommonControlsInitCount(), initsBefore + 2);
}

} // namespace
