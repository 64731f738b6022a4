#pragma once
// One file read by several threads at once, each with its own position and
// optionally its own block decompressor. One lock guards the file, the per-thread
// table and the flags; a reader leaves it only to sleep before a retry and to yield
// between pieces or blocks, and seeks back to its own position afterwards.
#include "engine/core/SharedFileStreamTable.h"
#include "engine/core/SimpleFileInputStream.h"
#include "platform/ConditionVariable.h"

namespace fzgl {

class CDX11CriticalSection;
class IMemoryAllocator;
class IDecompressor;

class CSharedFileInputStream : public IInputStream {
public:
    ~CSharedFileInputStream() override { Terminate(); }

    static std::uint64_t GetTableMemorySize(std::uint32_t threads) { return SharedStreamTable::MemorySize(threads); }
    // rawChunk 0 reads raw requests in one piece. Null allocator: the system's.
    bool Open(const char* path, std::uint64_t rawChunk, std::uint32_t maxThreads, IMemoryAllocator* allocator);
    // Registers the calling thread. With a decompressor the buffer holds one block
    // and the decompressor's work buffer.
    bool AttachThread(std::uint64_t filePosition, IDecompressor* decompressor, void* buffer, std::uint64_t bufferSize);
    // Detaches the calling thread; the file stays open.
    void Close() override;
    std::uint64_t Skip(std::uint64_t count) override;
    std::uint32_t ReadByte(std::uint8_t* destination) override;
    std::uint64_t Read(void* destination, std::uint64_t offset, std::uint64_t size) override;
    // Readers in their retry loop return at their next pass.
    void RequestStop();
    // Waits until every thread has detached, then closes everything.
    void Terminate();

    // A block that keeps failing is retried this often within one call.
    static constexpr int kMaxRetries = 8;

private:
    // One unit of work per pass: stop check, retry with reopen, seek back.
    bool BeginPass(std::uint64_t filePos, bool* retry, int* retries);

    CDX11CriticalSection* m_lock = nullptr;
    std::uint64_t m_rawChunk = 0;
    std::uint64_t m_fileSize = 0;
    CSimpleFileInputStream m_file;
    char* m_path = nullptr;
    SharedStreamTable m_table;
    IMemoryAllocator* m_allocator = nullptr;
    std::uint32_t m_attached = 0;
    // On m_lock: the last attached thread closed (Terminate waits for it).
    plat::ConditionVariable m_detached;
    bool m_stop = false;
};

} // namespace fzgl
