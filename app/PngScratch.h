// The PNG reader's and writer's working block. Every thread allocates from
// one heap that keeps what it is given back (hostsdk/HostProcess.cpp): both
// ask it for one block of one size for a frame's shape, which the next frame
// read or written takes again, instead of blocks of the file's size or the
// compressor's that would leave gaps between the frames' pixel blocks.
#pragma once

#include <cstddef>

namespace tempomark {

// The most the compressed rows take of a frame of frameBytes in rows: stored
// uncompressed with a block header every few kilobytes, and 64 KB of other
// chunks (for the reader, the largest file it takes whole; one with more
// metadata than that is read through the library).
inline size_t PngMostCompressedBytes(size_t frameBytes, size_t rows) {
    const size_t filtered = frameBytes + rows;
    return filtered + filtered / 512 + (size_t(1) << 16);
}

// The block: the compressed rows at their most, then the filtered rows (the
// frame and a byte a row).
inline size_t PngScratchBytes(size_t frameBytes, size_t rows) {
    return PngMostCompressedBytes(frameBytes, rows) + frameBytes + rows;
}

} // namespace tempomark
