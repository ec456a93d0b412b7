/*
 * Computes each pixel from a sine-wave colour field, a vertical band and a disc, all driven by one
 * time t that runs from 0 at the first frame to 1 at the last. The trigonometry is tabulated per
 * column and per row first, so the pixel loop only adds and multiplies. The band overwrites the
 * field and the ball overwrites the band.
 */
#include "app/SyntheticClip.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace tempomark {

Frame MakeSyntheticFrame(int width, int height, long long frame, long long frameCount) {
    auto pixels = BitmapStorage::Create(PixelType::UInt8, WORD(width), WORD(height), 3);
    if (!pixels) {
        return Frame();
    }
    // A clip of one frame stays at t = 0, which avoids dividing by zero.
    const double t = frameCount > 1 ? double(frame) / double(frameCount - 1) : 0.0;
    const double pi = std::numbers::pi;
    // The band starts and ends wholly outside the picture: at width 1600 its centre runs from -200
    // to 1800 with a half width of 100.
    const double bandX = t * (width + width / 4.0) - width / 8.0;
    const double bandHalf = width / 16.0;
    const double ballR = height / 10.0;
    const double ballX = ballR + t * (width - 2 * ballR);
    // Three half waves of the sine give three bounces, on the floor at t = 0, 1/3, 2/3 and 1, with
    // the ball just touching the top edge at each peak.
    const double ballY = height - ballR - std::fabs(std::sin(t * 3 * pi)) * (height - 2 * ballR);
    // The blue wave runs along the diagonal: sin(a + b) from per-column and per-row parts.
    std::vector<double> red(width), sinU(width), cosU(width), green(height), sinV(height),
        cosV(height);
    for (int x = 0; x < width; ++x) {
        const double u = double(x) / width;
        red[x] = 0.25 + 0.2 * std::sin(2 * pi * (u + t));
        sinU[x] = std::sin(2 * pi * (u - t) + 4.0);
        cosU[x] = std::cos(2 * pi * (u - t) + 4.0);
    }
    for (int y = 0; y < height; ++y) {
        const double v = double(y) / height;
        green[y] = 0.25 + 0.2 * std::sin(2 * pi * (v + 0.5 * t) + 2.0);
        sinV[y] = std::sin(2 * pi * v);
        cosV[y] = std::cos(2 * pi * v);
    }
    unsigned char* p = pixels->Data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, p += 3) {
            double r = red[x];
            double g = green[y];
            double b = 0.35 + 0.2 * (sinU[x] * cosV[y] + cosU[x] * sinV[y]);
            if (std::fabs(x - bandX) < bandHalf) {
                r = g = b = 0.85;
            }
            const double dx = x - ballX, dy = y - ballY;
            if (dx * dx + dy * dy < ballR * ballR) {
                r = 0.95;
                g = 0.55;
                b = 0.1;
            }
            // Channels stay between 0.05 and 0.95, so rounding needs no clamp: 0.95 becomes 242.
            p[0] = static_cast<unsigned char>(r * 255.0 + 0.5);
            p[1] = static_cast<unsigned char>(g * 255.0 + 0.5);
            p[2] = static_cast<unsigned char>(b * 255.0 + 0.5);
        }
    }
    Frame f = MakeFrame(std::move(pixels));
    f.imageSpec.attribute("Software", "tempomark");
    return f;
}

} // namespace tempomark
