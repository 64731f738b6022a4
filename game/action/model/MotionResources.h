#pragma once
// Motion memory and motion resources: the heap allocator every shared motion is built
// with, the motion arena whose regions hold one cartridge each, the two all-motion
// packs that load a motion the first time somebody asks for it, and the motion
// resource manager that builds cartridges by motion-pack index.
#include "engine/core/MemoryHeap.h"
#include "game/action/model/MotionCartridge.h"
#include "game/action/model/RscList.h"
#include "game/data/UnitKey.h"
#include "game/main/PackedContainer.h"

#include <cstdint>

namespace fzgl {
class CMotionData2;
}

enum VESK_MOTION_RSC_ID : std::int32_t {};

// The game's system heap behind the engine allocator interface.
class CVeskMotionHeapAllocator : public fzgl::IMemoryAllocator {
public:
    std::uint64_t GetLargestFreeBlock() override;
    std::uint64_t GetUsedBytesByTag(std::uint16_t) override { return 0; }
    std::uint64_t GetUsedBytes() override;
    std::uint64_t GetHeapSize() override;
    void* Alloc(std::uint64_t size, const fzgl::S_ALLOC_INFO& info) override;
    void* AllocAligned(std::uint64_t size, std::uint64_t alignment, const fzgl::S_ALLOC_INFO& info) override;
    void* AllocAlignedZeroed(std::uint64_t size, std::uint64_t alignment, const fzgl::S_ALLOC_INFO& info) override;
    void* Realloc(void*, std::uint64_t, const fzgl::S_ALLOC_INFO&) override { return nullptr; }
    void* ReallocAligned(void*, std::uint64_t, std::uint64_t, const fzgl::S_ALLOC_INFO&) override { return nullptr; }
    void Free(void* block) override;
    std::uint32_t CountUsedBlocks() override { return 0; }
    std::uint64_t GetPeakUsedBytes() override { return 0; }
    std::uint64_t ResetPeak() override { return 0; }
    std::uint64_t GetBlockSize(const void*) override { return GetHeapSize(); }
    bool IsThreadSafe() override { return false; }
    fzgl::S_ALLOC_INFO* GetAllocInfo(void*) override { return &m_info; }

private:
    fzgl::S_ALLOC_INFO m_info{0, 0, 0};
};

// The container item tables of the packs. The first actor pool is not lent as scratch
// here: loads run on "BackRead" beside the actor update, which takes from that pool
// without a lock, so the system heap serves.
class CVeskMotionTempAllocator : public CVeskMotionHeapAllocator {};

struct CVeskMotionRegion {
    fzgl::CMemoryAllocator* allocator = nullptr; // null: a free region
    std::uint8_t* base = nullptr;                // null: a spare record
    std::uint32_t id = 0xFFFFFFFFu;
    std::uint32_t size = 0;
};

// One block cut into at most 96 contiguous regions, kept in address order and
// covering the block without gaps. A cartridge opens a region over the free tail,
// keeps what it allocated and gives the rest back; released regions are merged and
// used ones slid down by compaction, three moves at most per step.
class CVeskMotionArena {
public:
    static constexpr std::uint32_t kRegionCount = 96;
    using RelocationCallback = void (*)(std::uint32_t id, std::int64_t distance);

    CVeskMotionArena() = default;
    CVeskMotionArena(const CVeskMotionArena&) = delete;
    CVeskMotionArena& operator=(const CVeskMotionArena&) = delete;
    ~CVeskMotionArena() { Terminate(); }

    bool Initialize(std::uint32_t bytes);
    void Terminate();
    // False when the tail is in use, a region is open, or no allocator or record is free.
    bool OpenRegion(std::uint32_t id);
    fzgl::CMemoryAllocator* GetRegionAllocator(std::uint32_t id);
    // Closes the open region of the id: what it did not use becomes a free region behind it.
    bool CloseRegion(std::uint32_t id);
    bool FreeRegion(std::uint32_t id);
    // One step; true when it moved a region.
    bool Compact();
    void SetRelocationCallback(RelocationCallback callback) { m_relocate = callback; }

    std::uint32_t GetSize() const { return m_size; }
    bool NeedsCompaction() const { return (m_flags & 2) != 0; }
    bool IsRegionOpen() const { return (m_flags & 1) != 0; }
    std::uint32_t GetRegionCount() const { return m_listCount; }
    const CVeskMotionRegion* GetRegion(std::uint32_t i) const { return i < m_listCount ? m_list[i] : nullptr; }
    // The tail region: its size when free, 0 when in use; false without a block.
    bool GetFreeTail(std::uint32_t* bytes) const;
    const std::uint8_t* GetBase() const { return m_block; }

private:
    CVeskMotionRegion* SpareRecord();
    fzgl::CMemoryAllocator* FreeAllocator();
    std::int32_t FindRegion(std::uint32_t id) const;
    void InsertAt(std::uint32_t at, CVeskMotionRegion* region);
    void RemoveAt(std::uint32_t at);

    fzgl::CMemoryAllocator m_allocators[kRegionCount];
    bool m_allocatorUsed[kRegionCount] = {};
    CVeskMotionRegion m_records[kRegionCount];
    std::uint8_t* m_block = nullptr;
    RelocationCallback m_relocate = nullptr;
    CVeskMotionRegion* m_list[kRegionCount + 1] = {};
    std::uint32_t m_listCount = 0;
    std::uint32_t m_size = 0;
    std::uint32_t m_flags = 0;
};

// A motion pack: every motion of an archive file's container, loaded on first use and
// counted per index.
class CVeskAllMotionRscPack final : public IVeskMotionSource {
public:
    CVeskAllMotionRscPack() = default;
    ~CVeskAllMotionRscPack() override { Terminate(); }

    bool Initialize(std::uint32_t capacity, std::uint32_t fileId, bool compressed);
    void Terminate();
    // Opens and closes the pack's container table: loads happen only while it is open.
    bool OpenIndex();
    void CloseIndex();
    bool IsIndexOpen() const { return m_container.IsLoaded(); }

    const fzgl::CMotionData2* Find(std::uint32_t index) const;
    // The motion with one more reference, loaded on first use; a load the reader
    // refuses still counts a reference and leaves the slot empty.
    const fzgl::CMotionData2* Acquire(std::uint32_t index, bool* counted) override;
    void Release(std::uint32_t index) override;
    std::uint32_t GetCount() const { return m_count; }
    std::uint32_t GetReferenceCount(std::uint32_t index) const { return index < m_count ? m_refs[index] : 0; }
    std::uint32_t GetFileId() const { return m_fileId; }

private:
    static constexpr std::uint32_t kNoMotion = 0xFFFFFFFFu;
    fzgl::CMotionData2* Load(std::uint32_t index);
    // One log line naming the pack's file and why it gave nothing.
    void LogRefusal(std::uint32_t index, const char* why);

    CVeskMotionHeapAllocator m_heap;
    CVeskMotionTempAllocator m_temp;
    std::uint32_t m_count = 0;
    std::uint32_t m_fileId = 0xFFFFFFFFu;
    fzgl::CMotionData2** m_motions = nullptr;
    std::uint32_t* m_refs = nullptr;
    CPackedContainer m_container;
    bool m_compressed = false;
    bool m_refusalLogged = false;
};

// A cartridge record: the cartridge, its own copy of the file bytes it reads in place.
struct SVeskCartridgeRecord {
    CVeskMotionCartridgeData cartridge;
    void* bytes = nullptr;
    std::int32_t id = -1;
    bool inUse = false;
};

class CVeskMotionRscMgr final : public CVeskRscListTmpl<CVeskMotionCartridgeData, VESK_MOTION_RSC_ID> {
public:
    static constexpr std::uint32_t kMainPackFile = 2306;
    static constexpr std::uint32_t kSecondaryPackFile = 2307;
    static constexpr std::uint32_t kCommonEventFile = 176;
    static constexpr std::uint32_t kFirstCartridgeFile = 2308;
    static constexpr std::uint32_t kCommonEventCapacity = 100;
    static constexpr std::uint32_t kEventBytes = 192;
    static constexpr std::uint32_t kSecondarySlots = 500;

    CVeskMotionRscMgr() = default;
    ~CVeskMotionRscMgr() override;

    // Nothing for 0 cartridges.
    bool Initialize(std::uint32_t cartridges, std::uint32_t arenaBytes);
    // Releases what is still built (cartridges, secondary motions) before freeing.
    void Terminate();

    CVeskMotionCartridgeData* Create(void* data, std::uint32_t size, std::int32_t id, std::int32_t readKind) override;
    void Destroy(CVeskMotionCartridgeData* cartridge, std::int32_t id) override;

    // Registers a cartridge file (not built); false when the list is full.
    bool AddCartridgeData(void* data, std::uint32_t size, std::int32_t packIndex);
    // Whether the cartridge file of the pack index fits the arena's free tail now.
    bool CanLoadMotionPack(std::int32_t packIndex) const;
    // Secondary motion `id` with one more user; false when it cannot be had.
    bool LoadSecondaryMotion(std::uint32_t id);
    void ReleaseSecondaryMotion(std::uint32_t id);
    std::uint32_t GetSecondaryUsers(std::uint32_t id) const { return id < kSecondarySlots ? m_secondaryUsers[id] : 0; }
    // The slot of secondary motion `id`, read through as a motion holder; null for an
    // id out of range.
    const fzgl::CMotionData2* const* GetSecondarySlot(std::uint32_t id) const {
        return id < kSecondarySlots ? &m_secondary[id] : nullptr;
    }
    const fzgl::CMotionData2* GetSecondaryMotion(std::uint32_t id) const {
        return id < kSecondarySlots ? m_secondary[id] : nullptr;
    }
    void SetUnitKey(const CUnitKey& key) { m_unitKey = key; }
    // Flags the built cartridge of a pack index for a unit that is to use it.
    void PrepareCartridgeForUnit(std::int32_t packIndex, const CUnitKey& key);
    // The built cartridge of a pack index, null otherwise.
    const CVeskMotionCartridgeData* FindCartridge(std::int32_t packIndex) const { return FindBuilt(packIndex); }

    CVeskMotionArena& GetArena() { return m_arena; }
    CVeskAllMotionRscPack& GetMainPack() { return m_main; }
    CVeskAllMotionRscPack& GetSecondaryPack() { return m_secondaryPack; }
    std::uint32_t GetCommonEventCount() const { return m_commonCount; }
    const std::uint8_t* GetCommonEvent(std::uint32_t i) const {
        return i < m_commonCount ? m_commonEvents + static_cast<std::size_t>(i) * kEventBytes : nullptr;
    }
    std::uint32_t GetCartridgeCapacity() const { return m_recordCount; }
    std::uint32_t CountCartridgesInUse() const;

private:
    void LoadCommonEvents();
    void FreeCommonEvents();

    CVeskMotionArena m_arena;
    SVeskCartridgeRecord* m_records = nullptr;
    std::uint32_t m_recordCount = 0;
    std::uint8_t* m_commonEvents = nullptr;
    std::uint32_t m_commonCount = 0;
    const fzgl::CMotionData2* m_secondary[kSecondarySlots] = {};
    std::uint32_t m_secondaryUsers[kSecondarySlots] = {};
    CVeskAllMotionRscPack m_main;
    CVeskAllMotionRscPack m_secondaryPack;
    CUnitKey m_unitKey;
};

// The length in 60 Hz frames of a motion (0 for none): its frames at its own rate,
// less 1.000715.
float GetMotionLengthFrames(const fzgl::CMotionData2* motion);
// The cartridge file of a motion-pack index: the three variants of a set share one.
constexpr std::uint32_t GetMotionPackFileId(std::uint32_t packIndex) { return 2308 + packIndex / 3; }
