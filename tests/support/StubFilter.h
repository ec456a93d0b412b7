// A filter with nothing to say of itself, for tests that only need what one
// does while it renders.
#pragma once

#include "host/ImageFilter.h"

namespace testsupport {

class StubFilter : public ImageFilter {
public:
    const char* FilterName() override { return ""; }
    const char* FilterAuthor() override { return ""; }
    const char* FilterCopyright() override { return ""; }
    DWORD InfoWordA() override { return 0; }
    DWORD InfoWordB() override { return 0; }
    int ShowAboutBox(HWND) override { return 0; }
    int RenderFrame(HWND) override { return 0; }
};

} // namespace testsupport
