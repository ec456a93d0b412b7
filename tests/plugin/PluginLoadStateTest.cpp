// TEMPOMARK.FLT as our loader gives it to the host: its dynamic symbols, the
// global allocator it shares with the host, and the state its entry point
// keeps, read through the ELF symbol table.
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

TEST_F(Plugin, CreateAsksTheGlobalAllocatorForOneFilterEach) {
    ClassDesc& desc = *classDesc(0);
    watchingNothrowNew = true;
    auto* first = static_cast<ImageFilter*>(desc.Create(FALSE));
    auto* second = static_cast<ImageFilter*>(desc.Create(TRUE));
    watchingNothrowNew = false;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(nothrowRequests, std::vector<size_t>(2, timecodeFilterSize));
    nothrowRequests.clear();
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

TEST_F(Plugin, LoadingByNameAgainDoesNotAttachAgain) {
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
