// TEMPOMARK.FLT as the host sees it: loaded with LoadLibraryA, reached only
// through the exports that GetProcAddress finds. These tests run on both
// builds: against our loader on Linux, and against Windows' own under Wine.
#include "plugin/PluginLibrary.h"

#include "filter/MakerText.h"
#include "filter/TimecodeConfig.h"
#include "host/ClassDesc.h"
#include "host/ImageFilter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

TEST_F(Plugin, DescribesItselfWithVersionAndOneClass) {
    EXPECT_EQ(ExportOf<LibVersionFn>(module, "LibVersion")(), 0x07D00500u);
    const char* description = ExportOf<LibDescriptionFn>(module, "LibDescription")();
    EXPECT_EQ(std::strncmp(description, "Tempomark, ", 11), 0) << description;
    EXPECT_STREQ(description, "Tempomark, " TEMPOMARK_COPYRIGHT);
    EXPECT_EQ(ExportOf<LibNumberClassesFn>(module, "LibNumberClasses")(), 1);
}

// Two calls with index 0 must give one address, not a fresh descriptor each time. The rejected
// indexes take both neighbours of 0 and both ends of int, because a bounds check on the upper
// limit alone would let -1 and INT_MIN through.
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
    // The first half of the class ID doubles as the signature of the settings record, so the
    // records saved in the next test must carry the same number.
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
    auto* first = static_cast<ImageFilter*>(desc.Create(FALSE));
    auto* second = static_cast<ImageFilter*>(desc.Create(TRUE));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);

    for (ImageFilter* filter : {first, second}) {
        EXPECT_STREQ(filter->FilterName(), "Tempomark");
        EXPECT_EQ(filter->EvaluateConfigure(), 388u);
        TimecodeConfig saved;
        std::memset(static_cast<void*>(&saved), 0xA5, sizeof saved); // no stale zeros
        ASSERT_EQ(filter->SaveConfigure(&saved), 1);
        EXPECT_EQ(saved.signature, 0x2E3E2CEFu);
        // The OR of the four fields is 0 just when each of them is 0. A sum could hide a negative
        // field behind a positive one.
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
    // Saving first gives LoadConfigure a complete record in which the rate alone changes, from 30
    // to 25. If the two filters shared a record, the second would then report 25.
    first->SaveConfigure(&edited);
    edited.framesPerSecond = 25;
    ASSERT_EQ(first->LoadConfigure(&edited), 1);
    TimecodeConfig other;
    second->SaveConfigure(&other);
    EXPECT_EQ(other.framesPerSecond, 30);
    // Both filters must go before TearDown frees the module, since the code that destroys them
    // belongs to it.
    delete first;
    delete second;
}

TEST_F(Plugin, IsFoundByItsOwnNameOnceLoaded) {
    // GetModuleHandleA takes no reference, so neither result is freed. The second lookup shows
    // that case does not matter.
    EXPECT_EQ(GetModuleHandleA("TEMPOMARK.FLT"), module);
    EXPECT_EQ(GetModuleHandleA("tempomark.flt"), module);
    // A bare name means the module already loaded under it.
    const HMODULE again = LoadLibraryA("TEMPOMARK.FLT");
    EXPECT_EQ(again, module);
    if (again != nullptr) {
        // The second load took its own reference, which is given back here so that TearDown
        // releases the one from SetUp.
        EXPECT_TRUE(FreeLibrary(again));
    }
}

} // namespace
