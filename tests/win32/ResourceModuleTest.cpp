// Resources found from a module handle: the load base of a shared library
// whose ELF note carries the compiled .res.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "win32/ModuleHandles.h"

namespace {

// Looks up resources through module handles, using a shared library that the fixture loads for
// each test and closes afterwards. HandleOf turns the dlopen handle into the load base that the
// resource calls take as HMODULE. The tests go from finding a resource to its bytes and size, then
// through the error codes for what is absent, and last to the other kinds of module: the C
// library, the library that implements these calls, and the main program.
class ResourceModuleTest : public testing::Test {
protected:
    void SetUp() override {
        library = dlopen(TEMPOMARK_TEST_RESOURCE_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        module = testing_support::HandleOf(library);
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override { dlclose(library); }

    void* library = nullptr;
    HMODULE module = nullptr;
};

TEST_F(ResourceModuleTest, FindsLoadsAndSizesTheLogo) {
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(201), RT_BITMAP);
    ASSERT_NE(found, nullptr);
    HGLOBAL loaded = LoadResource(module, found);
    ASSERT_NE(loaded, nullptr);
    // Locking does no work of its own; the loaded handle already is the address of the data.
    EXPECT_EQ(LockResource(loaded), loaded);
    EXPECT_EQ(SizeofResource(module, found), 5290u);
    // A bitmap resource starts with its info header, whose first field is that header's own size.
    DWORD headerSize;
    std::memcpy(&headerSize, LockResource(loaded), 4);
    EXPECT_EQ(headerSize, 40u);
    // The same resource through "#201" and the same record on every call.
    EXPECT_EQ(FindResourceA(module, "#201", RT_BITMAP), found);
}

TEST_F(ResourceModuleTest, LoadsStringsFromTheModule) {
    char text[32];
    // The result counts characters without the terminator.
    EXPECT_EQ(LoadStringA(module, 2, text, sizeof text), 9);
    EXPECT_STREQ(text, "Tempomark");
    // Six bytes leave room for five characters and the terminator.
    EXPECT_EQ(LoadStringA(module, 1, text, 6), 5); // cut to the buffer
    EXPECT_STREQ(text, "Image");
    // String ids have 16 bits. This one must be refused rather than cut down to 0.
    EXPECT_EQ(LoadStringA(module, 0x10000, text, sizeof text), 0);
}

TEST_F(ResourceModuleTest, SaysWhatIsMissing) {
    struct Case {
        LPCSTR name;
        LPCSTR type;
        DWORD error;
    };
    // A missing type is reported before a missing name: 101 exists as a dialog, yet asking for it
    // as a menu gives the type error.
    const Case cases[] = {
        {MAKEINTRESOURCEA(103), RT_DIALOG, ERROR_RESOURCE_NAME_NOT_FOUND},
        {MAKEINTRESOURCEA(101), RT_MENU, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"ABOUT", RT_DIALOG, ERROR_RESOURCE_NAME_NOT_FOUND},
        {nullptr, RT_DIALOG, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        // Cleared each time so that the code left by the previous case cannot pass for this one.
        SetLastError(0);
        EXPECT_EQ(FindResourceA(module, c.name, c.type), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(LoadResource(module, nullptr), nullptr);
    EXPECT_EQ(SizeofResource(module, nullptr), 0u);
}

TEST_F(ResourceModuleTest, AnUnknownModuleOrOneWithoutResourcesHoldsNone) {
    SetLastError(0);
    // One page past the load base is not itself the base of a module.
    auto* bogus = reinterpret_cast<HMODULE>(reinterpret_cast<uintptr_t>(module) + 4096);
    EXPECT_EQ(FindResourceA(bogus, MAKEINTRESOURCEA(101), RT_DIALOG), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

    // The C library carries no resources at all.
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&std::printf), &info), 0);
    // RTLD_NOLOAD finds the library already in the process instead of loading it, but the handle
    // still has to be closed.
    void* c = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(c, nullptr);
    SetLastError(0);
    EXPECT_EQ(FindResourceA(testing_support::HandleOf(c), MAKEINTRESOURCEA(101), RT_DIALOG),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
    dlclose(c);
}

TEST_F(ResourceModuleTest, TheSubsetCarriesItsOwnDialogsAndNoneOfThePlugInsOwn) {
    HMODULE windows = nullptr;
    // The address of FindResourceA leads to the module that implements it.
    ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                   reinterpret_cast<LPCSTR>(&FindResourceA), &windows));
    EXPECT_NE(FindResourceA(windows, MAKEINTRESOURCEA(1543), RT_DIALOG),
              nullptr); // the font dialog
    SetLastError(0);
    // Dialog 101 exists in the test library, so its absence here shows that the search stays
    // within the given module.
    EXPECT_EQ(FindResourceA(windows, MAKEINTRESOURCEA(101), RT_DIALOG), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST_F(ResourceModuleTest, TheMainProgramIsTheNullModule) {
    // This test program links the same resources.
    EXPECT_NE(FindResourceA(nullptr, MAKEINTRESOURCEA(102), RT_DIALOG), nullptr);
    // The main program's load base must lead to the same resources as the null handle.
    EXPECT_NE(FindResourceA(testing_support::MainProgramHandle(), MAKEINTRESOURCEA(102), RT_DIALOG),
              nullptr);
}

} // namespace
