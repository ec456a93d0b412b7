// The about box of TEMPOMARK.FLT, loaded and asked as the host does: the
// library's entry point saves its module handle, and the dialog manager finds
// dialog 101 in the library's own resources.
#include <gtest/gtest.h>

#include <windows.h>

#include <tempowin/automation.h>

#include "host/ClassDesc.h"
#include "host/ImageFilter.h"

#ifdef TEMPOMARK_FLT_PATH

namespace {

TEST(AboutBoxInLibrary, OpensFromTheLibrarysOwnResources) {
    HMODULE library = LoadLibraryA(TEMPOMARK_FLT_PATH);
    ASSERT_NE(library, nullptr);
    auto classDesc = reinterpret_cast<ClassDesc* (*)(int)>(
        reinterpret_cast<void (*)()>(GetProcAddress(library, "LibClassDesc")));
    ASSERT_NE(classDesc, nullptr);
    auto* filter = static_cast<ImageFilter*>(classDesc(0)->Create(FALSE));
    ASSERT_NE(filter, nullptr);

    EXPECT_EQ(filter->ShowAboutBox(nullptr), -1); // nobody to answer it
    static char caption[64];
    tempowin::ScopedAutomation automation([](HWND dialog, UINT event) {
        if (event == TEMPO_AUTOMATION_OPENED) {
            GetWindowTextA(dialog, caption, sizeof caption);
            TempoPressKey(dialog, VK_RETURN);
        }
        return true;
    });
    EXPECT_EQ(filter->ShowAboutBox(nullptr), 1);
    EXPECT_STREQ(caption, "About Tempomark");
    delete filter;
    FreeLibrary(library);
}

} // namespace

#endif
