/*
 * Shows the setup dialog to a person, beside a preview of the rendered frame and a time slider.
 * Workspace makes the windows, and its main window owns the dialog, so the dialog's idle messages
 * reach MainProc and lead to Refresh. Track changes only set flags, slider moves set the host's
 * time, and Refresh compares time, flags and the filter's record to decide what to render and
 * repaint. RunSetupOnDisplay keeps the order: open, run the dialog, close pending holds, destroy
 * the windows. OpenDisplayFor decides beforehand whether there is a screen to use.
 */
#include "app/SetupWindows.h"

#include <tempohost/BitmapManager.h>
#include <tempohost/Control.h>
#include <tempohost/Hold.h>
#include <tempohost/Interface.h>
#include <tempohost/TrackViewNode.h>

#include <tempowin/display.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

namespace tempomark {

namespace {

constexpr char kMainClass[] = "TempomarkHost";
constexpr char kPreviewClass[] = "TempomarkPreview";
constexpr char kSliderClass[] = "TempomarkTimeSlider";

// There is no WS_SYSMENU, so the tool windows have no close box and stay up while the dialog runs.
// Outer sizes with this same style; if the two differed, the client areas would come out the wrong
// size.
constexpr DWORD kToolStyle = WS_OVERLAPPED | WS_CAPTION;
constexpr int kAnimateId = 100;
// The slider's layout, in its client area.
constexpr int kMargin = 14;
constexpr int kTrackTop = 14;
constexpr int kTrackHeight = 4;
// Odd, so the thumb has a middle column: it covers x - 4 to x + 4 around the frame's position.
constexpr int kThumbWidth = 9;
constexpr int kThumbHeight = 18;
constexpr int kSliderHeight = 58;
constexpr int kAnimateWidth = 72;
constexpr int kMinimumSliderWidth = 420;
// The preview takes at most this share of the screen each way; larger frames
// are shown at a whole fraction of their size.
constexpr double kPreviewShare = 0.6;

// Holds its own copy of the job but only borrows the filters, which must outlive it. The windows
// keep a plain pointer to this object, and there is no destructor that destroys them, so Close
// must be called before it goes out of scope, also after a failed Open.
class Workspace final : public TVNodeNotify {
public:
    // e must be a valid index: it is used unchecked here, and RunSetupOnDisplay tests it
    // beforehand.
    Workspace(const RenderOptions& j, const std::vector<ImageFilter*>& f, size_t e)
        : job(j), filters(f), edited(f[e]) {}

    // Anything under the node: a track edit, a key, an undo.
    int NotifyNodeChanged(TimeValue, TimeValue, DWORD, DWORD, DWORD) override {
        // Only marks the work. One edit can bring many of these calls, and the rendering is then
        // done once, at the next Refresh, outside the edit that caused it.
        stale = true;
        keysStale = true;
        return 1;
    }

    bool Open(std::string& error);
    void Close();
    // At idle: renders the frame again when the time, a track or the
    // filter's record changed since it was shown.
    void Refresh();
    // Moves the host's time to a frame, held within the job's range.
    void SetFrame(int f);
    int Frame() const { return frame; }

    LRESULT PreviewMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT SliderMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    HWND Main() const { return main; }

private:
    // The edited filter's settings in their saved form, which Refresh compares to notice changes.
    std::vector<uint8_t> Record() const;
    void Render();
    void CollectKeys();
    RECT Track() const;
    int XOf(int f) const;
    int FrameAt(int x) const;
    void PaintSlider(HDC dc);
    void PaintPreview(HDC dc);
    void Retitle();

    RenderOptions job;
    std::shared_ptr<FrameSource> source; // the scene's input; null for the synthetic clip
    // Why the input could not be opened. It does not make Open fail: the dialog still runs, and
    // the preview shows this text in place of a frame.
    std::string sourceProblem;
    std::vector<ImageFilter*> filters;
    ImageFilter* edited;
    std::vector<ImageFilterInfo> infos;
    HWND main = nullptr, preview = nullptr, slider = nullptr, animate = nullptr;
    HFONT font = nullptr;
    // The frame last taken from the host's time. Refresh follows the host with it, so it is not
    // set directly when the slider moves.
    int frame = 0;
    // Source pixels to one preview pixel, each way. It is fixed in Open together with the shown
    // size and stays so for later frames.
    int scale = 1;
    int shownWidth = 0, shownHeight = 0;
    std::vector<uint8_t> pixels; // what the preview shows, 32-bit BGRX, top row first
    std::string problem;         // why there is no frame to show
    // The record as it stood after the last Render; a difference from it means the dialog wrote a
    // setting.
    std::vector<uint8_t> shownRecord;
    std::set<int> keys; // frames of the edited filter's keys
    // Both flags start true, so the first Refresh collects the keys and renders.
    bool stale = true;
    bool keysStale = true;
    bool dragging = false;
};

// Null until MakeWindow has stored the pointer, so messages sent while a window is being created
// go to the default handling.
Workspace* TheWorkspace(HWND hwnd) {
    return reinterpret_cast<Workspace*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The setup dialog's modal loop says when it has nothing to do.
    if (msg == WM_ENTERIDLE) {
        if (Workspace* w = TheWorkspace(hwnd)) {
            w->Refresh();
        }
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK PreviewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Workspace* w = TheWorkspace(hwnd);
    return w ? w->PreviewMessage(hwnd, msg, wParam, lParam)
             : DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK SliderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Workspace* w = TheWorkspace(hwnd);
    return w ? w->SliderMessage(hwnd, msg, wParam, lParam)
             : DefWindowProcA(hwnd, msg, wParam, lParam);
}

// A class stays registered after its windows are gone, so a second dialog in the same process
// finds it here and does not register it again.
void RegisterOnce(const char* name, WNDPROC proc, HBRUSH background) {
    WNDCLASSA existing;
    if (GetClassInfoA(nullptr, name, &existing)) {
        return;
    }
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

// AdjustWindowRectEx grows the rectangle outwards from the client area, which moves its corner up
// and to the left. The offset brings the outer corner back to x, y, so the slider can be placed
// exactly at the preview's lower edge.
RECT Outer(int clientWidth, int clientHeight, int x, int y) {
    RECT r{x, y, x + clientWidth, y + clientHeight};
    AdjustWindowRectEx(&r, kToolStyle, FALSE, 0);
    OffsetRect(&r, x - r.left, y - r.top);
    return r;
}

HWND MakeWindow(const char* cls, const char* title, DWORD style, const RECT& r, HWND parent, int id,
                Workspace* w) {
    HWND hwnd = CreateWindowExA(
        0, cls, title, style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    // Stored only after creation, and none is passed for the Animate button, which has a window
    // procedure of its own that knows nothing of Workspace.
    if (hwnd != nullptr && w != nullptr) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
    }
    return hwnd;
}

bool Workspace::Open(std::string& error) {
    RegisterOnce(kMainClass, MainProc, nullptr);
    RegisterOnce(kPreviewClass, PreviewProc, GetSysColorBrush(COLOR_APPWORKSPACE));
    RegisterOnce(kSliderClass, SliderProc, GetSysColorBrush(COLOR_3DFACE));
    HostInterface* ip = GetHostInterface();
    frame = ip->GetTime() / ip->GetTicksPerFrame();
    if (!job.input.empty()) {
        source = OpenSource(job.input, 1, sourceProblem);
    }

    // The preview is as large as the frames are (synthetic ones are as the
    // scene says).
    int width = job.width, height = job.height;
    // The type needs its namespace here because the method Frame() hides the name inside this
    // class.
    tempomark::Frame probe;
    std::string unused;
    // Only the size is wanted from this frame. If it cannot be loaded the scene's size stands, and
    // the reason is dropped because Render meets the same trouble and shows it.
    if (sourceProblem.empty() && LoadJobFrame(job, source.get(), frame, probe, unused) &&
        probe.bitmap && probe.bitmap->Storage()) {
        width = probe.bitmap->Width();
        height = probe.bitmap->Height();
    }
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const double fitX = double(width) / (screenWidth * kPreviewShare);
    const double fitY = double(height) / (screenHeight * kPreviewShare);
    // Rounded up to a whole number, and never below 1, so small frames are not enlarged. On a 1920
    // by 1080 screen the limit is 1152 by 648: a 1920 by 1080 frame gives 1.67 each way, so scale
    // is 2 and the preview 960 by 540.
    scale = std::max(1, int(std::ceil(std::max(fitX, fitY))));
    // Columns and rows left over by the division are not shown: a width of 1921 at scale 2 gives
    // 960. A very narrow frame still gets one pixel.
    shownWidth = std::max(1, width / scale);
    shownHeight = std::max(1, height / scale);

    const RECT previewRect = Outer(shownWidth, shownHeight, 0, 0);
    const int sliderWidth = std::max<int>(kMinimumSliderWidth, shownWidth);
    const RECT sliderRect = Outer(sliderWidth, kSliderHeight, 0, previewRect.bottom);
    // The host's main window is unseen and stands for the application the
    // dialog belongs to. The dialog centres on it, so it spans the screen
    // beside the preview and the slider: the dialog opens without hiding them.
    const LONG besideTools = std::max(previewRect.right, sliderRect.right);
    // When the tools reach the screen's right edge nothing is left beside them, so the window
    // starts at 0 and spans the whole screen.
    main =
        MakeWindow(kMainClass, "tempomark", WS_POPUP,
                   RECT{besideTools < screenWidth ? besideTools : 0, 0, screenWidth, screenHeight},
                   nullptr, 0, this);
    preview = MakeWindow(kPreviewClass, "Preview", kToolStyle, previewRect, nullptr, 0, this);
    slider = MakeWindow(kSliderClass, "Time", kToolStyle, sliderRect, nullptr, 0, this);
    if (main == nullptr || preview == nullptr || slider == nullptr) {
        error = "the preview windows could not be made";
        return false;
    }
    LOGFONTA lf{};
    // Negative asks for the height of the characters, without the font's internal leading.
    lf.lfHeight = -11;
    lf.lfWeight = FW_NORMAL;
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    font = CreateFontIndirectA(&lf);
    animate = MakeWindow(
        "Button", "Animate", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
        RECT{sliderWidth - kAnimateWidth, kTrackTop - 6, sliderWidth - 6, kTrackTop + 14}, slider,
        kAnimateId, nullptr);
    SendMessageA(animate, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    CheckDlgButton(slider, kAnimateId, ip->IsAnimateMode() ? BST_CHECKED : BST_UNCHECKED);
    // From here on the node holds a pointer to this object. Close takes it back.
    if (ITrackViewNode* node = edited->Node()) {
        node->RegisterTVNodeNotify(this);
    }
    theHostManager.SetAppWnd(main);
    // Renders before the windows are shown, so their first paint already has a frame or a message,
    // and the font for the text.
    Refresh();
    ShowWindow(preview, SW_SHOWNA);
    ShowWindow(slider, SW_SHOWNA);
    return true;
}

// Also used after a failed Open, so windows and font are each tested before release. The Animate
// button is a child of the slider and goes with it. The font goes last, because the button does
// not own it and uses it until destroyed.
void Workspace::Close() {
    if (ITrackViewNode* node = edited->Node()) {
        node->UnRegisterTVNodeNotify(this);
    }
    theHostManager.SetAppWnd(nullptr);
    for (HWND* h : {&slider, &preview, &main}) {
        if (*h != nullptr) {
            DestroyWindow(*h);
            *h = nullptr;
        }
    }
    if (font != nullptr) {
        DeleteObject(font);
        font = nullptr;
    }
}

std::vector<uint8_t> Workspace::Record() const {
    std::vector<uint8_t> bytes(edited->EvaluateConfigure());
    if (!bytes.empty()) {
        edited->SaveConfigure(bytes.data());
    }
    return bytes;
}

// Called at idle and after slider moves, so it must be cheap when nothing changed: it then reads
// the time and the record and paints nothing. The record is compared only if a render is not
// already due.
void Workspace::Refresh() {
    HostInterface* ip = GetHostInterface();
    const int now = ip->GetTime() / ip->GetTicksPerFrame();
    if (now != frame) {
        frame = now;
        stale = true;
        InvalidateRect(slider, nullptr, TRUE);
    }
    // The dialog writes some settings straight into the record (the font).
    if (!stale && Record() != shownRecord) {
        stale = true;
    }
    if (keysStale) {
        // Cleared before the work, as stale is below, so a change reported meanwhile sets it again
        // and is picked up by the next Refresh.
        keysStale = false;
        CollectKeys();
        InvalidateRect(slider, nullptr, TRUE);
    }
    if (stale) {
        stale = false;
        Render();
        InvalidateRect(preview, nullptr, FALSE);
        Retitle();
    }
}

// Fills pixels with the current frame as the filters draw it, or clears them and leaves the reason
// in problem. Which of the two PaintPreview draws depends on pixels being empty.
void Workspace::Render() {
    tempomark::Frame f;
    problem.clear();
    if (!sourceProblem.empty()) {
        problem = sourceProblem;
    }
    if (!problem.empty() || !LoadJobFrame(job, source.get(), frame, f, problem) || !f.bitmap ||
        !f.bitmap->Storage()) {
        if (problem.empty()) {
            problem = "the frame has no pixels";
        }
        pixels.clear();
        // Noted on failure too. Otherwise the record could go on differing from the one last seen,
        // and the same failing frame would be tried again at each idle moment.
        shownRecord = Record();
        return;
    }
    // Rendering writes into each filter's record (the tracks evaluated at the
    // frame, the font height from the size); a preview must leave no such
    // mark behind, or what OK saves would depend on what was previewed.
    std::vector<std::vector<uint8_t>> records;
    for (ImageFilter* filter : filters) {
        std::vector<uint8_t> bytes(filter->EvaluateConfigure());
        if (!bytes.empty()) {
            filter->SaveConfigure(bytes.data());
        }
        // An empty record is stored as well, so that the index in records stays that of the filter
        // when they are loaded back.
        records.push_back(std::move(bytes));
    }
    RenderJobFrame(job, filters, infos, frame, f);
    for (size_t i = 0; i < filters.size(); ++i) {
        if (!records[i].empty()) {
            filters[i]->LoadConfigure(records[i].data());
        }
    }
    // Taken after the records are put back. Taken before, it would hold the marks of the
    // rendering, and Refresh would see a difference and render again each time.
    shownRecord = Record();
    const BitmapStorage& s = *f.bitmap->Storage();
    // Zeroed, so rows and columns that the frame does not reach stay black. This matters when a
    // later frame is smaller than the one the preview was sized by.
    pixels.assign(size_t(shownWidth) * size_t(shownHeight) * 4, 0);
    std::vector<BMM_Color_64> row(s.Width());
    for (int y = 0; y < shownHeight; ++y) {
        const int sy = y * scale;
        // Takes every scale-th row and pixel without averaging: at scale 2 preview row 3 is source
        // row 6. A row that cannot be read stays black.
        if (sy >= s.Height() || !s.GetPixels(0, sy, s.Width(), row.data())) {
            continue;
        }
        uint8_t* out = pixels.data() + size_t(y) * size_t(shownWidth) * 4;
        for (int x = 0; x < shownWidth && x * scale < s.Width(); ++x) {
            const BMM_Color_64& p = row[size_t(x * scale)];
            // 16 bits to 8, rounded: an 8-bit frame comes back byte for byte.
            const auto eight = [](WORD v) { return uint8_t((uint32_t(v) * 255 + 32767) / 65535); };
            out[4 * x] = eight(p.b);
            out[4 * x + 1] = eight(p.g);
            out[4 * x + 2] = eight(p.r);
        }
    }
}

void Workspace::CollectKeys() {
    keys.clear();
    HostTrackViewNode* node = GetHostTrackViewNode(edited->Node());
    if (node == nullptr) {
        return;
    }
    const int tpf = GetHostInterface()->GetTicksPerFrame();
    for (int i = 0; i < node->NumItems(); ++i) {
        if (KeyframeControl* k = GetKeyframeControl(node->GetControllerByIndex(i))) {
            for (int n = 0; n < k->NumKeys(); ++n) {
                const TimeValue t = k->GetKeyTime(n);
                // Rounded down for times below zero too, where plain division would round towards
                // zero. With 160 ticks to a frame, -1 and -160 both give frame -1 and -161 gives
                // -2. The set keeps one entry for keys of several tracks on the same frame.
                keys.insert(t >= 0 ? t / tpf : -((-t + tpf - 1) / tpf));
            }
        }
    }
}

void Workspace::Retitle() {
    char title[64];
    std::snprintf(title, sizeof title, "Preview: frame %d%s", frame,
                  scale > 1 ? (" at 1/" + std::to_string(scale)).c_str() : "");
    SetWindowTextA(preview, title);
}

void Workspace::SetFrame(int f) {
    // std::clamp needs the first frame to be no greater than the last. Thanks to it callers may
    // pass frames outside the job.
    f = std::clamp(f, job.jobFirstFrame, job.jobLastFrame);
    if (f == frame) {
        return;
    }
    // As the host's own slider: the time moves and every interactive dialog
    // hears of it; the preview follows at the next idle moment.
    HostInterface* ip = GetHostInterface();
    // Refresh then reads the time back from the host, sees that it differs from frame, and updates
    // frame, slider and preview together.
    ip->SetTime(TimeValue(ip->GetTicksPerFrame() * f));
    Refresh();
}

RECT Workspace::Track() const {
    RECT client;
    GetClientRect(slider, &client);
    // Leaves room on the right for the Animate button. At the smallest width of 420 the track runs
    // from 14 to 334, and the button starts at 348.
    return RECT{kMargin, kTrackTop, client.right - kAnimateWidth - kMargin,
                kTrackTop + kTrackHeight};
}

int Workspace::XOf(int f) const {
    const RECT t = Track();
    // At least 1, so a job of a single frame does not divide by zero; its thumb stands at the left
    // end.
    const int span = std::max(1, job.jobLastFrame - job.jobFirstFrame);
    // Multiplied in 64 bits before dividing, so long ranges neither overflow nor lose precision.
    // On a track from 14 to 334 with frames 0 to 100, frame 50 lands on 14 + 160 = 174.
    return t.left + int((long long)(t.right - t.left) * (f - job.jobFirstFrame) / span);
}

int Workspace::FrameAt(int x) const {
    const RECT t = Track();
    const int span = job.jobLastFrame - job.jobFirstFrame;
    const int width = std::max<int>(1, t.right - t.left);
    // Positions outside the track count as its ends, so a drag past either end stays on the first
    // or last frame.
    const long long offset = std::clamp<long long>(x - t.left, 0, width);
    // Half the width is added to round to the nearest frame: with 320 pixels for 100 frames,
    // offset 1 gives 260 / 320 = 0 and offset 2 gives 360 / 320 = 1.
    return job.jobFirstFrame + int((offset * span + width / 2) / width);
}

// Draws the whole client area each time, in order from back to front: the thumb comes after the
// key marks and may cover their tips.
void Workspace::PaintSlider(HDC dc) {
    RECT client;
    GetClientRect(slider, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
    RECT track = Track();
    RECT groove{track.left - 2, track.top, track.right + 2, track.bottom};
    DrawEdge(dc, &groove, EDGE_SUNKEN, BF_RECT);
    // A key: a small red wedge under the groove.
    HBRUSH red = CreateSolidBrush(RGB(220, 0, 0));
    for (int k : keys) {
        if (k < job.jobFirstFrame || k > job.jobLastFrame) {
            continue;
        }
        const int x = XOf(k);
        for (int row = 0; row < 4; ++row) {
            // Rows of 1, 3, 5 and 7 pixels, each centred on x and one lower than the last, make
            // the wedge point up at its frame.
            const RECT line{x - row, track.bottom + 6 + row, x + row + 1, track.bottom + 7 + row};
            FillRect(dc, &line, red);
        }
    }
    DeleteObject(red);
    const int x = XOf(frame);
    RECT thumb{x - kThumbWidth / 2, track.top - (kThumbHeight - kTrackHeight) / 2,
               x - kThumbWidth / 2 + kThumbWidth, 0};
    thumb.bottom = thumb.top + kThumbHeight;
    FillRect(dc, &thumb, GetSysColorBrush(COLOR_3DFACE));
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    const std::string first = std::to_string(job.jobFirstFrame);
    const std::string last = std::to_string(job.jobLastFrame);
    const std::string now = "Frame " + std::to_string(frame);
    RECT labels{track.left - 4, thumb.bottom + 6, track.right + 4, client.bottom - 2};
    DrawTextA(dc, first.c_str(), int(first.size()), &labels, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    DrawTextA(dc, last.c_str(), int(last.size()), &labels, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
    DrawTextA(dc, now.c_str(), int(now.size()), &labels, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The font must be out of the device context before Close deletes it, so the old one is put
    // back.
    SelectObject(dc, old);
}

void Workspace::PaintPreview(HDC dc) {
    RECT client;
    GetClientRect(preview, &client);
    // Render clears the pixels exactly when it has a reason to show, so problem holds text here.
    if (pixels.empty()) {
        FillRect(dc, &client, GetSysColorBrush(COLOR_APPWORKSPACE));
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
        DrawTextA(dc, problem.c_str(), int(problem.size()), &client,
                  DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
        return;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = shownWidth;
    info.bmiHeader.biHeight = -shownHeight; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, 0, 0, DWORD(shownWidth), DWORD(shownHeight), 0, 0, 0, UINT(shownHeight),
                      pixels.data(), &info, DIB_RGB_COLORS);
}

LRESULT Workspace::PreviewMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_ERASEBKGND:
        return 1; // the frame covers the client area
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        PaintPreview(dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

LRESULT Workspace::SliderMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Signed on purpose: while the mouse is captured it can be left of the window, and 0xFFF6 must
    // then read as -10, not 65526. Only the mouse messages below use it.
    const int x = static_cast<short>(LOWORD(lParam));
    switch (msg) {
    case WM_ERASEBKGND:
        // PaintSlider fills the client area itself; erasing it first would only add flicker.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        PaintSlider(dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
        // Gives the slider the keyboard, so the arrow and page keys below reach it after a click.
        SetFocus(hwnd);
        dragging = true;
        SetCapture(hwnd);
        SetFrame(FrameAt(x));
        return 0;
    case WM_MOUSEMOVE:
        if (dragging) {
            SetFrame(FrameAt(x));
        }
        return 0;
    case WM_LBUTTONUP:
        if (dragging) {
            // Cleared before the release, because ReleaseCapture itself sends WM_CAPTURECHANGED to
            // this window.
            dragging = false;
            ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        // The capture can also be lost to another window with no button-up message; without this
        // the slider would go on following the mouse.
        dragging = false;
        return 0;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_LEFT:
            SetFrame(frame - 1);
            break;
        case VK_RIGHT:
            SetFrame(frame + 1);
            break;
        case VK_PRIOR:
            // May ask for a frame outside the job; SetFrame holds it at the end. From frame 5 of a
            // job starting at 0, -5 becomes 0.
            SetFrame(frame - 10);
            break;
        case VK_NEXT:
            SetFrame(frame + 10);
            break;
        case VK_HOME:
            SetFrame(job.jobFirstFrame);
            break;
        case VK_END:
            SetFrame(job.jobLastFrame);
            break;
        default:
            break;
        }
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == kAnimateId && HIWORD(wParam) == BN_CLICKED) {
            // BS_AUTOCHECKBOX has already toggled the button when this message comes, so the state
            // read here is the new one.
            GetHostInterface()->SetAnimateMode(IsDlgButtonChecked(hwnd, kAnimateId) == BST_CHECKED);
        }
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

} // namespace

// True means the caller may go on, not that a display is open; opened tells that. A scripted run
// never tries one. Otherwise a failure is an error only if the display was forced, and just a note
// on stderr if it was merely named in the environment.
bool OpenDisplayFor(bool scripted, bool forced, bool& opened, std::string& error) {
    opened = false;
    if (scripted) {
        if (forced) {
            error = "--display shows the dialog to a person; it cannot be given with --step, "
                    "--steps or --snapshot";
            return false;
        }
        return true;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as not set.
    const bool named = (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
    // Forced skips this and tries to open a display even if neither variable names one.
    if (!named && !forced) {
        return true;
    }
    char why[256] = {};
    if (TempoOpenDisplay(why, sizeof why)) {
        opened = true;
        return true;
    }
    if (forced) {
        error = std::string("no display can be opened: ") +
                (named ? why : "neither DISPLAY nor WAYLAND_DISPLAY names one");
        return false;
    }
    std::fprintf(stderr, "tempomark: no display can be opened (%s); going on without one\n", why);
    return true;
}

RenderOptions PreviewOptions(const Scene& scene, const std::string& sceneFolder) {
    RenderOptions o;
    if (!scene.input.empty()) {
        const std::filesystem::path p(scene.input);
        // A relative input is taken from the scene's folder, not the current one: folder "shots"
        // and input "../in.avi" give "in.avi". The path is tidied as text alone, without looking
        // at the disk.
        o.input = p.is_absolute() || sceneFolder.empty()
                      ? scene.input
                      : (std::filesystem::path(sceneFolder) / p).lexically_normal().string();
    }
    o.jobFirstFrame = scene.firstFrame;
    o.jobLastFrame = scene.lastFrame;
    o.frameRate = scene.frameRate;
    o.width = scene.width;
    o.height = scene.height;
    return o;
}

DisplaySetupResult RunSetupOnDisplay(const RenderOptions& job,
                                     const std::vector<ImageFilter*>& filters, size_t edited) {
    DisplaySetupResult out;
    // Must come before the Workspace is made, whose constructor indexes the list with it.
    if (edited >= filters.size()) {
        out.error = "no such filter";
        return out;
    }
    Workspace workspace(job, filters, edited);
    if (!workspace.Open(out.error)) {
        // Open may have made some of the windows before it failed, and they still point at
        // workspace.
        workspace.Close();
        return out;
    }
    // Blocks until the dialog ends. The owner must be the workspace's main window, since the idle
    // messages that drive the preview go to the dialog's owner.
    out.result = filters[edited]->ShowControl(workspace.Main());
    // What the dialog left open is the host's to close.
    theHostHold.AcceptAll("Parameter Change");
    out.frame = workspace.Frame();
    workspace.Close();
    return out;
}

} // namespace tempomark
