#pragma once
// The shared file stream's per-thread records: a B-tree of order 19 keyed by the
// thread id, its 1,024-byte nodes carved from one pool chunk.
#include <cstdint>

namespace fzgl {

class IMemoryAllocator;
class IDecompressor;

struct SharedStreamRecord {
    std::uint64_t threadId;
    std::uint64_t filePos;    // where the thread's next read starts in the file
    std::uint64_t logicalPos; // the thread's position in the stream it sees
    std::uint64_t buffered;   // size of the inflated block held in the buffer, 0 when none
    unsigned char* buffer;
    IDecompressor* decompressor; // null for raw reading
};

constexpr int kSharedTableMaxRecords = 18;

struct SharedTableNode {
    SharedStreamRecord records[kSharedTableMaxRecords];
    SharedTableNode* children[kSharedTableMaxRecords + 1]; // children[0] links free nodes
    std::uint64_t count;
};
static_assert(sizeof(SharedTableNode) == 1024, "nodes are 1,024 bytes");

class SharedStreamTable {
public:
    // Bytes of the pool chunk for a number of threads.
    static std::uint64_t MemorySize(std::uint32_t threads);
    // Frees any old chunk, takes one chunk and an empty root; false without memory.
    bool Init(IMemoryAllocator* allocator, std::uint32_t threads);
    void Free();
    SharedStreamRecord* Find(std::uint32_t key);
    // False (the old record stays) when the key is present or no node is left.
    bool Insert(const SharedStreamRecord& record);
    // Records removed (0 or 1).
    std::uint32_t Erase(std::uint32_t key);
    std::uint32_t Count() const { return m_count; }
    // Every non-root node holds at least 9 records and keys are in order.
    bool CheckInvariants() const;

private:
    SharedTableNode* TakeNode();
    void GiveNode(SharedTableNode* node);
    bool InsertInto(SharedTableNode* node, const SharedStreamRecord& record, SharedStreamRecord* up,
                    SharedTableNode** right, bool* failed);
    bool EraseFrom(SharedTableNode* node, std::uint32_t key);
    void Fix(SharedTableNode* parent, int index);

    IMemoryAllocator* m_allocator = nullptr;
    void* m_chunk = nullptr;
    SharedTableNode* m_free = nullptr;
    SharedTableNode* m_root = nullptr;
    std::uint32_t m_count = 0;
};

} // namespace fzgl
