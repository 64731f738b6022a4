#pragma once
// Chunked-zlib blobs: a header (chunk size, chunk count, total size, the stored size of
// every chunk) padded to 128 bytes, then the chunks, each padded to 128 bytes. A chunk
// stored at its decoded size is plain bytes; a smaller one is one zlib block (u32
// length, then the stream). Blobs come from the user's disk, so every field is checked
// before a byte is written.
#include <cstdint>

namespace fzgl {
class IMemoryAllocator;
}

constexpr std::uint32_t kChunkedZlibHeaderReadBytes = 8192;
constexpr std::uint32_t kChunkedZlibMaxChunks = 2045;
constexpr std::uint32_t kChunkedZlibMinChunkSize = 0x10000;
constexpr std::uint32_t kChunkedZlibMaxChunkSize = 0x100000;
// Chunks are read and inflated in groups that decode to at most this many bytes.
constexpr std::uint32_t kChunkedZlibGroupBytes = 0x100000;

struct ChunkedZlibHeader {
    std::uint32_t chunkSize;
    std::uint32_t chunkCount;
    std::uint32_t totalSize;
    std::uint32_t storedSizes[kChunkedZlibMaxChunks];
};

// Reads the header from the first `available` bytes. False for a chunk size outside
// 0x10000..0x100000 (the external-decoder word 0xFFFFFFFF among them), more chunks than
// a header holds, a count that does not cover the total exactly, a chunk stored larger
// than it decodes, a group whose stored bytes overflow its read buffer, or a header
// longer than the bytes given.
bool ParseChunkedZlibHeader(const void* bytes, std::uint64_t available, ChunkedZlibHeader* out);

std::uint32_t ChunkedZlibHeaderBytes(const ChunkedZlibHeader& header);
std::uint32_t ChunkedZlibChunkSize(const ChunkedZlibHeader& header, std::uint32_t chunk);
std::uint32_t ChunkedZlibChunksPerGroup(const ChunkedZlibHeader& header);
std::uint32_t ChunkedZlibGroupCount(const ChunkedZlibHeader& header);
// The stored bytes of a group as read: every chunk padded to 128 bytes except the
// blob's very last, whose padding may be missing at the end of a file.
std::uint32_t ChunkedZlibGroupStoredBytes(const ChunkedZlibHeader& header, std::uint32_t group);
// Bytes from the blob's start to the end of its last chunk.
std::uint64_t ChunkedZlibBlobBytes(const ChunkedZlibHeader& header);

// The total size field; 0 for a null blob.
std::uint32_t GetChunkedZlibSize(const void* blob);
// The total size field of the blob a file starts with; 0 when the file cannot be read.
std::uint32_t GetChunkedZlibFileSize(const char* path);
// Decodes a blob held in memory into `destination` of `size` bytes; false (nothing
// written) when the blob's total differs from `size` or its header is refused, false
// also when a chunk does not inflate to its size.
bool DecodeChunkedZlib(const void* blob, void* destination, std::uint32_t size);
// The same for a blob whose length is known: chunks reaching past it are refused.
bool DecodeChunkedZlibSized(const void* blob, std::uint64_t blobBytes, void* destination, std::uint32_t size);

// A blob in memory that its caller owns, of `blobBytes` bytes: nothing past them is
// read, so a blob cut short (it may come from disk) fails to decode.
class CChunkedZlibBlob {
public:
    void Attach(const void* blob, std::uint64_t blobBytes) {
        m_blob = blob;
        m_bytes = blob ? blobBytes : 0;
    }
    // The total size field; 0 when none is attached or the bytes cannot hold it.
    std::uint32_t GetSize() const;
    bool DecodeInto(void* destination) const;
    // A block of the total size from the allocator (the system heap when null), the
    // blob decoded into it; null when either fails.
    void* DecodeNew(fzgl::IMemoryAllocator* allocator) const;

private:
    const void* m_blob = nullptr;
    std::uint64_t m_bytes = 0;
};
