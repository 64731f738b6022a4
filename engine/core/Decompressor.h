#pragma once
// One compressed block format of a block stream: blocks that each inflate to a fixed
// block size (the last may be shorter), each preceded by its 32-bit length.
#include <cstdint>

namespace fzgl {

class IInputStream;

class IDecompressor {
public:
    virtual ~IDecompressor() = default;
    virtual std::uint64_t GetBlockSize() = 0;
    // Bytes of work buffer Decompress needs: room for one compressed block and the
    // decoder's state.
    virtual std::uint64_t GetWorkBufferSize() = 0;
    // Reads one block from the source and inflates it into destination. On entry
    // *size is the destination's capacity, on exit the bytes produced; *consumed is
    // the source bytes taken, length word included, failure or not.
    virtual bool Decompress(void* destination, std::uint64_t* size, IInputStream* source, std::uint64_t* consumed,
                            void* workBuffer, std::uint64_t workBufferSize) = 0;
    // Passes over count blocks without inflating them: count when all were passed,
    // otherwise minus the number passed before the failure.
    virtual std::int32_t SkipBlocks(std::int32_t count, IInputStream* source, std::uint64_t* consumed) = 0;
};

} // namespace fzgl
