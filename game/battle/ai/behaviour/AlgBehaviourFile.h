#pragma once
// One loaded AI behaviour file ("ALGB"): the archive entry 4388 + index held whole, with
// tables of where each action list and node starts and of each node's parent and the
// parent entry that leads to it. Loaded during battle loading, read without a lock by
// the AI worker and the actor update while it stays loaded.
#include "game/battle/ai/army/AlgArmy.h"

#include <cstdint>

class CAlgBehaviourFile {
public:
    static constexpr std::uint32_t kFirstFileId = 4388;
    static constexpr std::uint32_t kNoFile = 0xFFFFFFFFu;
    static constexpr std::uint32_t kHeaderBytes = 32;
    static constexpr std::uint32_t kRecordBytes = 48;
    static constexpr std::uint32_t kListHeadBytes = 16;
    static constexpr std::uint32_t kActionBytes = 112;
    static constexpr std::uint32_t kNodeHeadBytes = 12;
    static constexpr std::uint32_t kEntryBytes = 132;

    CAlgBehaviourFile() = default;
    ~CAlgBehaviourFile() { Free(); }
    CAlgBehaviourFile(const CAlgBehaviourFile&) = delete;
    CAlgBehaviourFile& operator=(const CAlgBehaviourFile&) = delete;

    // Reads archive file index + 4388. False, with the slot empty, when nothing is read,
    // the magic is wrong or the file does not hold together (one log line says why).
    bool Load(std::uint32_t index);
    // The same over bytes in hand (copied), as the archive would have delivered them.
    bool LoadImage(std::uint32_t fileId, const std::uint8_t* bytes, std::uint64_t size);
    void Free();

    std::uint32_t GetIndex() const { return m_fileId - kFirstFileId; }
    std::uint32_t GetFileId() const { return m_fileId; }
    const std::uint8_t* GetFile() const { return m_file; }
    std::uint32_t GetHeaderValue() const { return m_headerValue; }
    std::int32_t GetRecordCount() const { return m_recordCount; }
    std::int32_t GetActionListCount() const { return m_listCount; }
    std::int32_t GetNodeCount() const { return m_nodeCount; }

    // Element i of each table; callers pass valid indices.
    const std::uint8_t* GetRecord(std::int32_t i) const { return m_file + kHeaderBytes + kRecordBytes * i; }
    const std::uint8_t* GetActionList(std::int32_t i) const { return m_actionLists[i]; }
    const std::uint8_t* GetNode(std::int32_t i) const { return m_nodes[i]; }
    const std::uint8_t* GetParentNode(std::int32_t i) const { return m_parentNode[i]; }
    const std::uint8_t* GetParentEntry(std::int32_t i) const { return m_parentEntry[i]; }
    // The cooldown of action list i as the army's cooldown table keys it (list words 0,
    // 2 and 4: seconds, level flags, shared seconds), one record per list for the file's
    // life.
    const CAlgArmy::SCooldownRecord* GetListCooldown(std::int32_t i) const { return &m_listCooldowns[i]; }

    using WalkCallback = std::int32_t (*)(CAlgBehaviourFile* slot, const std::uint8_t* node, void* argument);
    // The callback on the root, then each child subtree of the root in entry order;
    // answers the root's result when it has no children, else its child count.
    std::int32_t WalkTree(WalkCallback callback, void* argument);
    // Depth first, pre-order, children in entry order.
    void WalkSubtree(WalkCallback callback, const std::uint8_t* node, void* argument);

    // The fields of a node and an entry that the walks and the checks read.
    static std::uint16_t ChildCount(const std::uint8_t* node);
    static std::uint16_t LeafCount(const std::uint8_t* node);
    static const std::uint8_t* Entry(const std::uint8_t* node, std::uint32_t e) {
        return node + kNodeHeadBytes + kEntryBytes * e;
    }
    static std::uint16_t ChildIndex(const std::uint8_t* entry);
    // The index of a node record of this file by where it lies (a record's own index
    // word is not trusted); -1 for none.
    std::int32_t NodeIndexOf(const std::uint8_t* node) const;

private:
    bool Refuse(const char* why);
    bool BuildTables(std::uint64_t size);
    void WalkFrom(WalkCallback callback, std::int32_t start, void* argument);

    std::uint8_t* m_file = nullptr;
    std::uint32_t m_fileId = kNoFile;
    std::uint32_t m_headerValue = 0;
    const std::uint8_t** m_actionLists = nullptr;
    const std::uint8_t** m_nodes = nullptr;
    const std::uint8_t** m_parentNode = nullptr;
    const std::uint8_t** m_parentEntry = nullptr;
    CAlgArmy::SCooldownRecord* m_listCooldowns = nullptr;
    std::int32_t m_recordCount = 0;
    std::int32_t m_listCount = 0;
    std::int32_t m_nodeCount = 0;
    // Node indices of a walk in progress: walks run without recursion, so a deep tree
    // from the file costs no stack.
    std::int32_t* m_walkStack = nullptr;
};

inline constexpr std::uint32_t kBehaviourFileSlots = 64;

// The first loaded slot holding that index; null when none.
CAlgBehaviourFile* FindBehaviourFile(CAlgBehaviourFile* slots, std::uint32_t index);
// The first slot without a file; 0xFFFFFFFF when all 64 are in use.
std::uint32_t FindFreeBehaviourSlot(const CAlgBehaviourFile* slots);
void FreeAllBehaviourFiles(CAlgBehaviourFile* slots);
