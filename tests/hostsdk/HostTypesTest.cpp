/*
 * Pins down the host's small value types and the layout that plug-ins call through: text copies,
 * colour unpacking, the ticks in a frame and the virtual table order of ImageFilter. The tests
 * need no fixture and build what they use on the spot. The frame rate test is the exception: it
 * changes the shared host interface and leaves it at 30.
 */
#include "host/Color.h"
#include "host/CStr.h"
#include "host/ImageFilter.h"

#include <tempohost/Interface.h>

#include "support/VtableSlot.h"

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
    // Index 5 is the terminator; 6 and -1 lie outside the text and must read as a zero character
    // too.
    EXPECT_EQ(s[5], '\0');
    EXPECT_EQ(s[6], '\0');
    EXPECT_EQ(s[-1], '\0');
    CStr copy = s;
    CStr moved = std::move(s);
    EXPECT_STREQ(copy.data(), "01:02");
    EXPECT_STREQ(moved.data(), "01:02");
    // The copy was taken before the move, so it keeps its text while the moved-from string is
    // empty but still readable.
    EXPECT_EQ(s.Length(), 0);
    EXPECT_STREQ(s.data(), "");
    EXPECT_EQ(CStr(nullptr).Length(), 0);
}

TEST(Color, FromPackedTakesRedFromTheLowByte) {
    // Low byte 0x00 is red, 0x80 (128) green and 0xFF (255) blue; each is divided by 255.
    const Color c(PackedRGB(0x00FF8000));
    EXPECT_EQ(c.r, 0.0f);
    EXPECT_EQ(c.g, 128.0f / 255.0f);
    EXPECT_EQ(c.b, 1.0f);
}

TEST(Interface, TicksPerFrameFollowTheFrameRate) {
    HostInterface& main = *GetHostInterface();
    EXPECT_TRUE(main.SetFrameRate(30));
    // Both rates share 4800 ticks a second: 4800 / 30 = 160 and 4800 / 24 = 200.
    EXPECT_EQ(GetTicksPerFrame(), 160);
    EXPECT_TRUE(main.SetFrameRate(24));
    EXPECT_EQ(GetTicksPerFrame(), 200);
    EXPECT_FALSE(main.SetFrameRate(0));
    EXPECT_FALSE(main.SetFrameRate(7));
    // A refused rate must leave the last accepted one in force.
    EXPECT_EQ(GetTicksPerFrame(), 200);
    EXPECT_TRUE(main.SetFrameRate(30));
}

// Slots 0 and 1 are the two destructors.
using testsupport::VtableSlot;

TEST(ImageFilter, VirtualOperationsKeepTheHostsOrder) {
    using IF = ImageFilter;
    const ptrdiff_t slots[] = {
        VtableSlot(&IF::FilterName),
        VtableSlot(&IF::FilterAuthor),
        VtableSlot(&IF::FilterCopyright),
        VtableSlot(&IF::InfoWordA),
        VtableSlot(&IF::InfoWordB),
        VtableSlot(&IF::ShowAboutBox),
        VtableSlot(&IF::ShowControl),
        VtableSlot(&IF::SetSource),
        VtableSlot(&IF::SetForeground),
        VtableSlot(&IF::SetMask),
        VtableSlot(&IF::SetFilterInfo),
        VtableSlot(&IF::RenderFrame),
        VtableSlot(&IF::Max),
        VtableSlot(static_cast<int (IF::*)(int, int, float)>(&IF::Lerp)),
        VtableSlot(static_cast<int (IF::*)(int, int, int)>(&IF::Lerp)),
        VtableSlot(&IF::EvaluateConfigure),
        VtableSlot(&IF::LoadConfigure),
        VtableSlot(&IF::SaveConfigure),
        VtableSlot(&IF::CreatePreview),
        VtableSlot(&IF::ChannelsRequired),
        VtableSlot(&IF::DlgHandle),
        VtableSlot(&IF::MakeDlgInteractive),
        VtableSlot(&IF::IsInteractive),
        VtableSlot(&IF::CreateNode),
        VtableSlot(&IF::Node),
        VtableSlot(&IF::FilterUpdate),
    };
    for (size_t i = 0; i < std::size(slots); ++i) {
        EXPECT_EQ(slots[i], ptrdiff_t(i + 2)) << "operation " << i;
    }
}

} // namespace
