#pragma once
// Reading a collision data image from a stream into one allocation: a fixed header
// first, its total size checked against the header size and a limit, then the rest.

#include <cstdint>

namespace fzgl {

class IInputStream;
class IMemoryAllocator;
class CCollisionContext;

// reserve + the total size (+ extra) bytes, 16-byte aligned, tag 28; the image at
// block + reserve. Null on a short read, a total below headerSize or above limit, a
// header accept() refuses, or a failed allocation; nothing is left allocated then.
uint8_t* ReadCollisionImage(IInputStream* stream, IMemoryAllocator* allocator, uint64_t reserve, uint32_t headerSize,
                            uint32_t totalSizeOffset, uint64_t limit, bool (*accept)(const uint8_t* header),
                            uint64_t* totalSize);
// A null allocator means the engine system's.
IMemoryAllocator* ChooseCollisionAllocator(IMemoryAllocator* allocator);
IMemoryAllocator* ContextAllocator(CCollisionContext* context);

}  // namespace fzgl
