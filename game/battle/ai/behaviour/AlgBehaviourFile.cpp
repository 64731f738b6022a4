/*
 * Takes a behaviour file as one memory block, checks it and builds tables of pointers into that
 * block. Load and LoadImage both drop the previous file, take ownership of the new block and hand
 * it to BuildTables, and a failure there frees everything again. The tables are valid only until
 * Free. Tree walks share one stack held by the object, so a walk must finish before another starts
 * on the same file, including from inside a callback.
 */
#include "game/battle/ai/behaviour/AlgBehaviourFile.h"

#include "game/battle/ai/behaviour/AlgFileBytes.h"

#include "game/main/DataArchive.h"
#include "source/system/LogFile.h"
#include "source/system/SystemHeap.h"

#include <cstring>

namespace {

using algfile::I16;
using algfile::I32;
using algfile::U16;
using algfile::U32;

// A count of 0 still allocates one element, so a null result can only mean that the allocation
// failed. The zero fill matters for the parent table, where null marks a node not reached yet.
template <class T>
T* AllocTable(std::int32_t count) {
    const std::uint64_t bytes = (count > 0 ? static_cast<std::uint64_t>(count) : 1) * sizeof(T);
    void* block = SystemHeapAllocAligned(16, bytes);
    if (block != nullptr) std::memset(block, 0, bytes);
    return static_cast<T*>(block);
}

// Takes the pointer by reference and nulls it, so Free can run repeatedly and on half-built
// tables.
template <class T>
void FreeTable(T*& table) {
    if (table != nullptr) SystemHeapFree(const_cast<void*>(static_cast<const void*>(table)));
    table = nullptr;
}

} // namespace

std::uint16_t CAlgBehaviourFile::ChildCount(const std::uint8_t* node) { return U16(node + 8); }
std::uint16_t CAlgBehaviourFile::LeafCount(const std::uint8_t* node) { return U16(node + 10); }
std::uint16_t CAlgBehaviourFile::ChildIndex(const std::uint8_t* entry) { return U16(entry); }

bool CAlgBehaviourFile::Load(std::uint32_t index) {
    Free();
    const auto id = static_cast<std::int32_t>(index + kFirstFileId);
    const std::uint32_t size = GetArchiveFileSize(id);
    if (size == 0) return false;
    auto* block = static_cast<std::uint8_t*>(ReadArchiveFile(id, nullptr, 0, 0, nullptr));
    if (block == nullptr) return false;
    // Block and id are stored before BuildTables, which reads the block through m_file and reports
    // the id when it refuses. From here on Free releases the block.
    m_file = block;
    m_fileId = index + kFirstFileId;
    return BuildTables(size);
}

bool CAlgBehaviourFile::LoadImage(std::uint32_t fileId, const std::uint8_t* bytes, std::uint64_t size) {
    Free();
    if (bytes == nullptr || size == 0) return false;
    auto* block = static_cast<std::uint8_t*>(SystemHeapAllocAligned(16, size));
    if (block == nullptr) return false;
    // The copy lets the caller drop its bytes after the call, while the tables point into the
    // copy.
    std::memcpy(block, bytes, size);
    m_file = block;
    m_fileId = fileId;
    return BuildTables(size);
}

void CAlgBehaviourFile::Free() {
    if (m_file != nullptr) SystemHeapFree(m_file);
    m_file = nullptr;
    m_fileId = kNoFile;
    m_headerValue = 0;
    FreeTable(m_actionLists);
    FreeTable(m_nodes);
    FreeTable(m_parentNode);
    FreeTable(m_parentEntry);
    FreeTable(m_listCooldowns);
    FreeTable(m_walkStack);
    m_recordCount = m_listCount = m_nodeCount = 0;
}

bool CAlgBehaviourFile::Refuse(const char* why) {
    // Logged before Free, which resets the id to kNoFile.
    LogPrintf(GetLog(), "AI behaviour file %u refused: %s\n", m_fileId, why);
    Free();
    return false;
}

// Everything the readers index without a check is proved here: each list, node and entry
// lies inside the file, every index names something that exists, and the child graph
// from the root is a tree, so the walks up and down it end.
bool CAlgBehaviourFile::BuildTables(std::uint64_t size) {
    if (size < 4 || std::memcmp(m_file, "ALGB", 4) != 0) {
        // Not a behaviour file at all: no program, as for a missing entry.
        Free();
        return false;
    }
    if (size < kHeaderBytes) return Refuse("shorter than its header");
    const std::int32_t records = I32(m_file + 4), lists = I32(m_file + 8), nodes = I32(m_file + 12);
    if (records < 0 || lists < 0 || nodes < 0) return Refuse("a negative count");
    if (nodes == 0) return Refuse("no root node");
    // The smallest size these counts allow, checked before any table is allocated so that the
    // file's size bounds the allocations. One record, two lists and three nodes need 32 + 48 + 32
    // + 36 = 148 bytes. The sums are 64-bit because a large count times 48 would not fit in 32
    // bits.
    const std::uint64_t least = kHeaderBytes + std::uint64_t(kRecordBytes) * std::uint64_t(records) +
                                std::uint64_t(kListHeadBytes) * std::uint64_t(lists) +
                                std::uint64_t(kNodeHeadBytes) * std::uint64_t(nodes);
    if (least > size) return Refuse("counts beyond the file");
    m_headerValue = U32(m_file + 16);
    m_recordCount = records;
    m_listCount = lists;
    m_nodeCount = nodes;
    m_actionLists = AllocTable<const std::uint8_t*>(lists);
    m_nodes = AllocTable<const std::uint8_t*>(nodes);
    m_parentNode = AllocTable<const std::uint8_t*>(nodes);
    m_parentEntry = AllocTable<const std::uint8_t*>(nodes);
    m_walkStack = AllocTable<std::int32_t>(nodes);
    m_listCooldowns = AllocTable<CAlgArmy::SCooldownRecord>(lists);
    if (m_actionLists == nullptr || m_nodes == nullptr || m_parentNode == nullptr || m_parentEntry == nullptr ||
        m_walkStack == nullptr || m_listCooldowns == nullptr)
        return Refuse("no memory for its tables");

    // The lists start right after the records: with 3 records, at 32 + 144 = 176. Lists and nodes
    // vary in length, so each one's start is known only after the one before it has been measured.
    std::uint64_t offset = kHeaderBytes + std::uint64_t(kRecordBytes) * std::uint64_t(records);
    for (std::int32_t l = 0; l < lists; ++l) {
        if (offset + kListHeadBytes > size) return Refuse("an action list beyond the file");
        const std::uint8_t* list = m_file + offset;
        const std::uint16_t actions = U16(list + 10);
        // A list with 2 actions takes 16 + 224 = 240 bytes.
        const std::uint64_t bytes = kListHeadBytes + std::uint64_t(kActionBytes) * actions;
        if (offset + bytes > size) return Refuse("an action entry beyond the file");
        const std::int16_t cooldown = I16(list + 6);
        // -1 stands for no cooldown list; any other value has to be the index of a list in this
        // file.
        if (cooldown != -1 && (cooldown < 0 || cooldown >= lists)) return Refuse("a cooldown list that does not exist");
        for (std::uint32_t a = 0; a < actions; ++a) {
            // The word at byte 4 of an action names its record. GetRecord does no check of its
            // own, so the index is settled here.
            if (U16(list + kListHeadBytes + kActionBytes * a + 4) >= std::uint32_t(records))
                return Refuse("an action record that does not exist");
        }
        m_actionLists[l] = list;
        m_listCooldowns[l] = {U16(list), list[2], U16(list + 4)};
        offset += bytes;
    }
    for (std::int32_t n = 0; n < nodes; ++n) {
        if (offset + kNodeHeadBytes > size) return Refuse("a node beyond the file");
        const std::uint8_t* node = m_file + offset;
        const std::uint32_t children = ChildCount(node), leaves = LeafCount(node);
        // Child entries come first and leaf entries follow, all of one size: 2 children and 1 leaf
        // make 12 + 396 = 408 bytes.
        const std::uint64_t bytes = kNodeHeadBytes + std::uint64_t(kEntryBytes) * (children + leaves);
        if (offset + bytes > size) return Refuse("a node entry beyond the file");
        for (std::uint32_t e = 0; e < children; ++e) {
            if (ChildIndex(Entry(node, e)) >= std::uint32_t(nodes)) return Refuse("a child node that does not exist");
        }
        for (std::uint32_t e = children; e < children + leaves; ++e) {
            // A leaf names its action list at byte 4 of its entry, where a child entry names its
            // node at byte 0.
            const std::int16_t list = I16(Entry(node, e) + 4);
            if (list < 0 || list >= lists) return Refuse("a leaf's action list that does not exist");
        }
        m_nodes[n] = node;
        offset += bytes;
    }

    // Parents from the root down. A node met a second time closes a loop (or is shared
    // by two parents, whose walks would repeat without bound): refused.
    std::int32_t depth = 0;
    m_walkStack[depth++] = 0;
    while (depth > 0) {
        const std::uint8_t* node = m_nodes[m_walkStack[--depth]];
        for (std::uint32_t e = 0; e < ChildCount(node); ++e) {
            const std::uint8_t* entry = Entry(node, e);
            const std::uint16_t child = ChildIndex(entry);
            // The root has no parent to record, so index 0 needs its own test; without it an entry
            // leading back to the root would pass once.
            if (child == 0 || m_parentNode[child] != nullptr) return Refuse("a node reached twice from the root");
            m_parentNode[child] = node;
            m_parentEntry[child] = entry;
            // Each node is pushed at most once, so a stack of one element per node is enough.
            if (depth >= nodes) return Refuse("a node reached twice from the root");
            m_walkStack[depth++] = child;
        }
    }
    // Nodes that no path from the root reaches do not fail the file; their parent and parent entry
    // stay null.
    return true;
}

// Compares addresses along the table, so the cost grows with the node count. A pointer that is not
// the start of a node gives -1.
std::int32_t CAlgBehaviourFile::NodeIndexOf(const std::uint8_t* node) const {
    // The root has no parent entry; any other node is named by the entry that leads to it.
    if (node == m_nodes[0]) return 0;
    for (std::int32_t n = 1; n < m_nodeCount; ++n)
        if (m_nodes[n] == node) return n;
    return -1;
}

void CAlgBehaviourFile::WalkSubtree(WalkCallback callback, const std::uint8_t* node, void* argument) {
    if (m_file == nullptr || node == nullptr) return;
    const std::int32_t start = NodeIndexOf(node);
    if (start >= 0) WalkFrom(callback, start, argument);
}

// Pops a node, calls back, then pushes its children. With children 4 and 7, 7 is pushed before 4,
// so 4 and everything below it are visited before 7. The callback's answer is dropped here and
// cannot stop the walk.
void CAlgBehaviourFile::WalkFrom(WalkCallback callback, std::int32_t start, void* argument) {
    std::int32_t depth = 0;
    m_walkStack[depth++] = start;
    while (depth > 0) {
        const std::uint8_t* current = m_nodes[m_walkStack[--depth]];
        (void)callback(this, current, argument);
        // Pushed last child first, so the first child is visited next.
        for (std::uint32_t e = ChildCount(current); e-- > 0;) m_walkStack[depth++] = ChildIndex(Entry(current, e));
    }
}

// Calls back on the root directly, because its answer can become the result, and leaves each
// child's subtree to WalkFrom.
std::int32_t CAlgBehaviourFile::WalkTree(WalkCallback callback, void* argument) {
    if (m_file == nullptr) return 0;
    const std::uint8_t* root = m_nodes[0];
    const std::int32_t result = callback(this, root, argument);
    const std::uint32_t children = ChildCount(root);
    if (children == 0) return result;
    for (std::uint32_t e = 0; e < children; ++e) WalkFrom(callback, ChildIndex(Entry(root, e)), argument);
    return static_cast<std::int32_t>(children);
}

// The array has to hold all 64 slots. Empty slots are passed over before their index is compared.
CAlgBehaviourFile* FindBehaviourFile(CAlgBehaviourFile* slots, std::uint32_t index) {
    for (std::uint32_t s = 0; s < kBehaviourFileSlots; ++s) {
        CAlgBehaviourFile& slot = slots[s];
        if (slot.GetFile() != nullptr && slot.GetFileId() != CAlgBehaviourFile::kNoFile && slot.GetIndex() == index)
            return &slot;
    }
    return nullptr;
}

std::uint32_t FindFreeBehaviourSlot(const CAlgBehaviourFile* slots) {
    for (std::uint32_t s = 0; s < kBehaviourFileSlots; ++s) {
        if (slots[s].GetFile() == nullptr || slots[s].GetFileId() == CAlgBehaviourFile::kNoFile) return s;
    }
    return 0xFFFFFFFFu;
}

void FreeAllBehaviourFiles(CAlgBehaviourFile* slots) {
    for (std::uint32_t s = 0; s < kBehaviourFileSlots; ++s) slots[s].Free();
}
