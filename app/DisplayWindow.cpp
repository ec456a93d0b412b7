#include "app/DisplayWindow.h"

#include <algorithm>
#include <cstring>

namespace tempomark {

namespace {

// A rectangle in the frame's pixel coordinates, right and bottom exclusive.
struct Box {
    long long x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

Box Intersect(const Box& a, const Box& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

Box Unite(const Box& a, const Box& b) {
    if (a.Empty()) {
        return b;
    }
    if (b.Empty()) {
        return a;
    }
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// A storage like `like` (each channel in its type, the same view), of another size.
std::unique_ptr<BitmapStorage> Like(const BitmapStorage& like, long long width, long long height) {
    auto s = BitmapStorage::Create(like.ChannelTypes(), WORD(width), WORD(height));
    if (s) {
        s->SetView(like.GetView());
    }
    return s;
}

// Copies the pixels of `area` from one storage to another, each placed in the
// frame with its top-left pixel at its origin.
void CopyArea(const BitmapStorage& from, long long fromX, long long fromY, BitmapStorage& to,
              long long toX, long long toY, const Box& area) {
    const size_t bpp = from.BytesPerPixel();
    const size_t run = size_t(area.x1 - area.x0) * bpp;
    for (long long y = area.y0; y < area.y1; ++y) {
        const unsigned char* src =
            from.Data() + size_t(y - fromY) * from.BytesPerRow() + size_t(area.x0 - fromX) * bpp;
        unsigned char* dst =
            to.Data() + size_t(y - toY) * to.BytesPerRow() + size_t(area.x0 - toX) * bpp;
        std::memcpy(dst, src, run);
    }
}

// The pixels of the view outside `keep` that hold anything but zero bytes:
// what the filters drew where the frame had no pixels.
Box DrawnOutside(const BitmapStorage& view, long long viewX, long long viewY, const Box& keep) {
    Box drawn{0, 0, 0, 0};
    const size_t bpp = view.BytesPerPixel();
    for (long long y = 0; y < view.Height(); ++y) {
        const unsigned char* row = view.Data() + size_t(y) * view.BytesPerRow();
        for (long long x = 0; x < view.Width(); ++x) {
            const long long fx = x + viewX, fy = y + viewY;
            if (fx >= keep.x0 && fx < keep.x1 && fy >= keep.y0 && fy < keep.y1) {
                x = keep.x1 - viewX - 1; // across the kept window in one step
                continue;
            }
            const unsigned char* p = row + size_t(x) * bpp;
            if (std::any_of(p, p + bpp, [](unsigned char b) { return b != 0; })) {
                drawn = Unite(drawn, Box{fx, fy, fx + 1, fy + 1});
            }
        }
    }
    return drawn;
}

} // namespace

DisplayWindowView::DisplayWindowView(Frame& f) : frame(f) {
    const OIIO::ImageSpec& s = f.imageSpec;
    BitmapStorage* data = f.bitmap ? f.bitmap->Storage() : nullptr;
    displayWidth = s.full_width > 0 ? s.full_width : s.width;
    displayHeight = s.full_height > 0 ? s.full_height : s.height;
    if (data == nullptr) {
        return;
    }
    const bool sameWindow = s.full_width <= 0 || s.full_height <= 0 ||
                            (s.x == s.full_x && s.y == s.full_y && s.width == s.full_width &&
                             s.height == s.full_height);
    if (sameWindow) {
        return;
    }
    const Box dataBox{s.x, s.y, (long long)s.x + data->Width(), (long long)s.y + data->Height()};
    const Box view{s.full_x, s.full_y,
                   std::max<long long>((long long)s.full_x + s.full_width, dataBox.x1),
                   std::max<long long>((long long)s.full_y + s.full_height, dataBox.y1)};
    if (view.x1 - view.x0 > 65535 || view.y1 - view.y0 > 65535) {
        return; // beyond what a bitmap holds: the filters see the data window as it is
    }
    auto padded = Like(*data, view.x1 - view.x0, view.y1 - view.y0);
    if (!padded) {
        return;
    }
    CopyArea(*data, dataBox.x0, dataBox.y0, *padded, view.x0, view.y0, Intersect(dataBox, view));
    viewX = s.full_x;
    viewY = s.full_y;
    original = f.bitmap->TakeStorage();
    f.bitmap->SetStorage(std::move(padded));
}

void DisplayWindowView::Finish() {
    if (!original) {
        return;
    }
    std::unique_ptr<BitmapStorage> view = frame.bitmap->TakeStorage();
    OIIO::ImageSpec& s = frame.imageSpec;
    const Box dataBox{s.x, s.y, (long long)s.x + original->Width(),
                      (long long)s.y + original->Height()};
    const Box viewBox{viewX, viewY, (long long)viewX + view->Width(),
                      (long long)viewY + view->Height()};
    const Box drawn = DrawnOutside(*view, viewX, viewY, dataBox);
    const Box widened = Unite(dataBox, drawn);
    std::unique_ptr<BitmapStorage> result;
    if (drawn.Empty()) {
        result = std::move(original);
    } else {
        result = Like(*original, widened.x1 - widened.x0, widened.y1 - widened.y0);
        if (!result) {
            result = std::move(original); // no room: the drawing outside is lost, the frame kept
        } else {
            CopyArea(*original, dataBox.x0, dataBox.y0, *result, widened.x0, widened.y0, dataBox);
            s.x = int(widened.x0);
            s.y = int(widened.y0);
            s.width = int(widened.x1 - widened.x0);
            s.height = int(widened.y1 - widened.y0);
        }
    }
    const Box resultBox{s.x, s.y, (long long)s.x + result->Width(),
                        (long long)s.y + result->Height()};
    CopyArea(*view, viewX, viewY, *result, resultBox.x0, resultBox.y0,
             Intersect(resultBox, viewBox));
    frame.bitmap->SetStorage(std::move(result));
    original.reset();
}

} // namespace tempomark
