// A frame whose data window is not its display window (an EXR cropped to its
// content, or rendered with overscan), as the filters see it: a bitmap whose
// top-left pixel is the display window's, reaching at least to the display
// window's far edges. A stamp's position thus counts from the display window,
// and lands where it was asked whatever part of the frame holds pixels.
//
// Pixels of the data window that lie above or left of the display window are
// not shown to the filters and come back as they were. What the filters draw
// outside the data window widens it just enough to hold the drawing; a frame
// they leave unchanged keeps its data window and every byte.
#pragma once

#include "app/ImageIO.h"

#include <memory>

namespace tempomark {

class DisplayWindowView {
public:
    // Hands f's bitmap over to the filters in display-window form when its
    // windows differ; otherwise leaves it alone.
    explicit DisplayWindowView(Frame& f);
    DisplayWindowView(const DisplayWindowView&) = delete;
    DisplayWindowView& operator=(const DisplayWindowView&) = delete;
    // Puts what the filters drew back into the frame's own window, widened
    // where they drew outside it. Called once, after the filters.
    void Finish();
    // The display window's size: what a placement is resolved for.
    int DisplayWidth() const { return displayWidth; }
    int DisplayHeight() const { return displayHeight; }

private:
    Frame& frame;
    std::unique_ptr<BitmapStorage> original; // the data window, while the filters see the view
    int displayWidth = 0, displayHeight = 0;
    // The view's origin in the frame's coordinates (the display window's corner).
    int viewX = 0, viewY = 0;
};

} // namespace tempomark
