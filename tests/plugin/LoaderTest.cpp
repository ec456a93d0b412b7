// LoadLibraryA, GetProcAddress, FreeLibrary and the module queries, on small
// probe modules that report their entry point's calls.
#include "plugin/ModuleTesting.h"

#include <tempowin/module.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The arguments of one entry point call, in the order DllMain takes them.
struct EntryCall {
    HINSTANCE instance;
    DWORD reason;
    LPVOID reserved;
};

// Entry points run on whichever thread loads or frees the module, so the list is shared between
// threads.
std::mutex callsLock;
std::vector<EntryCall> calls;

// Hands over the calls so far and leaves the list empty in one locked step, so that each check
// sees only what happened since the last one.
std::vector<EntryCall> TakeCalls() {
    std::lock_guard<std::mutex> lock(callsLock);
    return std::exchange(calls, {});
}

// Resolves links and relative parts, so paths can be compared as text; a path that cannot be
// resolved gives an empty string.
std::string RealPath(const char* path) {
    char resolved[PATH_MAX];
    return realpath(path, resolved) != nullptr ? resolved : "";
}

class Loader : public ::testing::Test {
protected:
    // Drops calls left over from an earlier test, since the list is global.
    void SetUp() override { TakeCalls(); }
};

} // namespace

// Stands outside the unnamed namespace and has C linkage so that the probe modules can find it in
// the program by its plain name.
extern "C" void RecordEntryCall(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    std::lock_guard<std::mutex> lock(callsLock);
    calls.push_back({instance, reason, reserved});
}

TEST_F(Loader, AttachesOnceAndDetachesAtTheLastFree) {
    const HMODULE first = LoadLibraryA(PROBE_MODULE_PATH);
    ASSERT_NE(first, nullptr) << TempoLastLoadError();
    // The second load only raises the module's count: same handle, and no second attach.
    EXPECT_EQ(LoadLibraryA(PROBE_MODULE_PATH), first);
    std::vector<EntryCall> seen = TakeCalls();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].reason, DWORD(DLL_PROCESS_ATTACH));
    EXPECT_EQ(seen[0].instance, first);
    // Null marks a module loaded or freed at run time, rather than at process start or exit.
    EXPECT_EQ(seen[0].reserved, nullptr);

    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_TRUE(TakeCalls().empty());
    // One load is still outstanding, so the code must still be mapped and callable.
    EXPECT_EQ(ExportOf<int (*)()>(first, "ProbeAnswer")(), 42);

    EXPECT_TRUE(FreeLibrary(first));
    seen = TakeCalls();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].reason, DWORD(DLL_PROCESS_DETACH));
    EXPECT_EQ(seen[0].instance, first);
    EXPECT_EQ(seen[0].reserved, nullptr);
    EXPECT_FALSE(IsMapped(PROBE_MODULE_PATH));

    // Cleared first, so that the error read below must come from this call.
    SetLastError(0);
    // The handle is stale by now; it must be refused without running the entry point again.
    EXPECT_FALSE(FreeLibrary(first));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(Loader, HandleIsWhereTheModuleIsMapped) {
    const HMODULE module = LoadLibraryA(PROBE_MODULE_PATH);
    ASSERT_NE(module, nullptr) << TempoLastLoadError();
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(GetProcAddress(module, "ProbeAnswer")), &info), 0);
    EXPECT_EQ(info.dli_fbase, static_cast<void*>(module));
    // The handle is the address where the file begins in memory, so the ELF signature can be read
    // through it.
    EXPECT_EQ(std::memcmp(module, ELFMAG, SELFMAG), 0);
    EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(Loader, RefusedAttachIsFollowedByDetachAndUnloads) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA(REFUSING_MODULE_PATH), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DLL_INIT_FAILED));
    EXPECT_NE(std::string(TempoLastLoadError()).find("refused"), std::string::npos);
    const std::vector<EntryCall> seen = TakeCalls();
    // An entry point that refuses its attach still gets a detach for the same instance, as on
    // Windows, before the module is unmapped.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].reason, DWORD(DLL_PROCESS_ATTACH));
    EXPECT_EQ(seen[1].reason, DWORD(DLL_PROCESS_DETACH));
    EXPECT_EQ(seen[1].instance, seen[0].instance);
    EXPECT_FALSE(IsMapped(REFUSING_MODULE_PATH));
}

TEST_F(Loader, ModuleWithoutEntryPointLoads) {
    const HMODULE module = LoadLibraryA(ENTRYLESS_MODULE_PATH);
    ASSERT_NE(module, nullptr) << TempoLastLoadError();
    // With no entry point to report anything, a working export is the proof that the load
    // succeeded.
    EXPECT_EQ(ExportOf<int (*)()>(module, "ProbeAnswer")(), 42);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_FALSE(IsMapped(ENTRYLESS_MODULE_PATH));
}

TEST_F(Loader, FailedLoadsSayWhy) {
    // A full path and a bare name take different ways through the search, so both kinds of missing
    // file are tried.
    const std::string missing = std::string(TEMPOMARK_BINARY_DIR) + "/no/such/PLUGIN.FLT";
    const struct {
        const char* name;
        DWORD error;
        const char* mentioned;
    } cases[] = {
        {missing.c_str(), ERROR_MOD_NOT_FOUND, "PLUGIN.FLT"},
        {"NO_SUCH_PLUGIN.FLT", ERROR_MOD_NOT_FOUND, "NO_SUCH_PLUGIN.FLT"},
        {__FILE__, ERROR_BAD_EXE_FORMAT, "LoaderTest.cpp"}, // not a module at all
        {"", ERROR_INVALID_PARAMETER, "no file name"},
        {nullptr, ERROR_INVALID_PARAMETER, "no file name"},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(LoadLibraryA(c.name), nullptr) << c.mentioned;
        EXPECT_EQ(GetLastError(), c.error) << c.mentioned;
        // The error code gives only the kind of failure; the message must also name the file or
        // say that none was given.
        EXPECT_NE(std::string(TempoLastLoadError()).find(c.mentioned), std::string::npos)
            << TempoLastLoadError();
    }
}

TEST_F(Loader, GetProcAddressFindsOnlyTheModulesOwnExports) {
    const HMODULE module = LoadLibraryA(PROBE_MODULE_PATH);
    ASSERT_NE(module, nullptr) << TempoLastLoadError();
    // A plain dlsym on a handle also searches the module's dependencies, which is why malloc must
    // be turned down explicitly. MAKEINTRESOURCEA(1) is a small number in a pointer, not text, so
    // it must be recognised before anything reads it as a name. The handle 0x10 belongs to no
    // module and must be refused with an error of its own.
    const struct {
        HMODULE module;
        const char* name;
        DWORD error;
    } cases[] = {
        {module, "NoSuchExport", ERROR_PROC_NOT_FOUND},
        {module, "malloc", ERROR_PROC_NOT_FOUND},            // the C library's, a dependency
        {module, "RecordEntryCall", ERROR_PROC_NOT_FOUND},   // the program's
        {module, MAKEINTRESOURCEA(1), ERROR_PROC_NOT_FOUND}, // ordinals are Windows-only
        {reinterpret_cast<HMODULE>(0x10), "ProbeAnswer", ERROR_MOD_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(c.module, c.name), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_NE(GetProcAddress(module, "DllMain"), nullptr);
    // The null handle names the program, whose own exports it finds.
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(NULL, "RecordEntryCall")),
              reinterpret_cast<void*>(&RecordEntryCall));
    EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(Loader, ConcurrentLoadsAttachAndDetachInTurn) {
    std::vector<std::thread> threads;
    // Up to 400 loads compete for one module. Overlapping loads share a mapping, so the number of
    // attaches varies from run to run and only their pairing is checked.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 50; ++i) {
                const HMODULE module = LoadLibraryA(PROBE_MODULE_PATH);
                if (module != nullptr) {
                    FreeLibrary(module);
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const std::vector<EntryCall> seen = TakeCalls();
    // The threads ignore failed loads, so an empty list here would mean that none succeeded.
    ASSERT_FALSE(seen.empty());
    ASSERT_EQ(seen.size() % 2, 0u);
    // Strict alternation shows that no attach starts before the previous detach has been
    // delivered. Instances are compared only within a pair, because the module may be mapped
    // elsewhere the next time.
    for (size_t i = 0; i < seen.size(); i += 2) {
        EXPECT_EQ(seen[i].reason, DWORD(DLL_PROCESS_ATTACH)) << "call " << i;
        EXPECT_EQ(seen[i + 1].reason, DWORD(DLL_PROCESS_DETACH)) << "call " << i + 1;
        EXPECT_EQ(seen[i + 1].instance, seen[i].instance);
    }
    EXPECT_FALSE(IsMapped(PROBE_MODULE_PATH));
}

TEST_F(Loader, ModuleHandlesAreFoundByName) {
    Dl_info program{};
    // Any function of the program will do to find the address the program is mapped at, which is
    // what the null handle stands for.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&RecordEntryCall), &program), 0);
    EXPECT_EQ(GetModuleHandleA(NULL), program.dli_fbase);

    const HMODULE module = LoadLibraryA(PROBE_MODULE_PATH);
    ASSERT_NE(module, nullptr) << TempoLastLoadError();
    EXPECT_EQ(GetModuleHandleA("probe_module.so"), module);
    EXPECT_EQ(GetModuleHandleA("PROBE_MODULE.SO"), module); // names are not case-sensitive
    EXPECT_EQ(GetModuleHandleA(PROBE_MODULE_PATH), module);
    EXPECT_TRUE(TakeCalls().size() == 1); // looking a module up does not load it again
    // A single free must unload the module, which shows that the three lookups above took no
    // reference of their own.
    EXPECT_TRUE(FreeLibrary(module));

    SetLastError(0);
    EXPECT_EQ(GetModuleHandleA("probe_module.so"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
}

TEST_F(Loader, ModuleFileNameIsTheFullPathCutToTheBuffer) {
    char path[PATH_MAX];
    // The returned length leaves out the terminator, like size().
    EXPECT_EQ(GetModuleFileNameA(NULL, path, sizeof path), RealPath("/proc/self/exe").size());
    EXPECT_EQ(std::string(path), RealPath("/proc/self/exe"));

    const HMODULE module = LoadLibraryA(PROBE_MODULE_PATH);
    ASSERT_NE(module, nullptr) << TempoLastLoadError();
    const std::string full = RealPath(PROBE_MODULE_PATH);
    EXPECT_EQ(GetModuleFileNameA(module, path, sizeof path), full.size());
    EXPECT_EQ(std::string(path), full);

    // Room for four characters and the terminator. A cut path returns the full buffer size, 5,
    // which a path that fits never does, and the text is still terminated.
    char small[5];
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameA(module, small, sizeof small), DWORD(sizeof small));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::string(small), full.substr(0, 4));
    EXPECT_TRUE(FreeLibrary(module));

    SetLastError(0);
    // A freed handle gives length 0 and an error, not the path the module used to have.
    EXPECT_EQ(GetModuleFileNameA(module, path, sizeof path), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
}
