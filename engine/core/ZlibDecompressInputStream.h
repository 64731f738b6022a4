#pragma once
// An input stream that inflates a zlib block stream read from another stream, with a
// ring of worker threads inflating the next blocks while the reader copies one.
#include "engine/core/InputStream.h"

#include <atomic>
#include <cstdint>

namespace fzgl {

class IMemoryAllocator;
class CDX11SimpleThread;

class CZlibDecompressInputStream : public IInputStream {
public:
    struct ThreadParams {
        std::uint32_t priorityIndex = 3;
        std::uint64_t stackSize = 32768;
        std::uint32_t processorHint = 0;
        const std::uint32_t* processorHints = nullptr; // one per thread when given
    };

    ~CZlibDecompressInputStream() override;

    static std::uint64_t GetMemorySize(std::uint32_t maxBlockSize, std::int32_t threads);
    // Null allocator: the system allocator; null parameters: the defaults.
    bool Open(std::uint32_t maxBlockSize, std::int32_t threads, IMemoryAllocator* allocator,
              const ThreadParams* params);
    bool Attach(IInputStream* source, std::uint32_t blockSize);
    // Ends the stream and closes its source; the workers stay for the next Attach.
    void Close() override;
    std::uint64_t Skip(std::uint64_t count) override;
    std::uint32_t ReadByte(std::uint8_t* destination) override;
    std::uint64_t Read(void* destination, std::uint64_t offset, std::uint64_t size) override;
    void ReleaseWorkers();

    // True once a block failed to inflate: the stream ended there.
    bool Failed() const { return m_failed; }

    struct Slot;

private:
    std::uint32_t Submit(Slot& slot, std::uint32_t length);
    void WaitSlot(Slot& slot);
    // Copies (or, with null, passes over) up to size bytes in stream order.
    std::uint64_t Consume(std::uint8_t* destination, std::uint64_t size);
    Slot& SlotAt(std::uint32_t index);

    IMemoryAllocator* m_allocator = nullptr;
    IInputStream* m_source = nullptr;
    unsigned char* m_buffer = nullptr;
    Slot* m_slots = nullptr;
    std::uint32_t m_blockSize = 0;
    std::int32_t m_threads = 0;
    std::uint32_t m_current = 0;
    std::uint32_t m_nextLength = 0;
    std::uint32_t m_stride = 0;
    std::uint32_t m_maxBlockSize = 0;
    bool m_failed = false;
};

} // namespace fzgl
