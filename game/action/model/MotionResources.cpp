/*
 * Loads motion cartridges and the motions they use, and counts who holds them. The manager's
 * Create takes a record, opens an arena region under the cartridge's id, reads the cartridge from
 * a private copy of its bytes, acquires its motions from the main pack and closes the region
 * again; Destroy undoes this. A pack decodes a motion on its first Acquire and lets it go when its
 * count returns to zero. The arena keeps its regions in address order and can open a new one at
 * the tail alone, so space freed in the middle has to be compacted towards the end before it can
 * be used.
 */
#include "game/action/model/MotionResources.h"

#include "engine/core/Resource.h"
#include "engine/model/MotionData.h"
#include "game/action/core/ActorManager.h"
#include "game/action/model/ModelRscManagers.h"
#include "game/data/EffectResourceNeeds.h"
#include "game/data/UnitType.h"
#include "game/main/ChunkedZlib.h"
#include "game/main/DataArchive.h"
#include "game/main/Main.h"
#include "source/system/LogFile.h"
#include "source/system/SystemHeap.h"

#include <cstring>
#include <initializer_list>
#include <new>

namespace {

// A decoded motion larger than this is refused rather than allocated.
constexpr std::uint32_t kMotionDecodedLimit = 64u << 20;
// A region smaller than this cannot carry a heap of its own.
constexpr std::uint32_t kMotionRegionMinimum = 64;

// Stands in when no relocation callback is set, so Compact can call m_relocate without a null
// test.
void NoMotionRelocation(std::uint32_t, std::int64_t) {}

// The motion variant of a unit key: family ids 0 and 11 of a family unit type.
std::uint32_t CartridgeFamilyVariant(const CUnitKey& key) {
    // The id is tested as a signed 16-bit value, so 0x8000 and above count as negative and get
    // variant 0, as do keys of another kind and types that are not found.
    if (key.kind != 0 || static_cast<std::int16_t>(key.id) < 0) return 0;
    const CUnitType* type = GetUnitTypeOfKey(key);
    if (type == nullptr || type->GetKey().kind != 0) return 0;
    // A family unit type's key holds its family id.
    const std::uint16_t family = type->GetKey().id;
    // Family 0 gives variant 2, family 11 gives variant 1, and the rest give 0.
    return family == 0 ? 2 : family == 11 ? 1 : 0;
}

} // namespace

// --- heap allocator ---

std::uint64_t CVeskMotionHeapAllocator::GetLargestFreeBlock() {
    std::uint64_t total = 0, used = 0, free = 0;
    SystemHeap::GetStats(&total, &used, &free);
    return free;
}
// Used bytes are worked out as total less free; the used figure that GetStats also fills in is not
// taken.
std::uint64_t CVeskMotionHeapAllocator::GetUsedBytes() {
    std::uint64_t total = 0, used = 0, free = 0;
    SystemHeap::GetStats(&total, &used, &free);
    return total - free;
}
std::uint64_t CVeskMotionHeapAllocator::GetHeapSize() {
    std::uint64_t total = 0, used = 0, free = 0;
    SystemHeap::GetStats(&total, &used, &free);
    return total;
}
void* CVeskMotionHeapAllocator::Alloc(std::uint64_t size, const fzgl::S_ALLOC_INFO&) {
    return SystemHeap::Alloc(16, size, true);
}
// The alignment is not used: every block is 16-byte aligned.
void* CVeskMotionHeapAllocator::AllocAligned(std::uint64_t size, std::uint64_t, const fzgl::S_ALLOC_INFO&) {
    return SystemHeap::Alloc(16, size, true);
}
void* CVeskMotionHeapAllocator::AllocAlignedZeroed(std::uint64_t size, std::uint64_t alignment,
                                                   const fzgl::S_ALLOC_INFO&) {
    // Smaller alignments are raised to 16, while larger ones are passed on. The null test keeps a
    // failed allocation from reaching memset.
    void* block = SystemHeap::Alloc(static_cast<std::uint32_t>(alignment < 16 ? 16 : alignment), size, true);
    if (block != nullptr) std::memset(block, 0, size);
    return block;
}
void CVeskMotionHeapAllocator::Free(void* block) {
    if (block != nullptr) SystemHeap::Free(block, true);
}

// --- arena ---

bool CVeskMotionArena::Initialize(std::uint32_t bytes) {
    // Starting over drops whatever the arena held, so pointers into the old block are dead after
    // this call. The size is rounded up to 16 bytes: 1000 becomes 1008. A request of 0, or one so
    // near the 32-bit limit that the rounding wraps to 0, fails.
    Terminate();
    m_size = (bytes + 15u) & ~15u;
    if (m_size == 0) return false;
    m_block = static_cast<std::uint8_t*>(SystemHeap::Alloc(16, m_size, true));
    if (m_block == nullptr) {
        m_size = 0;
        return false;
    }
    // The whole block begins as one free region, which is also the tail that the first OpenRegion
    // will take.
    CVeskMotionRegion* all = SpareRecord();
    all->base = m_block;
    all->size = m_size;
    m_list[0] = all;
    m_listCount = 1;
    if (m_relocate == nullptr) m_relocate = NoMotionRelocation;
    return true;
}

void CVeskMotionArena::Terminate() {
    // The allocators are ended before the block is freed, because the heaps they manage lie inside
    // it. The relocation callback is kept for the next Initialize.
    for (std::uint32_t i = 0; i < kRegionCount; ++i) {
        if (m_allocatorUsed[i]) m_allocators[i].Terminate();
        m_allocatorUsed[i] = false;
        m_records[i] = CVeskMotionRegion{};
    }
    for (CVeskMotionRegion*& entry : m_list) entry = nullptr;
    m_listCount = 0;
    m_flags = 0;
    if (m_block != nullptr) SystemHeap::Free(m_block, true);
    m_block = nullptr;
    m_size = 0;
}

// A null base is what marks a record as unused, so a record taken out of the list must be reset or
// it is lost to later calls.
CVeskMotionRegion* CVeskMotionArena::SpareRecord() {
    for (CVeskMotionRegion& record : m_records)
        if (record.base == nullptr) return &record;
    return nullptr;
}

fzgl::CMemoryAllocator* CVeskMotionArena::FreeAllocator() {
    for (std::uint32_t i = 0; i < kRegionCount; ++i) {
        if (m_allocatorUsed[i]) continue;
        m_allocatorUsed[i] = true;
        return &m_allocators[i];
    }
    return nullptr;
}

// The id 0xFFFFFFFF means no region and is refused up front, since free regions carry it. Free
// regions are also skipped by their null allocator.
std::int32_t CVeskMotionArena::FindRegion(std::uint32_t id) const {
    if (id == 0xFFFFFFFFu) return -1;
    for (std::uint32_t i = 0; i < m_listCount; ++i)
        if (m_list[i]->allocator != nullptr && m_list[i]->id == id) return static_cast<std::int32_t>(i);
    return -1;
}

void CVeskMotionArena::InsertAt(std::uint32_t at, CVeskMotionRegion* region) {
    // Entries shift from the end downwards so that none is overwritten before it is copied.
    for (std::uint32_t i = m_listCount; i > at; --i) m_list[i] = m_list[i - 1];
    m_list[at] = region;
    ++m_listCount;
}

void CVeskMotionArena::RemoveAt(std::uint32_t at) {
    for (std::uint32_t i = at; i + 1 < m_listCount; ++i) m_list[i] = m_list[i + 1];
    m_list[--m_listCount] = nullptr;
}

// While the tail is in use the result is 0 bytes but still true; false means that the arena has no
// regions at all.
bool CVeskMotionArena::GetFreeTail(std::uint32_t* bytes) const {
    *bytes = 0;
    if (m_listCount == 0) return false;
    const CVeskMotionRegion* tail = m_list[m_listCount - 1];
    if (tail->allocator == nullptr) *bytes = tail->size;
    return true;
}

// One region can be open at a time, and it takes the whole free tail until CloseRegion cuts it
// down. An id that already has a region is refused. Free space elsewhere does not help here,
// however large, until Compact has moved it to the tail.
bool CVeskMotionArena::OpenRegion(std::uint32_t id) {
    if (IsRegionOpen() || m_listCount == 0 || id == 0xFFFFFFFFu || FindRegion(id) >= 0) return false;
    CVeskMotionRegion* tail = m_list[m_listCount - 1];
    // Closing needs a spare record for the part it gives back.
    if (tail->allocator != nullptr || tail->size < kMotionRegionMinimum || SpareRecord() == nullptr) return false;
    fzgl::CMemoryAllocator* allocator = FreeAllocator();
    if (allocator == nullptr) return false;
    allocator->Initialize(tail->base, tail->size, 4, 4, 1);
    tail->allocator = allocator;
    tail->id = id;
    m_flags |= 1;
    return true;
}

fzgl::CMemoryAllocator* CVeskMotionArena::GetRegionAllocator(std::uint32_t id) {
    const std::int32_t at = FindRegion(id);
    return at >= 0 ? m_list[at]->allocator : nullptr;
}

// TrimTail reports where the unused end of the region's heap starts, and that part becomes a free
// region of its own. If a region of 1000 bytes is cut at 300, it keeps 300 and a free region of
// 700 follows it.
bool CVeskMotionArena::CloseRegion(std::uint32_t id) {
    const std::int32_t at = FindRegion(id);
    CVeskMotionRegion* rest = SpareRecord();
    if (at < 0 || rest == nullptr) return false;
    CVeskMotionRegion* region = m_list[at];
    void* start = nullptr;
    std::uint64_t bytes = 0;
    region->allocator->TrimTail(&start, &bytes);
    auto* cut = static_cast<std::uint8_t*>(start);
    // The end must be taken before region->size is reduced below, or the remainder would come out
    // wrong.
    std::uint8_t* end = region->base + region->size;
    rest->base = cut;
    rest->size = static_cast<std::uint32_t>(end - cut);
    rest->id = 0xFFFFFFFFu;
    rest->allocator = nullptr;
    region->size = static_cast<std::uint32_t>(cut - region->base);
    // Placing the remainder directly behind its region keeps the list in address order, which the
    // merging and moving in Compact depend on.
    InsertAt(static_cast<std::uint32_t>(at) + 1, rest);
    m_flags &= ~1u;
    return true;
}

// The region keeps its place and size in the list as a hole, and bit 1 of the flags records that
// there is something to compact. Closing must come before freeing for a region still open, because
// this call does not clear the open bit.
bool CVeskMotionArena::FreeRegion(std::uint32_t id) {
    const std::int32_t at = FindRegion(id);
    if (at < 0) return false;
    CVeskMotionRegion* region = m_list[at];
    region->allocator->Terminate();
    // The slot index comes from the allocator's address, so the pointer may be cleared only after
    // this line.
    m_allocatorUsed[region->allocator - m_allocators] = false;
    region->allocator = nullptr;
    region->id = 0xFFFFFFFFu;
    m_flags |= 2;
    return true;
}

// Bubbles free regions towards the tail by sliding the used region behind each one down over it.
// At most three regions move per call, which spreads the copying over several calls. The result is
// true if something moved; a pass without moves clears the compaction bit, even if it merged free
// neighbours.
bool CVeskMotionArena::Compact() {
    std::uint32_t moves = 0;
    std::uint32_t i = 0;
    while (i + 1 < m_listCount && moves < 3) {
        CVeskMotionRegion* r = m_list[i];
        CVeskMotionRegion* s = m_list[i + 1];
        if (r->allocator != nullptr) {
            ++i;
            continue;
        }
        if (s->allocator == nullptr) {
            // Merges are not counted as moves; the scan starts again.
            r->size += s->size;
            RemoveAt(i + 1);
            *s = CVeskMotionRegion{};
            i = 0;
            continue;
        }
        // With a free region of 100 bytes at B and a used one of 40 behind it, the used one moves
        // to B and the free one then starts at B + 40. The callback gets the region's id and the
        // distance so that pointers into it can be adjusted.
        std::uint8_t* oldBase = r->base;
        const std::int64_t distance = s->allocator->Relocate(oldBase);
        m_relocate(s->id, distance);
        s->base = oldBase;
        r->base = oldBase + s->size;
        m_list[i] = s;
        m_list[i + 1] = r;
        ++moves;
        ++i;
    }
    if (moves == 0) m_flags &= ~2u;
    return moves != 0;
}

// --- all-motion packs ---

bool CVeskAllMotionRscPack::Initialize(std::uint32_t capacity, std::uint32_t fileId, bool compressed) {
    Terminate();
    // The capacity is rounded up to a multiple of 16: 10000 stays as it is, 10001 would become
    // 10016.
    const std::uint32_t count = (capacity + 15u) & ~15u;
    if (count == 0) return false;
    m_motions = static_cast<fzgl::CMotionData2**>(SystemHeap::Alloc(16, sizeof(void*) * count, true));
    m_refs = static_cast<std::uint32_t*>(SystemHeap::Alloc(16, sizeof(std::uint32_t) * count, true));
    if (m_motions == nullptr || m_refs == nullptr) {
        // m_count is still 0 at this point, so Terminate frees the arrays without walking slots
        // that have not been zeroed yet.
        Terminate();
        return false;
    }
    std::memset(m_motions, 0, sizeof(void*) * count);
    std::memset(m_refs, 0, sizeof(std::uint32_t) * count);
    m_count = count;
    m_fileId = fileId;
    m_compressed = compressed;
    m_refusalLogged = false;
    return true;
}

// Releases one motion reference per loaded slot whatever its count in m_refs says, so pointers
// handed out by Acquire must not be used after this unless their holder has a reference of its
// own.
void CVeskAllMotionRscPack::Terminate() {
    CloseIndex();
    if (m_motions != nullptr) {
        // Motions still loaded at the end are let go rather than leaked.
        for (std::uint32_t i = 0; i < m_count; ++i)
            if (m_motions[i] != nullptr) fzgl::ReleaseRefLocked(m_motions[i]);
        SystemHeap::Free(m_motions, true);
    }
    if (m_refs != nullptr) SystemHeap::Free(m_refs, true);
    m_motions = nullptr;
    m_refs = nullptr;
    m_count = 0;
    m_fileId = 0xFFFFFFFFu;
}

bool CVeskAllMotionRscPack::OpenIndex() {
    if (m_fileId == 0xFFFFFFFFu) return false;
    if (m_container.LoadIndex(0, m_fileId, &m_temp)) return true;
    LogRefusal(kNoMotion, "its item table cannot be read");
    return false;
}

// Once per pack: every unit asks again for what a damaged pack cannot give. A quit
// stops the reads; that is no damage.
void CVeskAllMotionRscPack::LogRefusal(std::uint32_t index, const char* why) {
    if (m_refusalLogged || CMain::Instance()->GetQuitFlag() != 0) return;
    m_refusalLogged = true;
    if (index == kNoMotion) LogPrintf(GetLog(), "Motion pack file %u refused: %s\n", m_fileId, why);
    else LogPrintf(GetLog(), "Motion pack file %u refused: motion %u, %s\n", m_fileId, index, why);
}

void CVeskAllMotionRscPack::CloseIndex() { m_container.Release(); }

const fzgl::CMotionData2* CVeskAllMotionRscPack::Find(std::uint32_t index) const {
    return index < m_count ? m_motions[index] : nullptr;
}

// The text in why follows the progress of the load, so the log names the step that failed. An item
// under 16 bytes is taken as having no decoded size and is refused as out of range; a failed
// allocation is reported the same way. Both buffers are freed on success as well as on failure.
fzgl::CMotionData2* CVeskAllMotionRscPack::Load(std::uint32_t index) {
    const std::uint32_t itemSize = m_container.GetItemSize(index);
    void* item = m_container.ReadItem(index, nullptr, 0);
    const char* why = "its item cannot be read";
    fzgl::CMotionData2* motion = nullptr;
    if (item != nullptr && !m_compressed) {
        motion = CreateMotionFromMemory(item, itemSize, &m_heap);
        why = "not a motion";
    } else if (item != nullptr) {
        const std::uint32_t size = itemSize >= 16 ? GetChunkedZlibSize(item) : 0;
        void* out = size != 0 && size <= kMotionDecodedLimit ? SystemHeap::Alloc(16, size, true) : nullptr;
        why = out == nullptr ? "a compressed size out of range" : "its compressed item does not decode";
        if (out != nullptr && DecodeChunkedZlibSized(item, itemSize, out, size)) {
            motion = CreateMotionFromMemory(out, size, &m_heap);
            why = "not a motion";
        }
        if (out != nullptr) SystemHeap::Free(out, true);
    }
    if (item != nullptr) SystemHeap::Free(item, true);
    if (motion == nullptr) LogRefusal(index, why);
    return motion;
}

// A motion already loaded is handed out even with the index closed; a first load needs it open.
// The count goes up even if Load fails, so a caller must look at counted, not at the returned
// pointer, to know whether it owes a Release. A failed slot stays null and is tried again on the
// next call.
const fzgl::CMotionData2* CVeskAllMotionRscPack::Acquire(std::uint32_t index, bool* counted) {
    *counted = false;
    if (index >= m_count) return nullptr;
    if (m_motions[index] == nullptr) {
        if (!IsIndexOpen() || m_container.GetItemSize(index) == 0) return nullptr;
        m_motions[index] = Load(index);
    }
    ++m_refs[index];
    *counted = true;
    return m_motions[index];
}

void CVeskAllMotionRscPack::Release(std::uint32_t index) {
    if (index >= m_count) return;
    // The count stops at 0, so an extra Release does not wrap it to a huge value.
    if (m_refs[index] > 0) --m_refs[index];
    if (m_refs[index] == 0 && m_motions[index] != nullptr) {
        fzgl::ReleaseRefLocked(m_motions[index]);
        m_motions[index] = nullptr;
    }
}

// --- the manager ---

CVeskMotionRscMgr::~CVeskMotionRscMgr() { Terminate(); }

bool CVeskMotionRscMgr::Initialize(std::uint32_t cartridges, std::uint32_t arenaBytes) {
    Terminate();
    // Zero cartridges is a valid setup: it succeeds with nothing allocated.
    if (cartridges == 0) return true;
    if (!InitializeList(cartridges) || !m_arena.Initialize(arenaBytes)) {
        Terminate();
        return false;
    }
    m_main.Initialize(10000, kMainPackFile, true);
    m_secondaryPack.Initialize(kSecondarySlots, kSecondaryPackFile, true);
    m_records = static_cast<SVeskCartridgeRecord*>(
        SystemHeap::Alloc(16, sizeof(SVeskCartridgeRecord) * cartridges, true));
    if (m_records == nullptr) {
        Terminate();
        return false;
    }
    // The memory comes raw from the system heap, so the records are constructed in place here and
    // destroyed by hand in Terminate.
    for (std::uint32_t i = 0; i < cartridges; ++i) new (&m_records[i]) SVeskCartridgeRecord{};
    m_recordCount = cartridges;
    LoadCommonEvents();
    return true;
}

void CVeskMotionRscMgr::Terminate() {
    // Whatever the loader left is released here, so no pack count outlives the scene.
    for (std::uint32_t i = 0; i < GetCapacity(); ++i) {
        const SVeskRscEntry* entry = GetEntry(i);
        if (entry->id >= 0) Release(entry->id);
    }
    for (std::uint32_t id = 0; id < kSecondarySlots; ++id) {
        // Lowering the user count to 1 makes the single release that follows drop the pack
        // reference instead of just taking one user off. This has to happen while the secondary
        // pack still exists.
        if (m_secondaryUsers[id] > 1) m_secondaryUsers[id] = 1;
        ReleaseSecondaryMotion(id);
    }
    if (m_records != nullptr) {
        for (std::uint32_t i = 0; i < m_recordCount; ++i) m_records[i].~SVeskCartridgeRecord();
        SystemHeap::Free(m_records, true);
    }
    m_records = nullptr;
    m_recordCount = 0;
    FreeCommonEvents();
    // Destroy returns motions to the main pack and regions to the arena, so both must outlive the
    // entries released above.
    m_main.Terminate();
    m_secondaryPack.Terminate();
    m_arena.Terminate();
    TerminateList();
    m_unitKey = CUnitKey{};
}

void CVeskMotionRscMgr::FreeCommonEvents() {
    if (m_commonEvents != nullptr) SystemHeap::Free(m_commonEvents, true);
    m_commonEvents = nullptr;
    m_commonCount = 0;
}

std::uint32_t CVeskMotionRscMgr::CountCartridgesInUse() const {
    std::uint32_t used = 0;
    for (std::uint32_t i = 0; i < m_recordCount; ++i) used += m_records[i].inUse ? 1 : 0;
    return used;
}

CVeskMotionCartridgeData* CVeskMotionRscMgr::Create(void* data, std::uint32_t size, std::int32_t id, std::int32_t) {
    SVeskCartridgeRecord* record = nullptr;
    for (std::uint32_t i = 0; i < m_recordCount && record == nullptr; ++i)
        if (!m_records[i].inUse) record = &m_records[i];
    if (record == nullptr) return nullptr;
    // Compact moves a few regions per call, so the loop repeats until a pass moves nothing and
    // reports false. If the region still cannot be opened, Create gives up before it has allocated
    // anything.
    if (!m_arena.OpenRegion(static_cast<std::uint32_t>(id))) {
        // Out of regions while released ones wait to be merged: compact at once.
        while (m_arena.NeedsCompaction() && m_arena.Compact()) {
        }
        if (!m_arena.OpenRegion(static_cast<std::uint32_t>(id))) return nullptr;
    }
    // The cartridge reads its records in place, from its own copy: the caller frees
    // the file bytes once the entry is built.
    record->bytes = size != 0 ? SystemHeap::Alloc(16, size, true) : nullptr;
    if (record->bytes == nullptr && size != 0) {
        // The region is closed first, which clears the open bit and splits off the rest; freeing
        // alone would leave the arena refusing further regions.
        m_arena.CloseRegion(static_cast<std::uint32_t>(id));
        m_arena.FreeRegion(static_cast<std::uint32_t>(id));
        return nullptr;
    }
    if (size != 0) std::memcpy(record->bytes, data, size);
    CVeskMotionCartridgeData& cartridge = record->cartridge;
    if (!cartridge.Read(static_cast<const std::uint8_t*>(record->bytes), size, m_unitKey)) {
        // A rejected file builds an empty cartridge, still counted as built.
        LogPrintf(GetLog(), "Motion cartridge file %u refused: %s\n", GetMotionPackFileId(static_cast<std::uint32_t>(id)),
                  cartridge.GetRefusal() != nullptr ? cartridge.GetRefusal() : "not a cartridge");
    } else {
        const std::uint32_t variant = CartridgeFamilyVariant(m_unitKey);
        cartridge.FixTransitions(variant);
        if (m_main.OpenIndex()) {
            // The alternate game state plays a monster's classed nodes on motion 0.
            const bool monster = m_unitKey.kind == CUnitKey::kAllyMonster || m_unitKey.kind == CUnitKey::kEnemyMonster;
            cartridge.AcquireMotions(m_main, variant, monster && IsAlternateUpdateMode());
            m_main.CloseIndex();
        }
    }
    // The region is closed for a refused cartridge too, since otherwise the next OpenRegion would
    // fail.
    m_arena.CloseRegion(static_cast<std::uint32_t>(id));
    record->id = id;
    record->inUse = true;
    GetMotionCartridgeList().Add(&cartridge, id);
    return &cartridge;
}

// The record is found by the address of the cartridge inside it; a pointer that belongs to no
// record changes nothing.
void CVeskMotionRscMgr::Destroy(CVeskMotionCartridgeData* cartridge, std::int32_t id) {
    for (std::uint32_t i = 0; i < m_recordCount; ++i) {
        SVeskCartridgeRecord& record = m_records[i];
        if (&record.cartridge != cartridge) continue;
        GetMotionCartridgeList().Release(id);
        // The motions go back to the pack before Unload, and the bytes are freed after it, because
        // the cartridge reads its records in place from them.
        cartridge->ReleaseMotions(m_main);
        cartridge->Unload();
        if (record.bytes != nullptr) SystemHeap::Free(record.bytes, true);
        record.bytes = nullptr;
        record.id = -1;
        record.inUse = false;
        m_arena.FreeRegion(static_cast<std::uint32_t>(id));
        return;
    }
}

void CVeskMotionRscMgr::PrepareCartridgeForUnit(std::int32_t packIndex, const CUnitKey& key) {
    if (CVeskMotionCartridgeData* cartridge = FindBuilt(packIndex)) cartridge->PrepareForUnit(key);
}

bool CVeskMotionRscMgr::AddCartridgeData(void* data, std::uint32_t size, std::int32_t packIndex) {
    return IsInitialized() && Add(data, size, packIndex, 0xFFFFFFFFu);
}

// Compares the size of the pack's archive file with the arena's free tail as it is now. Nothing is
// compacted here, so holes in the middle do not count.
bool CVeskMotionRscMgr::CanLoadMotionPack(std::int32_t packIndex) const {
    if (packIndex < 0) return false;
    const std::uint32_t size = GetArchiveFileSize(static_cast<std::int32_t>(GetMotionPackFileId(packIndex)));
    std::uint32_t tail = 0;
    if (!m_arena.GetFreeTail(&tail)) return false;
    return size <= tail;
}

bool CVeskMotionRscMgr::LoadSecondaryMotion(std::uint32_t id) {
    if (id >= kSecondarySlots) return false;
    // One pack reference per slot, and a user count beside it: units sharing a body
    // record share its extra motions, and the last one to go releases them.
    if (m_secondary[id] != nullptr) {
        ++m_secondaryUsers[id];
        return true;
    }
    // The index is open just for this one read. If it cannot be opened the slot stays null and its
    // user count is left alone.
    if (m_secondaryPack.OpenIndex()) {
        bool counted = false;
        m_secondary[id] = m_secondaryPack.Acquire(id, &counted);
        // A load the reader refused still counted its reference: give it back.
        if (m_secondary[id] == nullptr && counted) m_secondaryPack.Release(id);
        m_secondaryPack.CloseIndex();
    }
    if (m_secondary[id] != nullptr) m_secondaryUsers[id] = 1;
    // A quit does not wait on loads.
    if (CMain::Instance()->GetQuitFlag() != 0) return true;
    return m_secondary[id] != nullptr;
}

// Each successful load must be matched by one call. With three users the first two calls lower the
// count to 1, and the third clears the slot and gives back the single pack reference.
void CVeskMotionRscMgr::ReleaseSecondaryMotion(std::uint32_t id) {
    if (id >= kSecondarySlots || m_secondary[id] == nullptr) return;
    if (m_secondaryUsers[id] > 1) {
        --m_secondaryUsers[id];
        return;
    }
    m_secondaryUsers[id] = 0;
    m_secondary[id] = nullptr;
    m_secondaryPack.Release(id);
}

void CVeskMotionRscMgr::LoadCommonEvents() {
    const std::uint32_t size = GetArchiveFileSize(static_cast<std::int32_t>(kCommonEventFile));
    // The division drops a partial record at the end of the file.
    std::uint32_t count = size / kEventBytes;
    if (count == 0) return;
    if (count > kCommonEventCapacity) {
        LogPrintf(GetLog(), "Motion Rsc : %u common events, %u kept\n", count, kCommonEventCapacity);
        count = kCommonEventCapacity;
    }
    void* file = ReadArchiveFile(static_cast<std::int32_t>(kCommonEventFile), nullptr, 0, 0, nullptr);
    m_commonEvents = static_cast<std::uint8_t*>(SystemHeap::Alloc(16, std::uint64_t{kEventBytes} * count, true));
    if (file != nullptr && m_commonEvents != nullptr) {
        std::memcpy(m_commonEvents, file, std::uint64_t{kEventBytes} * count);
        // The count is set once the records are copied. If the read or the allocation fails it
        // stays 0, so a buffer without contents is not read as events.
        m_commonCount = count;
        // Both effects every common event names are needed in every scene.
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* record = GetCommonEvent(i);
            for (std::uint32_t at : {175u, 181u}) {
                // The number is stored low byte first: bytes 0x34 and 0x12 give 0x1234. For the
                // field at 175 it sits earlier in the record, at 126 and 127; for the one at 181
                // it follows at 182 and 183.
                const std::uint32_t number = record[at == 175 ? 126 : 182] | (record[at == 175 ? 127 : 183] << 8);
                const std::uint32_t index = ToEffectResourceIndex(record[at], number);
                if (index != kEffectResourceNone) MarkEffectResourceNeeded(index);
            }
        }
    }
    if (file != nullptr) SystemHeap::Free(file, true);
}

// Converts the motion's own rate to frames at 60 a second: 30 frames at rate 30 give 60, less the
// constant, so 58.999285. A null motion, one without references or one with a rate of 0 or less
// has length 0, which also avoids the division by zero.
float GetMotionLengthFrames(const fzgl::CMotionData2* motion) {
    if (motion == nullptr || motion->m_refCount == 0 || motion->m_frameRate <= 0.0f) return 0.0f;
    return static_cast<float>(motion->m_frameCount) / motion->m_frameRate * 60.0f - 1.000715f;
}
