// Frames of noise for the host's tests: every byte differs from its
// neighbours', and the float types hold values above 1.0 and a NaN with a
// payload, so that a pixel changed or lost anywhere shows.
#pragma once

#include "app/ImageIO.h"

#include <bit>
#include <cstring>

inline tempomark::Frame NoiseFrame(PixelType type, int channels, int width, int height,
                                   int seed = 0) {
    auto s = BitmapStorage::Create(type, WORD(width), WORD(height), channels);
    unsigned char* p = s->Data();
    const size_t bpc = s->BytesPerChannel();
    for (size_t i = 0; i < s->BytesPerRow() * s->Height() / bpc; ++i) {
        const uint32_t k = uint32_t((i + size_t(seed) * 7919) * 2654435761u);
        if (type == PixelType::Float) {
            uint32_t bits = std::bit_cast<uint32_t>(float(k % 4000) / 1000.0f); // up to 4.0
            if (i == 5) {
                bits = 0x7FC01234;
            }
            std::memcpy(p + i * 4, &bits, 4);
        } else if (type == PixelType::Half) {
            const uint16_t h = uint16_t(0x3C00 + k % 0x1000); // 1.0 up to about 16
            std::memcpy(p + i * 2, &h, 2);
        } else if (type == PixelType::UInt16) {
            const uint16_t v = uint16_t(k >> 7);
            std::memcpy(p + i * 2, &v, 2);
        } else {
            p[i] = uint8_t(k >> 11);
        }
    }
    return tempomark::MakeFrame(std::move(s));
}
