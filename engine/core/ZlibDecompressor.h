#pragma once
// Zlib block streams: every block is one complete zlib stream, inflated in a single
// call with zlib's state carved from a caller-given arena (no heap, no window kept).
#include "engine/core/Decompressor.h"

namespace fzgl {

// Arena bytes zlib's inflate state needs for a one-call inflate.
constexpr std::uint64_t kZlibInflateArenaBytes = 10240;

// Inflates one zlib stream of inputSize bytes into at most outputCapacity bytes in
// one call; true only when the stream ended, with *produced its output size.
bool InflateZlibBlock(const void* input, std::uint32_t inputSize, void* output, std::uint64_t outputCapacity,
                      void* arena, std::uint64_t arenaSize, std::uint64_t* produced);

class CZlibDecompressor final : public IDecompressor {
public:
    explicit CZlibDecompressor(std::uint64_t blockSize) : m_blockSize(blockSize) {}

    std::uint64_t GetBlockSize() override { return m_blockSize; }
    // The block size times 1.2 (single precision, truncated) plus the inflate arena.
    std::uint64_t GetWorkBufferSize() override;
    bool Decompress(void* destination, std::uint64_t* size, IInputStream* source, std::uint64_t* consumed,
                    void* workBuffer, std::uint64_t workBufferSize) override;
    std::int32_t SkipBlocks(std::int32_t count, IInputStream* source, std::uint64_t* consumed) override;

private:
    std::uint64_t m_blockSize;
};

} // namespace fzgl
