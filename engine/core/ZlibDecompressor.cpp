/*
 * Reads blocks made of a little-endian length word and one zlib stream, and inflates them without
 * touching the heap. Decompress pulls a block's compressed bytes into the front of the caller's
 * work buffer and hands the rest of that buffer to InflateZlibBlock as the arena zlib allocates
 * from. SkipBlocks walks the same framing but passes over the payloads. Both report the bytes
 * taken from the source, also when they fail, so a caller can tell how far the source has moved.
 */
#include "engine/core/ZlibDecompressor.h"

#include "engine/core/InputStream.h"

#include <zlib.h>

#include <cstring>

namespace fzgl {

namespace {

// The version the block streams were written for; zlib accepts any 1.x caller.
constexpr char kZlibVersion[] = "1.2.3";

// zlib's allocations are bumped off the arena and zeroed; nothing is freed singly.
struct BumpArena {
    unsigned char* next;
    unsigned char* end;
};

voidpf ArenaAlloc(voidpf opaque, uInt items, uInt size) {
    auto* arena = static_cast<BumpArena*>(opaque);
    const std::uint64_t bytes = static_cast<std::uint64_t>(items) * size;
    const auto misalign = reinterpret_cast<std::uintptr_t>(arena->next) & 15u;
    // Rounds up to 16 bytes: an address ending in 4 moves on by 12.
    unsigned char* at = arena->next + (misalign ? 16 - misalign : 0);
    // Rounding may step past the end, so that is tested first; the subtraction would otherwise go
    // negative and turn into a huge unsigned size.
    if (at > arena->end || bytes > static_cast<std::uint64_t>(arena->end - at)) return Z_NULL;
    arena->next = at + bytes;
    std::memset(at, 0, bytes);
    return at;
}

void ArenaFree(voidpf, voidpf) {}

// The little-endian length word in front of every block; false when the source ends first.
bool ReadLength(IInputStream* source, std::uint64_t* consumed, std::uint32_t* length) {
    std::uint8_t word[4] = {};
    const std::uint64_t got = source->Read(word, 0, 4);
    *consumed += got;
    *length = static_cast<std::uint32_t>(word[0]) | static_cast<std::uint32_t>(word[1]) << 8 |
              static_cast<std::uint32_t>(word[2]) << 16 | static_cast<std::uint32_t>(word[3]) << 24;
    return got == 4;
}

} // namespace

bool InflateZlibBlock(const void* input, std::uint32_t inputSize, void* output, std::uint64_t outputCapacity,
                      void* arena, std::uint64_t arenaSize, std::uint64_t* produced) {
    *produced = 0;
    BumpArena bump{static_cast<unsigned char*>(arena), static_cast<unsigned char*>(arena) + arenaSize};
    z_stream stream{};
    stream.next_in = static_cast<Bytef*>(const_cast<void*>(input));
    stream.avail_in = inputSize;
    stream.next_out = static_cast<Bytef*>(output);
    // zlib counts output space in 32 bits, so a larger capacity is clamped instead of truncated.
    stream.avail_out = outputCapacity > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uInt>(outputCapacity);
    stream.zalloc = ArenaAlloc;
    stream.zfree = ArenaFree;
    stream.opaque = &bump;
    if (inflateInit_(&stream, kZlibVersion, static_cast<int>(sizeof(z_stream))) != Z_OK) return false;
    // With one call there is no second chance: input that ends early, output that fills up or an
    // arena that runs out gives another result and fails the block. The output may then hold part
    // of the data while *produced stays 0.
    const int result = inflate(&stream, Z_FINISH);
    if (result == Z_STREAM_END) *produced = stream.total_out;
    inflateEnd(&stream);
    return result == Z_STREAM_END;
}

std::uint64_t CZlibDecompressor::GetWorkBufferSize() {
    // A block size of 65536 gives 78643 + 10240 = 88883 bytes.
    return static_cast<std::uint64_t>(static_cast<float>(m_blockSize) * 1.2f) + kZlibInflateArenaBytes;
}

bool CZlibDecompressor::Decompress(void* destination, std::uint64_t* size, IInputStream* source,
                                   std::uint64_t* consumed, void* workBuffer, std::uint64_t workBufferSize) {
    const std::uint64_t capacity = *size;
    *size = 0;
    *consumed = 0;
    // Without a buffer, a block with any payload is refused below, while an empty block still
    // succeeds.
    if (!workBuffer) workBufferSize = 0;
    std::uint32_t length;
    if (!ReadLength(source, consumed, &length)) return false;
    // A zero length is a valid empty block: success with *size 0 and 4 bytes consumed.
    if (length == 0) return true;
    if (length > workBufferSize) return false;
    auto* work = static_cast<unsigned char*>(workBuffer);
    *consumed += source->Read(work, 0, length);
    // The sum is made in 64 bits so that a length near the 32-bit limit cannot wrap and match a
    // short read.
    if (*consumed != std::uint64_t{length} + 4) return false;
    return InflateZlibBlock(work, length, destination, capacity, work + length, workBufferSize - length, size);
}

std::int32_t CZlibDecompressor::SkipBlocks(std::int32_t count, IInputStream* source, std::uint64_t* consumed) {
    *consumed = 0;
    if (count < 1) return 0;
    for (std::int32_t passed = 0; passed < count; ++passed) {
        std::uint32_t length;
        // A failure answers the negated number of whole blocks passed: a source ending inside the
        // third block gives -2.
        if (!ReadLength(source, consumed, &length)) return -passed;
        const std::uint64_t skipped = source->Skip(length);
        *consumed += skipped;
        if (skipped != length) return -passed;
    }
    return count;
}

} // namespace fzgl
