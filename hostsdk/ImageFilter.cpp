/*
 * Holds the state and default answers an image filter builds on: bitmaps and info are kept as
 * borrowed pointers, and hooks without work of their own return 0. The filter owns its node and
 * has at most one dialog registered with the host, and destruction ends both.
 */
#include "host/ImageFilter.h"

#include <tempohost/Interface.h>
#include <tempohost/TrackViewNode.h>

ImageFilter::ImageFilter() = default;

ImageFilter::~ImageFilter() {
    delete node;
    if (dlgHandle != nullptr) {
        GetHostInterface()->UnregisterInteractiveDialog(dlgHandle);
    }
}

int ImageFilter::ShowControl(HWND) {
    return 0;
}
void ImageFilter::SetSource(Bitmap* bitmap) {
    srcmap = bitmap;
}
void ImageFilter::SetForeground(Bitmap* bitmap) {
    frgmap = bitmap;
}
void ImageFilter::SetMask(Bitmap* bitmap) {
    mskmap = bitmap;
}
void ImageFilter::SetFilterInfo(ImageFilterInfo* info) {
    ifi = info;
}
Interface* ImageFilter::Max() {
    return GetMainInterface();
}

// Cuts toward zero: 10 to 20 at 0.55 gives 15. The negated test also catches NaN, and results
// outside the int range fall back to `a`, since converting them would be undefined.
int ImageFilter::Lerp(int a, int b, float t) {
    const double v = double(a) + (double(b) - double(a)) * double(t);
    if (!(v >= -2147483648.0 && v < 2147483648.0)) {
        return a;
    }
    return int(v);
}

// Products are 64-bit because the difference times l can exceed an int. 0 to 1000 at 128 gives
// 501; 255 gives exactly `b`.
int ImageFilter::Lerp(int a, int b, int l) {
    // l runs from 0 to 255.
    return int(int64_t(a) + (int64_t(b) - int64_t(a)) * l / 255);
}

DWORD ImageFilter::EvaluateConfigure() {
    return 0;
}
int ImageFilter::LoadConfigure(void*) {
    return 0;
}
int ImageFilter::SaveConfigure(void*) {
    return 0;
}
int ImageFilter::CreatePreview(HWND, Bitmap**, int, int, int, float, Bitmap**, DWORD) {
    return 0;
}
DWORD ImageFilter::ChannelsRequired() {
    return 0;
}
HWND ImageFilter::DlgHandle() {
    return dlgHandle;
}

void ImageFilter::MakeDlgInteractive(HWND dialog) {
    // The previous dialog is unregistered first, so null simply ends interactivity.
    if (dlgHandle != nullptr) {
        GetHostInterface()->UnregisterInteractiveDialog(dlgHandle);
    }
    dlgHandle = dialog;
    interactive = dialog != nullptr;
    if (dialog != nullptr) {
        GetHostInterface()->RegisterInteractiveDialog(dialog);
    }
}

int ImageFilter::IsInteractive() {
    return interactive;
}
// The node is the filter's own: made on first demand, deleted with the filter.
ITrackViewNode* ImageFilter::CreateNode() {
    if (node == nullptr) {
        node = CreateITrackViewNode();
    }
    return node;
}
ITrackViewNode* ImageFilter::Node() {
    return node;
}
void ImageFilter::FilterUpdate() {}
