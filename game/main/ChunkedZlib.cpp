/*
 * Parses and checks the header of data stored as separate chunks, works out where the chunks lie,
 * and passes decoding on to CChunkedZlibPipeline. The header is three 32-bit fields (chunk size,
 * chunk count, total size) followed by one stored size per chunk. The layout functions divide by
 * header values without checking them, so ParseChunkedZlibHeader must have succeeded first.
 * CChunkedZlibBlob sizes its output from the header and decodes through the same route as the free
 * functions.
 */
#include "game/main/ChunkedZlib.h"

#include "engine/core/MemoryAllocator.h"
#include "game/main/ChunkedZlibPipeline.h"
#include "game/main/FileReader.h"
#include "source/system/SystemHeap.h"

namespace {

constexpr std::uint32_t kHeaderFieldBytes = 12;
constexpr std::uint32_t kDecodeAllocTag = 44;

// Built byte by byte as little-endian, so neither the alignment of the pointer nor the host's byte
// order matters.
std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Rounds up to a multiple of 128: 1 gives 128, 128 stays 128, 129 gives 256.
std::uint64_t Pad128(std::uint64_t n) { return (n + 127) & ~std::uint64_t{127}; }

} // namespace

std::uint32_t ChunkedZlibHeaderBytes(const ChunkedZlibHeader& header) {
    // The 3 stands for the leading fields. 29 chunks fill exactly 128 bytes, while 30 need 132 and
    // so take 256.
    return static_cast<std::uint32_t>(Pad128((std::uint64_t{header.chunkCount} + 3) * 4));
}

std::uint32_t ChunkedZlibChunkSize(const ChunkedZlibHeader& header, std::uint32_t chunk) {
    if (chunk + 1 < header.chunkCount) return header.chunkSize;
    // The last chunk holds the remainder, or a full chunk when nothing remains: 2500 in chunks of
    // 1000 ends with 500, 2000 ends with 1000.
    const std::uint32_t rest = header.totalSize % header.chunkSize;
    return rest ? rest : header.chunkSize;
}

std::uint32_t ChunkedZlibChunksPerGroup(const ChunkedZlibHeader& header) {
    return kChunkedZlibGroupBytes / header.chunkSize;
}

std::uint32_t ChunkedZlibGroupCount(const ChunkedZlibHeader& header) {
    const std::uint32_t per = ChunkedZlibChunksPerGroup(header);
    // Rounds up so a partly filled group counts: 10 chunks at 4 per group make 3 groups.
    return (header.chunkCount + per - 1) / per;
}

std::uint32_t ChunkedZlibGroupStoredBytes(const ChunkedZlibHeader& header, std::uint32_t group) {
    const std::uint32_t per = ChunkedZlibChunksPerGroup(header);
    std::uint64_t bytes = 0;
    for (std::uint32_t c = group * per; c < header.chunkCount && c < (group + 1) * per; ++c) {
        const std::uint32_t stored = header.storedSizes[c];
        // The blob's very last chunk has no padding after it: a final group storing 100 and 50
        // bytes takes 128 + 50 = 178.
        bytes += c + 1 == header.chunkCount ? stored : Pad128(stored);
    }
    return static_cast<std::uint32_t>(bytes);
}

std::uint64_t ChunkedZlibBlobBytes(const ChunkedZlibHeader& header) {
    std::uint64_t bytes = ChunkedZlibHeaderBytes(header);
    for (std::uint32_t g = 0; g < ChunkedZlibGroupCount(header); ++g) {
        // Every group but the last ends on a padded chunk.
        bytes = Pad128(bytes) + ChunkedZlibGroupStoredBytes(header, g);
    }
    return bytes;
}

bool ParseChunkedZlibHeader(const void* bytes, std::uint64_t available, ChunkedZlibHeader* out) {
    if (!bytes || !out || available < kHeaderFieldBytes) return false;
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    // Fields are written straight into the caller's header, so after a false return its contents
    // are not to be used.
    ChunkedZlibHeader& h = *out;
    h.chunkSize = ReadU32(p);
    h.chunkCount = ReadU32(p + 4);
    h.totalSize = ReadU32(p + 8);
    // Checked before the size serves as a divisor below.
    if (h.chunkSize < kChunkedZlibMinChunkSize || h.chunkSize > kChunkedZlibMaxChunkSize) return false;
    if (h.chunkCount > kChunkedZlibMaxChunks) return false;
    // The count must be exactly the total divided by the chunk size, rounded up: 2500 by 1000
    // needs 3, and a total of 0 needs none.
    const std::uint64_t needed = (std::uint64_t{h.totalSize} + h.chunkSize - 1) / h.chunkSize;
    if (h.chunkCount != needed) return false;
    if (kHeaderFieldBytes + std::uint64_t{h.chunkCount} * 4 > available) return false;
    for (std::uint32_t c = 0; c < h.chunkCount; ++c) {
        h.storedSizes[c] = ReadU32(p + kHeaderFieldBytes + 4 * static_cast<std::uint64_t>(c));
        // A chunk may be stored at its full decoded size but not larger.
        if (h.storedSizes[c] > ChunkedZlibChunkSize(h, c)) return false;
    }
    for (std::uint32_t g = 0; g < ChunkedZlibGroupCount(h); ++g) {
        // Padding counts towards a group, so this is a separate limit from the one on each chunk.
        if (ChunkedZlibGroupStoredBytes(h, g) > kChunkedZlibGroupBytes) return false;
    }
    return true;
}

std::uint32_t GetChunkedZlibSize(const void* blob) {
    if (!blob) return 0;
    // Reads the total size field unchecked; the blob must have at least 12 bytes.
    return ReadU32(static_cast<const std::uint8_t*>(blob) + 8);
}

std::uint32_t GetChunkedZlibFileSize(const char* path) {
    CFileReader reader;
    reader.Init(path, true);
    // Enough for the three leading fields; the stored sizes are not needed here.
    std::uint8_t head[16];
    return reader.ReadAndClose(head, 0, sizeof head) ? GetChunkedZlibSize(head) : 0;
}

bool DecodeChunkedZlib(const void* blob, void* destination, std::uint32_t size) {
    return DecodeChunkedZlibSized(blob, CChunkedZlibPipeline::kUnknownBlobBytes, destination, size);
}

bool DecodeChunkedZlibSized(const void* blob, std::uint64_t blobBytes, void* destination, std::uint32_t size) {
    if (!blob || !destination) return false;
    return CChunkedZlibPipeline::DecodeInMemory(destination, size, blob, blobBytes);
}

std::uint32_t CChunkedZlibBlob::GetSize() const {
    return m_bytes >= kHeaderFieldBytes ? GetChunkedZlibSize(m_blob) : 0;
}

bool CChunkedZlibBlob::DecodeInto(void* destination) const {
    // Size 0 covers both a blob too short for its fields and one that decodes to nothing; either
    // way the answer is false. The destination must hold GetSize() bytes.
    const std::uint32_t size = GetSize();
    return size != 0 && DecodeChunkedZlibSized(m_blob, m_bytes, destination, size);
}

// The caller owns the returned block and must free it to the same allocator, or to the system heap
// when none was given.
void* CChunkedZlibBlob::DecodeNew(fzgl::IMemoryAllocator* allocator) const {
    const std::uint32_t size = GetSize();
    if (size == 0) return nullptr;
    // The two allocation calls take size and alignment in opposite order.
    void* block = allocator ? allocator->AllocAligned(size, 16, fzgl::S_ALLOC_INFO{kDecodeAllocTag, 0, 0})
                            : SystemHeapAllocAligned(16, size);
    if (!block) return nullptr;
    if (DecodeInto(block)) return block;
    // A failed decode gives the block back to wherever it came from, so the caller sees only null.
    if (allocator) allocator->Free(block);
    else SystemHeapFree(block);
    return nullptr;
}
