// The PNG reader's and writer's working blocks. Every thread allocates from
// one heap that keeps what it is given back (hostsdk/HostProcess.cpp): both
// ask it for blocks of one size for a frame's shape, which the next frame
// read or written takes again, instead of blocks of the file's size or the
// compressor's that would leave gaps between the frames' pixel blocks.
#pragma once

#include <cstddef>

namespace tempomark {

// The most the compressed rows take of a frame of frameBytes in rows: the
// filtered rows (the frame and a byte a row) stored uncompressed with a block
// header every few kilobytes, and 64 KB of other chunks.
inline size_t PngMostCompressedBytes(size_t frameBytes, size_t rows) {
    const size_t filtered = frameBytes + rows;
    return filtered + filtered / 512 + (size_t(1) << 16);
}

// One working block, room for either the compressed or the filtered rows.
// The reader takes one for the filtered rows (it reads the file into the
// frame's own pixels and inflates it from there), the writer two.
inline size_t PngBlockBytes(size_t frameBytes, size_t rows) {
    return PngMostCompressedBytes(frameBytes, rows);
}

} // namespace tempomark
