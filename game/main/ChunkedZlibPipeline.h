#pragma once
// Decodes chunked-zlib blobs from a file or from memory. A file blob is read in groups
// that decode to at most 1 MiB: the "FileReader" thread reads group r into one of two
// read buffers while the decoder tasks inflate group r - 1 from the other, and goes on
// to the next group as soon as its buffer is free, one whole decode per run. One
// decode runs at a time; the archive reader serialises its callers.
#include <cstdint>

class CFileReader;

class CChunkedZlibPipeline {
public:
    static constexpr std::uint64_t kUnknownBlobBytes = ~0ull;

    // Starts the "FileReader" thread and the decoder tasks and takes the memory block
    // (two read buffers and the tasks' work area) from the system heap.
    static bool Initialize();
    static void Terminate();
    static bool IsReady();

    // The blob at `position` of the reader's file into `destination` of
    // `expectedSize` bytes. False when the header cannot be read or is refused, its
    // total is not `expectedSize`, the blob runs past the end of the file, a group
    // read fails or a chunk does not inflate to its size. A refused header writes
    // nothing.
    static bool DecodeFromFile(void* destination, std::uint32_t expectedSize, CFileReader* reader,
                               std::uint64_t position);
    // The same from memory; `blobBytes` bounds the blob when known.
    static bool DecodeInMemory(void* destination, std::uint32_t expectedSize, const void* blob,
                               std::uint64_t blobBytes);
};
