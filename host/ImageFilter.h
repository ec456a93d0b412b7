// The host's image-filter base class. The host calls the virtual operations by
// their position in the virtual table, so their order may never change.
#pragma once

#include <windows.h>

#include "host/Bitmap.h"
#include "host/ImageFilterInfo.h"

class Interface;
class ITrackViewNode;

class ImageFilter {
public:
    ImageFilter();
    // The base owns the filter's track node: a copy would own it twice.
    ImageFilter(const ImageFilter&) = delete;
    ImageFilter& operator=(const ImageFilter&) = delete;
    virtual ~ImageFilter();

    virtual const char* FilterName() = 0;
    virtual const char* FilterAuthor() = 0;
    virtual const char* FilterCopyright() = 0;
    virtual DWORD InfoWordA() = 0;
    virtual DWORD InfoWordB() = 0;
    virtual int ShowAboutBox(HWND owner) = 0;
    virtual int ShowControl(HWND owner);
    virtual void SetSource(Bitmap* bitmap);
    virtual void SetForeground(Bitmap* bitmap);
    virtual void SetMask(Bitmap* bitmap);
    virtual void SetFilterInfo(ImageFilterInfo* info);
    virtual int RenderFrame(HWND window) = 0;
    virtual Interface* Max();
    virtual int Lerp(int a, int b, float t);
    virtual int Lerp(int a, int b, int l);
    virtual DWORD EvaluateConfigure();
    virtual int LoadConfigure(void* data);
    virtual int SaveConfigure(void* data);
    virtual int CreatePreview(HWND owner, Bitmap** preview, int frame, int width, int height,
                              float aspect, Bitmap** previewMask, DWORD flags);
    virtual DWORD ChannelsRequired();
    virtual HWND DlgHandle();
    virtual void MakeDlgInteractive(HWND dialog);
    virtual int IsInteractive();
    virtual ITrackViewNode* CreateNode();
    virtual ITrackViewNode* Node();
    virtual void FilterUpdate();

protected:
    Bitmap* srcmap = nullptr;
    Bitmap* frgmap = nullptr;
    Bitmap* mskmap = nullptr;
    ImageFilterInfo* ifi = nullptr;
    ITrackViewNode* node = nullptr; // the host's; created on demand by CreateNode
    HWND dlgHandle = nullptr;
    int interactive = 0;

    friend class ImageFilterHostAccess; // the host's reading of this state
};
