// The host's side of the image-filter base class (host/ImageFilter.h).
#pragma once

#include "host/ImageFilter.h"

// What the host itself reads of a filter's base state.
class ImageFilterHostAccess {
public:
    static Bitmap* Source(ImageFilter& f) { return f.srcmap; }
    static ImageFilterInfo* Info(ImageFilter& f) { return f.ifi; }
};
