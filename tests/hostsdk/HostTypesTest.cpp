#include "host/Color.h"
#include "host/CStr.h"
#include "host/ImageFilter.h"
#include "host/Interface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(CStr, HoldsACopyOfItsText) {
    char text[] = "01:02";
    CStr s(text);
    text[0] = 'x';
    EXPECT_EQ(s.Length(), 5);
    EXPECT_STREQ(s.data(), "01:02");
    EXPECT_EQ(s[1], '1');
    EXPECT_EQ(s[5], '\0');
    EXPECT_EQ(s[6], '\0');
    EXPECT_EQ(s[-1], '\0');
    CStr copy = s;
    CStr moved = std::move(s);
    EXPECT_STREQ(copy.data(), "01:02");
    EXPECT_STREQ(moved.data(), "01:02");
    EXPECT_EQ(s.Length(), 0);
    EXPECT_STREQ(s.data(), "");
    EXPECT_EQ(CStr(nullptr).Length(), 0);
}

TEST(Color, FromPackedTakesRedFromTheLowByte) {
    const Color c(PackedRGB(0x00FF8000));
    EXPECT_EQ(c.r, 0.0f);
    EXPECT_EQ(c.g, 128.0f / 255.0f);
    EXPECT_EQ(c.b, 1.0f);
}

TEST(Interface, TicksPerFrameFollowTheFrameRate) {
    Interface& main = *GetMainInterface();
    EXPECT_TRUE(main.SetFrameRate(30));
    EXPECT_EQ(GetTicksPerFrame(), 160);
    EXPECT_TRUE(main.SetFrameRate(24));
    EXPECT_EQ(GetTicksPerFrame(), 200);
    EXPECT_FALSE(main.SetFrameRate(0));
    EXPECT_FALSE(main.SetFrameRate(7));
    EXPECT_EQ(GetTicksPerFrame(), 200);
    EXPECT_TRUE(main.SetFrameRate(30));
}

// With the Itanium C++ ABI a pointer to a virtual member holds 1 + its byte
// offset in the virtual table; slots 0 and 1 are the two destructors.
template <typename F> ptrdiff_t Slot(F f) {
    struct {
        uintptr_t ptr;
        ptrdiff_t adjust;
    } raw;
    static_assert(sizeof(f) == sizeof(raw));
    std::memcpy(&raw, &f, sizeof raw);
    return ptrdiff_t((raw.ptr - 1) / sizeof(void*));
}

TEST(ImageFilter, VirtualOperationsKeepTheHostsOrder) {
    using IF = ImageFilter;
    const ptrdiff_t slots[] = {
        Slot(&IF::FilterName),
        Slot(&IF::FilterAuthor),
        Slot(&IF::FilterCopyright),
        Slot(&IF::InfoWordA),
        Slot(&IF::InfoWordB),
        Slot(&IF::ShowAboutBox),
        Slot(&IF::ShowControl),
        Slot(&IF::SetSource),
        Slot(&IF::SetForeground),
        Slot(&IF::SetMask),
        Slot(&IF::SetFilterInfo),
        Slot(&IF::RenderFrame),
        Slot(&IF::Max),
        Slot(static_cast<int (IF::*)(int, int, float)>(&IF::Lerp)),
        Slot(static_cast<int (IF::*)(int, int, int)>(&IF::Lerp)),
        Slot(&IF::EvaluateConfigure),
        Slot(&IF::LoadConfigure),
        Slot(&IF::SaveConfigure),
        Slot(&IF::CreatePreview),
        Slot(&IF::ChannelsRequired),
        Slot(&IF::DlgHandle),
        Slot(&IF::MakeDlgInteractive),
        Slot(&IF::IsInteractive),
        Slot(&IF::CreateNode),
        Slot(&IF::Node),
        Slot(&IF::FilterUpdate),
    };
    for (size_t i = 0; i < std::size(slots); ++i) {
        EXPECT_EQ(slots[i], ptrdiff_t(i + 2)) << "operation " << i;
    }
}

} // namespace
