/*
 * Draws one frame's stamp, either a timecode or a prefixed value. RenderFrame first refreshes the
 * filter's record from the tracks, then draws text into a StampCanvas holding a copy of the source
 * bitmap's pixels and writes that copy back. DrawTimecode draws on the canvas it is given and
 * leaves the write-back to its caller.
 */
#include "render/RenderDriver.h"

#include "filter/TimecodeFilter.h"
#include "host/CStr.h"
#include "render/ColorEncoding.h"
#include "render/StampCanvas.h"
#include "render/StampText.h"
#include "render/Truncate.h"

int DrawTimecode(StampCanvas& canvas, DWORD frameNumber, DWORD framesPerSecond, LONG x, LONG y,
                 Color textColor, Color backColor, LONG useBackground, LOGFONTA logFont) {
    const TimecodeParts parts = SplitFrameNumber(frameNumber, framesPerSecond);
    canvas.SetDrawColor(textColor);
    canvas.SetFont(logFont);
    StampTextBuffer text;
    FormatTimecodeText(text, parts);
    const PackedRGB background = ColorToPackedRounded(backColor);
    canvas.DrawStampText(x, y, CStr(text), useBackground, background);
    return 1;
}

int TimecodeFilter::RenderFrame(HWND window) {
    // The tracks are the authority; what they give stays in the record.
    Color color;
    GetTrackValueAtFrame(kTrackX, &config.posX);
    GetTrackValueAtFrame(kTrackY, &config.posY);
    if (GetTrackValueAtFrame(kTrackTextColor, &color)) {
        // Going through the packed form cuts each channel to 8 bits; when the track gives no
        // value, the record keeps its colour.
        config.textColor = Color(ColorToPacked(color));
    }
    if (GetTrackValueAtFrame(kTrackBackColor, &color)) {
        config.backColor = Color(ColorToPacked(color));
    }
    GetTrackValueAtFrame(kTrackSize, &config.fontSize);
    GetTrackValueAtFrame(kTrackValue, &config.value);

    // Checked after the tracks are read, so the record is updated even without a bitmap to draw
    // on.
    if (srcmap == NULL) {
        return 0;
    }
    const DWORD frameNumber = TimecodeFrameNumber(config, ifi != NULL ? ifi->jobFrameIndex : 0);
    // The height loses its fraction here: a size of 28.9 gives 28.
    config.logFont.lfHeight = TruncateToInt32(config.fontSize);

    StampCanvas canvas(window, srcmap);
    // Exactly 1 selects the value text; any other setting draws the timecode.
    if (config.showValue == 1) {
        canvas.SetDrawColor(config.textColor);
        canvas.SetFont(config.logFont);
        StampTextBuffer text;
        FormatValueText(text, config.prefix, config.value);
        const PackedRGB background = ColorToPackedRounded(config.backColor);
        canvas.DrawStampText(config.posX, config.posY, CStr(text), config.useBackground,
                             background);
    } else {
        DrawTimecode(canvas, frameNumber, DWORD(config.framesPerSecond), config.posX, config.posY,
                     config.textColor, config.backColor, config.useBackground, config.logFont);
    }
    canvas.WriteBack();
    return 1;
}
