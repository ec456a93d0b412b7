// The about box as a person would see it: a snapshot taken while it is open
// shows every text and the logo at their places.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include <tempowin/automation.h>
#include <tempowin/snapshot.h>

#include "filter/MakerText.h"
#include "filter/TimecodeFilter.h"
#include "plugin/Exports.h"
#include "win32/ModuleHandles.h"

namespace {

using tempowin::ScopedAutomation;
using tempowin::SnapshotImage;

// Checks the drawn pixels of the about box. The box is opened once for the whole suite: the script
// in SetUpTestSuite takes the snapshot, records the text, rectangle and kind of the child windows,
// copies the logo's bytes and presses Enter, and the tests then only read the shared result.
// Rectangles are moved from screen coordinates to the window's own corner, so that they index
// straight into the image. Pixels are compared as 0x00RRGGBB values.
struct Control {
    std::string text;
    RECT rect; // in the snapshot
    bool bitmap;
    bool button;
};

struct Seen {
    SnapshotImage image;
    std::vector<Control> controls;
    std::vector<BYTE> logo;
    RECT client; // in the snapshot
};

// The limit is 288 for the three channels together: the grey face 0xC0C0C0 sums to 576 and is
// light, black sums to 0 and is dark.
bool Dark(uint32_t p) {
    return ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) < 3 * 96;
}

bool Inside(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

RECT DarkBox(const SnapshotImage& image, const RECT& area) {
    // Starts inside out, so the first dark pixel sets all four sides: one at (5, 7) gives {5, 7,
    // 6, 8}. Without a dark pixel, left stays beyond right, which callers can test.
    RECT box{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (Dark(image.At(x, y))) {
                box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                           std::max<LONG>(box.right, x + 1), std::max<LONG>(box.bottom, y + 1)};
            }
        }
    }
    return box;
}

class AboutSnapshotTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        DllMain(testing_support::MainProgramHandle(), DLL_PROCESS_ATTACH, nullptr);
        static Seen* out = &seen;
        ScopedAutomation automation([](HWND dialog, UINT event) {
            if (event != TEMPO_AUTOMATION_OPENED) {
                return true;
            }
            // Has to come before the Enter below, while the window still exists.
            EXPECT_TRUE(tempowin::SnapshotWindow(dialog, out->image));
            RECT frame;
            GetWindowRect(dialog, &frame);
            RECT client;
            GetClientRect(dialog, &client);
            POINT origin{0, 0};
            ClientToScreen(dialog, &origin);
            out->client =
                RECT{origin.x - frame.left, origin.y - frame.top,
                     origin.x - frame.left + client.right, origin.y - frame.top + client.bottom};
            for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                Control control;
                char text[128] = {};
                GetWindowTextA(c, text, sizeof text);
                control.text = text;
                GetWindowRect(c, &control.rect);
                OffsetRect(&control.rect, -frame.left, -frame.top);
                DWORD size = 0;
                const void* dib = TempoStaticBitmap(c, &size);
                control.bitmap = dib != nullptr;
                if (dib) {
                    const auto* bytes = static_cast<const BYTE*>(dib);
                    // A copy, because the tests read the bytes after the box has closed.
                    out->logo.assign(bytes, bytes + size);
                }
                const LONG_PTR style = GetWindowLongPtrA(c, GWL_STYLE);
                // The group box is of the button class too; the type bits keep it from counting as
                // a push button.
                control.button = (SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON) != 0 &&
                                 (style & BS_TYPEMASK) != BS_GROUPBOX;
                out->controls.push_back(control);
            }
            TempoPressKey(dialog, VK_RETURN);
            return true;
        });
        TimecodeFilter filter;
        EXPECT_EQ(filter.ShowAboutBox(nullptr), 1);
        DllMain(nullptr, DLL_PROCESS_DETACH, nullptr);
    }

    static Seen seen;
};

Seen AboutSnapshotTest::seen;

TEST_F(AboutSnapshotTest, TheLogoIsTheBitmapResourceAtItsStatic) {
    ASSERT_EQ(seen.logo.size(), 5290u);
    const Control* logo = nullptr;
    for (const Control& c : seen.controls) {
        logo = c.bitmap ? &c : logo;
    }
    ASSERT_NE(logo, nullptr);
    ASSERT_EQ(logo->rect.right - logo->rect.left, 130);
    ASSERT_EQ(logo->rect.bottom - logo->rect.top, 32);
    // 8 bits a pixel, bottom-up, after a 40-byte header and 256 colours.
    const BYTE* palette = seen.logo.data() + 40;
    const BYTE* rows = palette + 1024;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 130; ++x) {
            // Rows are stored last line first and padded from 130 to 132 bytes, a multiple of
            // four: the top line, y = 0, begins at 31 * 132 = 4092.
            const BYTE index = rows[size_t(31 - y) * 132 + size_t(x)];
            // A colour entry is four bytes: blue, green, red and one unused.
            const BYTE* q = palette + size_t(index) * 4;
            const uint32_t expected = uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
            ASSERT_EQ(seen.image.At(logo->rect.left + x, logo->rect.top + y), expected)
                << x << "," << y;
        }
    }
}

TEST_F(AboutSnapshotTest, EveryTextIsDrawnCentredInsideItsControl) {
    int texts = 0;
    for (const Control& c : seen.controls) {
        // Passes over the untitled group box and the logo.
        if (c.text.empty() || c.bitmap) {
            continue;
        }
        SCOPED_TRACE(c.text);
        ++texts;
        RECT area = c.rect;
        if (c.button) {
            InflateRect(&area, -3, -3); // inside the frame and the focus rectangle
        }
        const RECT box = DarkBox(seen.image, area);
        ASSERT_LT(box.left, box.right) << "no text drawn";
        EXPECT_GE(box.bottom - box.top, 7); // a line of 8-point text, not a speck
        const LONG leftGap = box.left - area.left;
        const LONG rightGap = area.right - box.right;
        // Two pixels allow for rounding: text 101 wide in an area 160 wide leaves gaps of 29 and
        // 30.
        EXPECT_LE(std::abs(leftGap - rightGap), 2);
    }
    EXPECT_EQ(texts, 6); // name, version, author, copyright, web address, OK
}

TEST_F(AboutSnapshotTest, NothingDarkLiesOutsideTheControls) {
    const RECT& client = seen.client;
    for (int y = client.top; y < client.bottom; ++y) {
        for (int x = client.left; x < client.right; ++x) {
            if (!Dark(seen.image.At(x, y))) {
                continue;
            }
            bool owned = false;
            for (const Control& c : seen.controls) {
                // The untitled group box does not count as an owner; it surrounds the logo and the
                // texts and would otherwise excuse dark pixels between them.
                owned = owned || (Inside(c.rect, x, y) && (!c.text.empty() || c.bitmap));
            }
            ASSERT_TRUE(owned) << x << "," << y;
        }
    }
    EXPECT_EQ(seen.image.At(client.left + 2, client.top + 2), 0xC0C0C0u); // the dialog's face
}

TEST_F(AboutSnapshotTest, TheCaptionShowsTheTitleAndTheCloseBox) {
    // Leaves out 3 pixels of frame at the sides and the top, and the line just above the client
    // area.
    const RECT bar{3, 3, seen.image.width - 3, seen.client.top - 1};
    int white = 0;
    LONG right = 0;
    for (int y = bar.top; y < bar.bottom; ++y) {
        // The last 20 columns are left out, because the close box stands there and is not title
        // text.
        for (int x = bar.left; x < bar.right - 20; ++x) {
            if (seen.image.At(x, y) == 0xFFFFFF) {
                ++white;
                right = std::max<LONG>(right, x);
            }
        }
    }
    EXPECT_GT(white, 60);
    EXPECT_LT(right, 110); // "About Tempomark", left-aligned
    EXPECT_EQ(seen.image.At(bar.left + 1, bar.top + 1), 0x000080u);
    EXPECT_EQ(seen.image.At(bar.right - 10, bar.top + 5), 0xC0C0C0u); // the close box's face
}

} // namespace
