/*
 * Owns the stage's gimmicks and finds them by slot, by type list, by ship group and by id.
 * Initialize sets up one memory block with its own heap, and the gimmicks and the larger tables
 * are allocated from it. AddGimmick creates a gimmick, gives it a slot and its numbers, lets it
 * read its data and then files it in the lists, which only refer to it. After StartAll, Update
 * steps the slots in order, logs changes and solves the ship chains. Scripts mostly go through the
 * functions taking an id, and the free functions at the end work on the single manager instance.
 */
#include "game/stage/GimmickManager.h"

#include "game/battle/BattleObjects.h"
#include "game/stage/GimmickCreators.h"
#include "game/stage/GimmickData.h"
#include "game/stage/GimmickShipLinks.h"
#include "game/stage/StageObjectData.h"
#include "game/stage/StageObjectManager.h"
#include "source/system/LogFile.h"

#include <cassert>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// The one instance, set by Create and cleared by Destroy. The free functions and the switch below
// test it for null, so calls outside that span do nothing or return false.
CGimmickManager* g_gimmicks = nullptr;

// Placement and object type bytes the manager files by.
constexpr std::uint32_t kPlacementId = 48, kPlacementShipGroup = 50, kPlacementShipIndex = 51, kPlacementList = 54;
constexpr std::uint32_t kDefinitionType = 54;

// A battle object's gimmick is a slot of the gimmick array: on asks for state 1, off
// for state 0.
class CObjectGimmickSwitch final : public IBattleObjectGimmicks {
public:
    void SetGimmickSwitch(std::int32_t gimmick, bool on) override {
        CGimmickBasic* g = g_gimmicks != nullptr ? g_gimmicks->GetGimmick(static_cast<std::uint32_t>(gimmick)) : nullptr;
        if (g != nullptr) (void)g->RequestState(on ? 1 : 0);
    }
};
CObjectGimmickSwitch g_objectSwitch;

// These three tests decide where File puts a gimmick, and they overlap on purpose: 25, 26 and 35
// are both ships and stand points, 27 is a ship only, and 43 a stand point only.
bool IsGateType(std::int32_t t) { return (t >= 0 && t <= 4) || t == 55 || t == 56 || t == 60; }
bool IsShipType(std::int32_t t) { return t == 25 || t == 26 || t == 27 || t == 35; }
bool IsStandPointType(std::int32_t t) { return t == 25 || t == 26 || t == 35 || t == 43; }

template <class T>
T* Allocate(CGimmickManager& manager) {
    // Hands out zeroed memory without running a constructor, so it suits plain tables whose zero
    // bytes are a valid start or which are filled right after.
    return static_cast<T*>(manager.AllocFromHeap(sizeof(T)));
}

CGimmickBasic* EventGimmick(std::uint32_t i) { return g_gimmicks != nullptr ? g_gimmicks->GetBreakableB(i) : nullptr; }

// Visits the occupied slots in slot order, and none when there is no manager.
template <class F>
void ForEachGimmick(F&& f) {
    if (g_gimmicks == nullptr) return;
    for (std::uint32_t s = 0; s < CGimmickManager::kGimmicks; ++s)
        if (CGimmickBasic* g = g_gimmicks->GetGimmick(s)) f(*g);
}

} // namespace

// Resets the references and the unit slots but deletes no gimmick. Unit slots need kNoUnit written
// into them, because AttachUnitById looks for that value to find a free one.
void CGimmickManager::SIdTable::Empty() {
    count = 0;
    for (CGimmickBasic*& g : gimmicks) g = nullptr;
    for (auto& slots : units)
        for (std::uint32_t& u : slots) u = kNoUnit;
}

// A second call keeps the existing manager and its gimmicks. The battle objects' switch is
// connected only when a manager exists; a failed allocation returns false.
bool CGimmickManager::Create() {
    if (g_gimmicks == nullptr) g_gimmicks = new (std::align_val_t{16}, std::nothrow) CGimmickManager;
    if (g_gimmicks != nullptr) SetBattleObjectGimmicks(&g_objectSwitch);
    return g_gimmicks != nullptr;
}

CGimmickManager* CGimmickManager::Instance() { return g_gimmicks; }

void CGimmickManager::Destroy() {
    if (g_gimmicks == nullptr) return;
    // The switch is disconnected before the manager goes away. As the object came from an aligned
    // new, the destructor is called by hand and the memory released with the same alignment.
    SetBattleObjectGimmicks(nullptr);
    g_gimmicks->~CGimmickManager();
    ::operator delete(g_gimmicks, std::align_val_t{16});
    g_gimmicks = nullptr;
}

CGimmickManager::~CGimmickManager() { Clear(); }

// Can be called again for a new stage, since it first releases what is held. If the block or any
// table can't be had, all is undone and false is returned, so a partly built manager is never left
// behind.
bool CGimmickManager::Initialize() {
    Clear();
    m_block = ::operator new(kHeapBytes, std::align_val_t{16}, std::nothrow);
    if (m_block == nullptr) return false;
    m_heap.Initialize(m_block, kHeapBytes, 4, 4, 16);
    m_shipGroups = static_cast<SGimmickShipGroup*>(AllocFromHeap(sizeof(SGimmickShipGroup) * kShipGroups));
    m_ids = Allocate<SIdTable>(*this);
    m_gates = static_cast<CGimmickBasic**>(AllocFromHeap(sizeof(CGimmickBasic*) * kGates));
    m_movingShips = Allocate<SMovingShips>(*this);
    if (m_shipGroups == nullptr || m_ids == nullptr || m_gates == nullptr || m_movingShips == nullptr) {
        Clear();
        return false;
    }
    // Kind -1 keeps ships out of the groups until SetupShipGroups supplies the real kinds.
    for (std::uint32_t g = 0; g < kShipGroups; ++g) (void)InitShipGroup(g, -1);
    m_ids->Empty();
    return true;
}

// Forgets pointers and counts without freeing anything, so it must run only after Clear has
// released what they refer to.
void CGimmickManager::ResetMembers() {
    m_shipGroups = nullptr;
    m_ids = nullptr;
    m_gates = nullptr;
    m_movingShips = nullptr;
    m_block = nullptr;
    for (CGimmickBasic*& g : m_gimmicks) g = nullptr;
    for (CGimmickBasic*& g : m_ladders) g = nullptr;
    for (CGimmickBasic*& g : m_standPoints) g = nullptr;
    for (CGimmickBasic*& g : m_breakablesA) g = nullptr;
    for (CGimmickBasic*& g : m_breakablesB) g = nullptr;
    for (CGimmickBasic*& g : m_levers) g = nullptr;
    for (CGimmickBasic*& g : m_motions) g = nullptr;
    m_liveCount = m_ladderCount = m_standPointCount = 0;
    m_solvedChains = m_loggedChains = 0;
    m_breakableACount = m_breakableBCount = m_leverCount = m_motionCount = 0;
    m_counts = SCreationCounts{};
}

// Safe to repeat on an empty manager: null pointers are skipped and the heap is ended only if
// there is a block. Gimmicks live inside the block, so their destructors have to run while the
// heap still stands.
void CGimmickManager::Clear() {
    // The arrays first, then the gimmicks, then the block: the lists only refer.
    FreeToHeap(m_movingShips);
    FreeToHeap(m_gates);
    if (m_ids != nullptr) m_ids->Empty();
    FreeToHeap(m_ids);
    FreeToHeap(m_shipGroups);
    for (CGimmickBasic* g : m_gimmicks)
        if (g != nullptr) DestroyGimmick(g);
    if (m_block != nullptr) {
        // The heap is shut down before its memory is returned, as it works inside that block.
        m_heap.Terminate();
        ::operator delete(m_block, std::align_val_t{16});
    }
    ResetMembers();
}

// Starts the gimmicks in slot order, then takes their states as the log's baseline, so that what
// Start itself sets isn't logged as a change. Empty slots hold -1.
void CGimmickManager::StartAll() {
    for (CGimmickBasic* g : m_gimmicks)
        if (g != nullptr) g->Start();
    for (std::uint32_t i = 0; i < kGimmicks; ++i) {
        m_seenStates[i] = m_gimmicks[i] != nullptr ? m_gimmicks[i]->state : -1;
        m_seenLevels[i] = m_gimmicks[i] != nullptr ? m_gimmicks[i]->towerLevel : -1;
    }
}

namespace {
// Set on the stepping thread while the manager steps its gimmicks.
thread_local bool t_stepping = false;
} // namespace

// True only on the thread that is inside Update, because the flag is per thread; other threads
// read false even during a step.
bool CGimmickManager::IsStepping() { return t_stepping; }

// Steps the gimmicks in slot order, so a gimmick in a later slot sees the results of earlier ones
// in the same step. The log compares states after each gimmick's own update: a request made
// between steps shows up here, and two changes within that time appear as one.
void CGimmickManager::Update(float dt) {
    t_stepping = true;
    for (std::uint32_t i = 0; i < kGimmicks; ++i) {
        CGimmickBasic* g = m_gimmicks[i];
        if (g == nullptr) continue;
        g->Update(dt);
        // Each state a gimmick reaches by a step or a script's request, once: the log
        // tells what the stage's pieces did.
        if (g->state != m_seenStates[i]) {
            LogPrintf(GetLog(), "Stage Gimmicks : gimmick %u (type %d, id %d) state %d -> %d\n", i, g->type, g->id,
                      m_seenStates[i], g->state);
            m_seenStates[i] = g->state;
        }
        // A tower's level is tracked apart from its state, as either can change without the other.
        if (g->IsTower() && g->towerLevel != m_seenLevels[i]) {
            LogPrintf(GetLog(), "Stage Gimmicks : tower %u (type %d, id %d) level request %d -> %d\n", i, g->type, g->id,
                      m_seenLevels[i], g->towerLevel);
            m_seenLevels[i] = g->towerLevel;
        }
    }
    // Then the chains hanging between the ships of each chained group.
    m_solvedChains = 0;
    // Chains are solved only after every ship has moved this step; solved earlier, they would hang
    // between old positions. Without ship groups the sum stays 0.
    for (std::uint32_t g = 0; m_shipGroups != nullptr && g < kShipGroups; ++g) m_solvedChains += SolveShipChains(m_shipGroups[g]);
    if (m_solvedChains != m_loggedChains) {
        LogPrintf(GetLog(), "Stage Gimmicks : %u ship chains hang between linked ships (%u before)\n", m_solvedChains,
                  m_loggedChains);
        m_loggedChains = m_solvedChains;
    }
    t_stepping = false;
}

// Empties a group and gives it a kind. The ships themselves aren't destroyed, only forgotten here;
// a group number out of range gives false.
bool CGimmickManager::InitShipGroup(std::uint32_t g, std::int32_t kind) {
    if (m_shipGroups == nullptr || g >= kShipGroups) return false;
    SGimmickShipGroup& group = m_shipGroups[g];
    group.kind = kind;
    group.count = 0;
    for (CGimmickBasic*& ship : group.ships) ship = nullptr;
    group.state = 0;
    group.number = g;
    return true;
}

// Has to come before the gimmicks are added: it empties the groups, and File accepts ships only
// into groups already of kind 0. The bytes are read as signed, so 0xFF means -1; a non-null array
// must hold kShipGroups entries.
void CGimmickManager::SetupShipGroups(const std::uint8_t* kinds) {
    for (std::uint32_t g = 0; g < kShipGroups; ++g)
        (void)InitShipGroup(g, kinds != nullptr ? static_cast<std::int8_t>(kinds[g]) : -1);
}

// Meant for after the ships are filed, since it judges by their count: a chained group with no
// ships gets state -1, one with ships state 1. Groups of other kinds keep their state.
void CGimmickManager::ActivateShipGroups() {
    for (std::uint32_t g = 0; m_shipGroups != nullptr && g < kShipGroups; ++g) {
        SGimmickShipGroup& group = m_shipGroups[g];
        if (group.kind == 0) group.state = group.count == 0 ? -1 : 1;
    }
}

// The memory is zeroed and aligned to 16. Size 0 or a heap not yet set up gives null, which
// callers have to check.
void* CGimmickManager::AllocFromHeap(std::uint64_t size) {
    if (!m_heap.IsInitialized() || size == 0) return nullptr;
    const fzgl::S_ALLOC_INFO info{kAllocTag, 0, 0};
    return m_heap.AllocAlignedZeroed(size, 16, info);
}

// Does nothing for null or when the heap is not set up, so Clear can call it on tables that were
// never allocated.
void CGimmickManager::FreeToHeap(void* memory) {
    if (memory != nullptr && m_heap.IsInitialized()) m_heap.Free(memory);
}

// Only allocates and constructs; the gimmick has no slot, type or id yet, and AddGimmick supplies
// them. The class reports its own size, so the heap block fits it.
CGimmickBasic* CGimmickManager::CreateGimmick(std::uint32_t type) {
    if (m_liveCount >= kGimmicks || type >= kGimmickTypes) return nullptr;
    const SGimmickCreator creator = GetGimmickCreator(type);
    if (creator.size == nullptr || creator.create == nullptr) return nullptr;
    const std::uint32_t size = creator.size();
    if (size == 0) return nullptr;
    void* memory = AllocFromHeap(size);
    return memory != nullptr ? creator.create(memory) : nullptr;
}

// The type comes from the definition and the rest from the placement. A group without a placement
// gives -1 for id, list and ship link, so its gimmick runs but can't be found by id or by indexed
// list. The fields are signed, so stored -1 values carry the same meaning.
CGimmickBasic* CGimmickManager::AddGimmickFromData(SStageObjectGroup* group) {
    if (group == nullptr || group->definition == nullptr) return nullptr;
    const std::uint8_t* placement = group->placement;
    const auto i8 = [placement](std::uint32_t at) {
        return placement != nullptr ? static_cast<std::int32_t>(static_cast<std::int8_t>(placement[at])) : -1;
    };
    const auto i16 = [placement](std::uint32_t at) {
        return placement != nullptr ? static_cast<std::int32_t>(StageObjectI16(placement + at)) : -1;
    };
    return AddGimmick(StageObjectI16(group->definition + kDefinitionType), i16(kPlacementId), i16(kPlacementList), group,
                      i8(kPlacementShipGroup), i8(kPlacementShipIndex));
}

CGimmickBasic* CGimmickManager::AddGimmick(std::int32_t type, std::int32_t id, std::int32_t listIndex,
                                           SStageObjectGroup* group, std::int32_t linkGroup, std::int32_t linkIndex) {
    if (type < 0 || type >= static_cast<std::int32_t>(kGimmickTypes)) return nullptr;
    // Counts each placement with a valid type number, even if it is refused further down, so
    // placements can exceed the sum of created and withoutCreator.
    ++m_counts.placements;
    const SGimmickCreator creator = GetGimmickCreator(static_cast<std::uint32_t>(type));
    // A type that has a class name but no creator is counted separately. A type with neither falls
    // through to CreateGimmick, which returns null for it.
    if (GetGimmickClassName(static_cast<std::uint32_t>(type)) != nullptr && creator.create == nullptr) {
        ++m_counts.withoutCreator;
        return nullptr;
    }
    // The 513th is refused before anything is allocated.
    if (m_liveCount >= kGimmicks) return nullptr;
    CGimmickBasic* g = CreateGimmick(static_cast<std::uint32_t>(type));
    if (g == nullptr) return nullptr;
    // The search has no bound of its own: it ends because m_liveCount below kGimmicks means a slot
    // is free. The count therefore has to match the occupied slots exactly.
    std::uint32_t slot = 0;
    while (m_gimmicks[slot] != nullptr) ++slot;
    m_gimmicks[slot] = g;
    // -1 marks the slot as not yet seen by the log, replacing what an earlier gimmick in it may
    // have left.
    m_seenStates[slot] = m_seenLevels[slot] = -1;
    ++m_liveCount;
    // These fields must be set before InitFromData, which may branch on them: the fire, for one,
    // tests its type there.
    g->type = type;
    g->slotIndex = static_cast<std::int32_t>(slot);
    g->id = id;
    g->linkGroup = linkGroup;
    g->linkIndex = linkIndex;
    g->listIndex = listIndex;
    g->InitFromData(group);
    File(g);
    ++m_counts.created;
    return g;
}

// Enters the gimmick in the lists its type belongs to, and one gimmick may land in several.
// Entries are plain references; the slot array is what Clear walks to destroy gimmicks.
void CGimmickManager::File(CGimmickBasic* g) {
    const std::int32_t t = g->type, list = g->listIndex;
    const auto put = [list](CGimmickBasic** entries, std::uint32_t size, std::uint32_t* count, CGimmickBasic* who) {
        // An index outside the list leaves the gimmick out of it, though it still lives in its
        // slot and can be found by id.
        if (list < 0 || static_cast<std::uint32_t>(list) >= size) return;
        entries[list] = who;
        if (count != nullptr) ++*count;
    };
    if (IsGateType(t) && m_gates != nullptr) put(m_gates, kGates, nullptr, g);
    if (t == 10 || t == 40) put(m_breakablesA, kBreakables, &m_breakableACount, g);
    if (t == 45 || t == 62) put(m_breakablesB, kBreakables, &m_breakableBCount, g);
    if (t == 29) put(m_levers, kLevers, &m_leverCount, g);
    if (t == 61) put(m_motions, kMotions, &m_motionCount, g);
    if (t == 26 && m_movingShips != nullptr) put(m_movingShips->ships, kMovingShips, &m_movingShips->count, g);
    // Ladders and stand points are kept in order of creation and ignore the list index. Once such
    // a list is full, further ones are left out.
    if ((t == 11 || t == 12) && m_ladderCount < kLadders) m_ladders[m_ladderCount++] = g;
    if (IsStandPointType(t) && m_standPointCount < kStandPoints) m_standPoints[m_standPointCount++] = g;
    // Only a chained group (kind 0) keeps ships by their index.
    if (IsShipType(t) && m_shipGroups != nullptr && g->linkGroup >= 0 &&
        static_cast<std::uint32_t>(g->linkGroup) < kShipGroups && g->linkIndex >= 0 &&
        static_cast<std::uint32_t>(g->linkIndex) < SGimmickShipGroup::kShips) {
        SGimmickShipGroup& group = m_shipGroups[g->linkGroup];
        if (group.kind == 0) {
            // Counts places filled, not ships filed: a second ship with the same index replaces
            // the first and leaves the count alone.
            if (group.ships[g->linkIndex] == nullptr) ++group.count;
            group.ships[g->linkIndex] = g;
        }
    }
    // Ids may repeat, and each gimmick gets its own entry in order of creation. That order decides
    // which one the lookups by id find first.
    if (g->id >= 0 && static_cast<std::uint32_t>(g->id) < kIds && m_ids != nullptr && m_ids->count < kIds)
        m_ids->gimmicks[m_ids->count++] = g;
}

void CGimmickManager::DestroyGimmick(CGimmickBasic* gimmick) {
    if (gimmick == nullptr) return;
    // The slot is freed only if it really holds this gimmick, so one that never got a slot doesn't
    // lower the live count.
    if (gimmick->slotIndex >= 0 && static_cast<std::uint32_t>(gimmick->slotIndex) < kGimmicks &&
        m_gimmicks[gimmick->slotIndex] == gimmick) {
        m_gimmicks[gimmick->slotIndex] = nullptr;
        --m_liveCount;
    }
    (void)gimmick->Clear();
    // The memory came from the manager's heap, so the destructor is called directly and the block
    // is then given back to that heap.
    gimmick->~CGimmickBasic();
    FreeToHeap(gimmick);
}

CGimmickBasic* CGimmickManager::GetMovingShip(std::uint32_t i) const {
    return m_movingShips != nullptr && i < m_movingShips->count && i < kMovingShips ? m_movingShips->ships[i] : nullptr;
}

const SGimmickShipGroup* CGimmickManager::GetShipGroup(std::uint32_t g) const {
    return m_shipGroups != nullptr && g < kShipGroups ? &m_shipGroups[g] : nullptr;
}

// Finds the first entry with this id, or -1. The index serves both the gimmicks and units arrays,
// so units attached to a shared id are all kept on its first entry.
std::int32_t CGimmickManager::IdEntry(std::int32_t id) const {
    if (m_ids == nullptr || id < 0 || static_cast<std::uint32_t>(id) >= kIds) return -1;
    for (std::uint32_t k = 0; k < m_ids->count; ++k)
        if (m_ids->gimmicks[k] != nullptr && m_ids->gimmicks[k]->id == id) return static_cast<std::int32_t>(k);
    return -1;
}

CGimmickBasic* CGimmickManager::FindById(std::int32_t id) const {
    const std::int32_t k = IdEntry(id);
    return k >= 0 ? m_ids->gimmicks[k] : nullptr;
}

// Calls f for every gimmick filed under the id, in filing order, where FindById stops at the
// first. Negative ids mean none and match nothing.
template <class F>
void CGimmickManager::ForEachWithId(std::int32_t id, F&& f) const {
    if (m_ids == nullptr || id < 0) return;
    for (std::uint32_t k = 0; k < m_ids->count; ++k)
        if (CGimmickBasic* g = m_ids->gimmicks[k]; g != nullptr && g->id == id) f(*g);
}

bool CGimmickManager::RequestStateById(std::int32_t id, std::int32_t state) {
    bool any = false;
    // The request stands left of the ||, so each gimmick receives it even after one has accepted;
    // the other way round, the rest would be skipped.
    ForEachWithId(id, [&](CGimmickBasic& g) { any = g.RequestState(state) || any; });
    return any;
}

// Only the first gimmick with the id answers, although a request by id goes to all of them.
bool CGimmickManager::IsInStateById(std::int32_t id, std::int32_t request) const {
    const CGimmickBasic* g = FindById(id);
    return g != nullptr && g->IsInState(request);
}

bool CGimmickManager::SetRecordValueById(std::int32_t id, std::int32_t value) {
    bool any = false;
    ForEachWithId(id, [&](CGimmickBasic& g) {
        if (g.group != nullptr) g.group->scriptValue = value;
        // Counts as found even when the gimmick has no group to hold the value.
        any = true;
    });
    return any;
}

bool CGimmickManager::SetDurabilityById(std::int32_t id, float value) {
    bool any = false;
    ForEachWithId(id, [&](CGimmickBasic& g) {
        // All three are set together, so the gimmick stands at full strength with no recent loss
        // showing.
        g.hp = g.previousHp = g.maxHp = value;
        any = true;
    });
    return any;
}

// With a shared id the last one filed gives the centre, unlike the lookups that take the first. If
// there is none, or it has no group, out is still written, with the origin, and false is returned.
bool CGimmickManager::GetCenterById(std::int32_t id, Vector4* out) const {
    const CGimmickBasic* last = nullptr;
    ForEachWithId(id, [&](const CGimmickBasic& g) { last = &g; });
    const bool found = last != nullptr && last->group != nullptr;
    if (out != nullptr) *out = found ? last->group->centre : Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    return found;
}

bool CGimmickManager::SetVectorById(std::int32_t id, const Vector4& vector) {
    CGimmickBasic* g = FindById(id);
    if (g == nullptr) return false;
    g->hitVector = vector;
    return true;
}

// Takes the first free unit slot. When all are taken or the id is unknown the unit is dropped
// without notice, and a unit already attached is not looked for, so attaching it twice uses two
// slots.
void CGimmickManager::AttachUnitById(std::int32_t id, std::uint32_t unit) {
    const std::int32_t k = IdEntry(id);
    if (k < 0) return;
    for (std::uint32_t& slot : m_ids->units[k])
        if (slot == kNoUnit) {
            slot = unit;
            return;
        }
}

// Reads the slots AttachUnitById fills. An unknown id, a slot number out of range and a free slot
// all give kNoUnit.
std::uint32_t CGimmickManager::GetAttachedUnit(std::int32_t id, std::uint32_t k) const {
    const std::int32_t e = IdEntry(id);
    return e >= 0 && k < kUnitSlots ? m_ids->units[e][k] : kNoUnit;
}

void CGimmickManager::DetachUnitsById(std::int32_t id) {
    const std::int32_t k = IdEntry(id);
    if (k >= 0)
        for (std::uint32_t& slot : m_ids->units[k]) slot = kNoUnit;
}

// Frees the unit slots of all ids at once; the gimmicks stay filed.
void CGimmickManager::DetachAllUnits() {
    if (m_ids == nullptr) return;
    for (auto& slots : m_ids->units)
        for (std::uint32_t& u : slots) u = kNoUnit;
}

const CGimmickData* CGimmickManager::Data() const {
    const CStageObjectManager* objects = CStageObjectManager::Get();
    return objects != nullptr ? &objects->GetGimmickData() : nullptr;
}

void CGimmickManager::ReadIdMap(const CGimmickData* data, std::uint32_t index, std::int32_t* id, std::int32_t* value) {
    // The low half of the word is the id and the high half the value, both signed: 0x0001000C
    // gives id 12 and value 1. Without data all bits are set, so both come out as -1, and the
    // lookups by id then find nothing.
    const std::uint32_t word = data != nullptr ? *data->GetValue(index) : 0xFFFFFFFFu;
    if (id != nullptr) *id = static_cast<std::int16_t>(word & 0xFFFFu);
    if (value != nullptr) *value = static_cast<std::int16_t>(word >> 16);
}

bool CGimmickManager::SetDurabilityByDataIndex(std::uint32_t index, float value) {
    std::int32_t id = -1;
    ReadIdMap(Data(), index, &id, nullptr);
    return SetDurabilityById(id, value);
}

bool CGimmickManager::GetCenterByDataIndex(std::uint32_t index, Vector4* out) const {
    std::int32_t id = -1;
    ReadIdMap(Data(), index, &id, nullptr);
    return GetCenterById(id, out);
}

bool CGimmickManager::SetVectorByDataIndex(std::uint32_t index, const Vector4& vector) {
    std::int32_t id = -1;
    ReadIdMap(Data(), index, &id, nullptr);
    return SetVectorById(id, vector);
}

// Lowers hp to no less than 0 and keeps the value before the blow: 50 damage on 30 hp leaves hp 0
// and previousHp 30. No state changes here.
void CGimmickManager::DamageGimmick(std::uint32_t slot, std::uint32_t amount) {
    CGimmickBasic* g = GetGimmick(slot);
    if (g == nullptr) return;
    g->previousHp = g->hp;
    const float left = g->hp - static_cast<float>(amount);
    g->hp = left > 0.0f ? left : 0.0f;
}

bool ActivateEventGimmick(std::uint32_t i) {
    CGimmickBasic* g = EventGimmick(i);
    return g != nullptr && g->RequestState(1);
}

// The Part leaves the deactivation's state open: the breakable's standing state 0.
bool DeactivateEventGimmick(std::uint32_t i) {
    CGimmickBasic* g = EventGimmick(i);
    return g != nullptr && g->RequestState(0);
}

// Reads the state directly and counts both 1 and 3 as active, so it isn't the same question as
// IsInState.
bool IsThreePartGimmickActive(std::uint32_t i) {
    const CGimmickBasic* g = EventGimmick(i);
    return g != nullptr && (g->state == 1 || g->state == 3);
}

void SetGimmickPartState(std::uint32_t i, std::int32_t part, const std::uint8_t* dropSource) {
    if (CGimmickBasic* g = EventGimmick(i)) g->SetPartState(part, dropSource, 3);
}

// Only stores the request in each tower; nothing moves during this call.
void RequestAllTowerLevels(std::int32_t request) {
    ForEachGimmick([request](CGimmickBasic& g) {
        if (g.IsTower()) g.towerRequest = request;
    });
}

// False when the stage has no towers, so a script waiting on them isn't told they have arrived.
// After the first tower at another level the rest are passed over.
bool AreAllTowersAtLevel(std::int32_t request) {
    bool any = false, all = true;
    ForEachGimmick([&](const CGimmickBasic& g) {
        if (!g.IsTower() || !all) return;
        all = g.towerLevel == request;
        any = true;
    });
    return any && all;
}

void SetAllTowerMoveDuration(float seconds) {
    ForEachGimmick([seconds](CGimmickBasic& g) {
        if (g.IsTower()) g.towerMoveDuration = seconds;
    });
}

void SetAppearGimmicksState(std::int32_t gimmickId, std::int32_t state) {
    ForEachGimmick([gimmickId, state](CGimmickBasic& g) {
        // Only type 13 is reached, not 54, 64 or 65, which share its class. The number goes to
        // SetState and so is an internal state, not a script request.
        if (g.type == 13 && g.id == gimmickId) (void)g.SetState(state);
    });
}
