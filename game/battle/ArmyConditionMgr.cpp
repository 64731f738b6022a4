/*
 * Keeps the conditions on battle units as nodes from fixed pools, linked newest first in one list
 * per unit slot. AddCondition checks a request, applies an immediate effect at once, and otherwise
 * settles priorities against what the unit already holds before it links a node. A node that loses
 * on priority can wait dormant in the list, and ReleaseNode wakes the best one of the type when an
 * active node goes. UpdateUnit walks one unit's list, ends expired nodes and runs the effects of
 * the others. The lock is recursive because these methods call one another while holding it.
 */
#include "game/battle/ArmyConditionMgr.h"

#include "game/action/RealTimeUpdate.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleServices.h"
#include "game/battle/PlayerManager.h"
#include "game/data/ConditionFixData.h"
#include "game/data/PersonalData.h"
#include "game/main/Main.h"
#include "source/system/SystemHeap.h"

#include <new>

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Gives null for a missing table as well as for an id outside 0..kLastConditionId, so callers need
// a single test.
const CConditionData* ConditionRecord(std::int32_t id) {
    const CAllConditionData* table = CAllConditionData::GetInstance();
    return table != nullptr && id >= 0 && id <= CArmyConditionMgr::kLastConditionId ? table->GetById(id) : nullptr;
}

const CConditionTypeData* ConditionTypeRecord(const CConditionData* record) {
    const CAllConditionTypeData* types = CAllConditionTypeData::GetInstance();
    return record != nullptr && types != nullptr ? types->GetById(record->typeId) : nullptr;
}

// Returns -1 for no unit or a slot beyond the lists; callers test the sign before they index
// m_heads.
std::int32_t UnitSlotOf(const CArmy* unit) {
    return unit != nullptr && unit->GetSlot() < CArmyConditionMgr::kArmyCount ? static_cast<std::int32_t>(unit->GetSlot())
                                                                              : -1;
}

// Bit 1 of byte28 exempts a condition from the expiry check in UpdateUnit; it then lasts until
// something removes it.
bool MayExpireByTime(const CConditionData* record) { return (record->byte28 & (1u << 1)) == 0; }

} // namespace

CArmyConditionMgr::CArmyConditionMgr() {
    // The pools are consecutive runs of one node block held by the manager itself, so
    // no start-up can leave a pool missing.
    std::uint32_t offset = 0;
    for (std::uint32_t pool = 0; pool < kPoolCount; ++pool) {
        // Pool 1 starts at node kPoolSizes[0], pool 2 after the sizes of both, and so on, so the
        // sizes together must fit within m_nodes.
        m_pools[pool] = &m_nodes[offset];
        offset += static_cast<std::uint32_t>(kPoolSizes[pool]);
    }
}

CArmyConditionMgr::~CArmyConditionMgr() {
    // The clock is a member, so it has to leave the update list before its storage goes.
    if (m_clock.registered) StopRealTimeUpdateRaw(&m_clock);
    // Another manager may have been installed meanwhile, and its pointer must survive.
    if (s_instance == this) s_instance = nullptr;
}

void CArmyConditionMgr::Create() {
    // An installed manager also blocks creation, so s_owned stays null and Destroy will leave that
    // manager alone.
    if (s_instance != nullptr) return;
    void* block = SystemHeapAllocAligned(16, sizeof(CArmyConditionMgr));
    if (block == nullptr) return;
    s_owned = new (block) CArmyConditionMgr;
    s_instance = s_owned;
}

void CArmyConditionMgr::Destroy() {
    // Only the manager Create made: an installed one belongs to its installer.
    CArmyConditionMgr* manager = s_owned;
    if (manager == nullptr) return;
    manager->Term();
    manager->~CArmyConditionMgr();
    SystemHeapFree(manager);
    s_owned = nullptr;
}

void CArmyConditionMgr::Init() {
    Guard guard(m_lock);
    // A second start releases what the first left in use, visuals included.
    ClearAll();
    // The kind is set before the clock is started, since the start is handed the clock as it
    // stands.
    m_clock.kind = kClockKind;
    (void)RestartRealTimeUpdate(&m_clock);
    // Phase 0 opens the lists to every thread but the AI thread, as GuardAllows reads it.
    m_algoPhase.store(0, std::memory_order_release);
}

void CArmyConditionMgr::Term() {
    Guard guard(m_lock);
    if (m_clock.registered) StopRealTimeUpdateRaw(&m_clock);
    ClearAll();
}

// A refused change is dropped, not queued: AddCondition and the filtered removals simply return
// false. UpdateUnit, RemoveAllOfUnit, OnSourceDefeated and ClearAll do not ask.
bool CArmyConditionMgr::GuardAllows() const {
    // Inside the AI phase only the AI thread may change the lists; outside it every
    // thread but the AI thread may (the frame-step and main threads, and the action
    // jobs, which the lock serialises).
    if (m_algoPhase.load(std::memory_order_acquire) != 0) return IsAlgoUpdateThread();
    return !IsAlgoUpdateThread();
}

CArmy* CArmyConditionMgr::SlotArmy(std::int32_t slot) const {
    CBattle* battle = CBattle::GetInstance();
    return battle != nullptr && slot >= 0 ? battle->GetArmyOrNull(static_cast<std::uint32_t>(slot)) : nullptr;
}

// The first matching test wins, so the order matters for a unit that fits several; a unit that
// fits none, or no unit, uses pool 3.
std::uint32_t CArmyConditionMgr::GetPoolIndex(const CArmy* unit) const {
    if (unit == nullptr) return 3;
    if (unit->IsPartyMember()) return 0;
    if (unit->IsFamily()) return 1;
    if (unit->IsAllyMonster()) return 2;
    return 3;
}

std::int32_t CArmyConditionMgr::CountFreeNodes(std::uint32_t pool) const {
    Guard guard(m_lock);
    if (pool >= kPoolCount || m_pools[pool] == nullptr) return 0;
    std::int32_t free = 0;
    for (std::int32_t i = 0; i < kPoolSizes[pool]; ++i) free += m_pools[pool][i].IsFree() ? 1 : 0;
    return free;
}

// Nothing is reserved here: the node stays free until it is filled, so the caller must hold the
// lock from this call until FillNode is done.
CConditionNode* CArmyConditionMgr::AllocateNode(std::uint32_t pool) {
    if (pool >= kPoolCount || m_pools[pool] == nullptr) return nullptr;
    for (std::int32_t i = 0; i < kPoolSizes[pool]; ++i) {
        if (m_pools[pool][i].IsFree()) return &m_pools[pool][i];
    }
    return nullptr;
}

// Takes the node out of its unit's list but keeps its owner, which ReleaseNode still needs to look
// for a successor. It must run before Reset, while the links and the owner are still valid.
void CArmyConditionMgr::Unlink(CConditionNode* node) {
    const std::int32_t owner = node->owner;
    if (node->prev != nullptr) node->prev->next = node->next;
    if (node->next != nullptr) node->next->prev = node->prev;
    // Only the first node is also held by m_heads, so removing it has to move the head on.
    if (owner >= 0 && static_cast<std::uint32_t>(owner) < kArmyCount && m_heads[owner] == node) m_heads[owner] = node->next;
    node->next = node->prev = nullptr;
}

void CArmyConditionMgr::StopNodeVisuals(CConditionNode* node, std::uint32_t pos) {
    IBattleServices& services = GetBattleServices();
    // An effect id above kLastVisualEffectId is not stopped through the services; its handle is
    // merely forgotten below.
    if (node->effectHandles[pos] != CConditionNode::kNoHandle &&
        node->effectIds[pos] <= CConditionNode::kLastVisualEffectId)
        services.StopEffect(node->effectHandles[pos]);
    if (node->seHandles[pos] != CConditionNode::kNoHandle) services.StopSE(node->seHandles[pos]);
    node->effectHandles[pos] = CConditionNode::kNoHandle;
    node->effectIds[pos] = -1;
    node->seHandles[pos] = CConditionNode::kNoHandle;
}

// Expects a node that is already unlinked. When an active node goes, the dormant node of the same
// type with the highest priority takes its place; a dormant node that goes wakes nothing.
void CArmyConditionMgr::ReleaseNode(CConditionNode* node) {
    const CConditionData* record = node->GetRecord();
    if (!node->IsDormant() && record != nullptr) {
        const CArmy* owner = SlotArmy(node->owner);
        // The takeover is given the outgoing node, so it has to come before the visuals are
        // stopped and the node is wiped.
        if (CConditionNode* dormant = FindDormantOfType(owner, record->typeId)) dormant->TakeOverFrom(node, owner);
    }
    for (std::uint32_t pos = 0; pos < 2; ++pos) StopNodeVisuals(node, pos);
    node->Reset();
}

void CArmyConditionMgr::RemoveNode(CConditionNode* node) {
    if (node == nullptr) return;
    Guard guard(m_lock);
    Unlink(node);
    ReleaseNode(node);
}

// Pays out at most what the pool holds: asked for 80 with 50 left, it shows 50 and leaves 0. The
// pool shrinks even when the owner is no longer there to show the change.
void CArmyConditionMgr::ReleaseFromPool(CConditionNode* node, std::int32_t amount) {
    if (amount == 0) return;
    if (amount > node->poolAmount) amount = node->poolAmount;
    node->poolAmount = static_cast<std::int16_t>(node->poolAmount - amount);
    CArmy* owner = SlotArmy(node->owner);
    if (amount > 0 && owner != nullptr) (void)owner->ShowHpChange(amount, true, true, true);
}

// Writes everything but the list links, which AddCondition sets afterwards. The unit must have a
// valid slot, which the caller has checked.
void CArmyConditionMgr::FillNode(CConditionNode* node, const CArmy* unit, const ConditionRequest& request) {
    node->owner = static_cast<std::int16_t>(unit->GetSlot());
    node->startTime = GetClock();
    node->source = static_cast<std::int16_t>(UnitSlotOf(request.source));
    node->conditionId = static_cast<std::int16_t>(request.conditionId);
    node->callerByte = request.callerByte;
    node->factor = request.factor;
    node->value = request.baseAmount;
    node->flags = request.kindFlag != 0 ? CConditionNode::kKindFlag : 0;
    if (request.startDormant != 0) {
        node->MakeDormant();
        // A waiting node owns no effect or sound, so both positions are emptied; it can be given
        // visuals after it wakes.
        for (std::uint32_t pos = 0; pos < 2; ++pos) {
            node->effectHandles[pos] = node->seHandles[pos] = CConditionNode::kNoHandle;
            node->effectIds[pos] = -1;
        }
    } else {
        node->TakeOverFrom(request.takeOver, unit);
    }
    if (request.mode == 1) {
        node->tag = static_cast<std::uint16_t>(request.tag);
        const std::int32_t pool = request.poolAmount;
        // The clamp to 0..kPoolLimit comes before the narrowing to 16 bits.
        node->poolAmount = static_cast<std::int16_t>(pool > kPoolLimit ? kPoolLimit : (pool < 0 ? 0 : pool));
    }
    node->tickCount = 0;
}

// Dormant nodes match too. The tag is narrowed to 16 bits because that is how the node stores it.
CConditionNode* CArmyConditionMgr::FindNodeByIdAndTag(const CArmy* unit, std::int32_t id, std::uint32_t tag) const {
    const std::int32_t slot = UnitSlotOf(unit);
    if (slot < 0) return nullptr;
    for (CConditionNode* node = m_heads[slot]; node != nullptr; node = node->next) {
        if (node->conditionId == id && node->tag == static_cast<std::uint16_t>(tag)) return node;
    }
    return nullptr;
}

// With waiting priorities 2, 5, 5, 1 from the newest on, the second 5 is returned. Starting from
// -1 lets a priority of 0 be chosen as well.
CConditionNode* CArmyConditionMgr::FindDormantOfType(const CArmy* unit, std::int32_t type) const {
    const std::int32_t slot = UnitSlotOf(unit);
    if (slot < 0 || type < 0 || type > kLastTypeId) return nullptr;
    CConditionNode* best = nullptr;
    std::int32_t bestPriority = -1;
    // From the head (newest): ">=" lets an older node of equal priority win.
    for (CConditionNode* node = m_heads[slot]; node != nullptr; node = node->next) {
        const CConditionData* record = node->GetRecord();
        if (!node->IsDormant() || record == nullptr || record->typeId != type) continue;
        if (record->priority >= bestPriority) {
            best = node;
            bestPriority = record->priority;
        }
    }
    return best;
}

// True means that a new node was linked. False covers more than a refusal: an immediate effect
// that was applied and a change to an existing node's pool also return false.
bool CArmyConditionMgr::AddCondition(CArmy* unit, const ConditionRequest& requestIn, const SConditionHitData* data,
                                     SConditionResult* result) {
    Guard guard(m_lock);
    if (!GuardAllows()) return false;
    // A copy is needed because the id, the takeover node and the dormant mark are rewritten below.
    ConditionRequest request = requestIn;
    if (unit == nullptr || UnitSlotOf(unit) < 0) return false;
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (env != nullptr && env->GetScenarioSetupWord() == 0) return false;
    const CConditionData* asked = ConditionRecord(request.conditionId);
    // Kind 31 skips the test for flag bit 3 and for no hit points left, since it is meant for
    // units in that state. The kind is read from the id asked for, before it is resolved.
    const bool revival = asked != nullptr && asked->kind == 31;
    if (!revival && ((unit->GetFlags() & (1ull << 3)) != 0 || unit->GetHp() <= 0)) return false;
    // Resolving may swap the id or give one out of range, which ends the request; from here on
    // only the resolved id counts.
    const std::int32_t id = ResolveConditionId(unit, request.conditionId);
    if (id < 0 || id > kLastConditionId) return false;
    request.conditionId = id;
    // Such an effect is finished at once and needs no node, so only the message follows.
    if (ApplyImmediateEffect(unit, id, request.source, request.factor, request.baseAmount, data, result)) {
        NotifyConditionApplied(unit, request, ConditionRecord(id));
        return false;
    }
    const CConditionData* record = ConditionRecord(id);
    const CConditionTypeData* type = ConditionTypeRecord(record);
    if (record == nullptr || type == nullptr) return false;
    bool notify = true;
    const bool exclusive = (type->stackFlags & 1u) != 0;
    const bool independent = (type->stackFlags & 2u) != 0;
    if (CConditionNode* same = FindNodeByIdAndTag(unit, id, request.tag)) {
        // In mode 1 a repeat with the same tag changes the pool of the node already there and
        // never adds a second one.
        if (request.mode == 1) {
            if (request.addToPool != 0) {
                // The sum is formed in 32 bits and clamped before it goes back into 16 bits.
                const std::int32_t sum = same->poolAmount + request.poolAmount;
                same->poolAmount = static_cast<std::int16_t>(sum > kPoolLimit ? kPoolLimit : (sum < 0 ? 0 : sum));
            } else {
                ReleaseFromPool(same, request.poolAmount);
            }
            return false;
        }
        // An exclusive condition already held stays as it is; a repeat neither renews nor replaces
        // it. Other types drop the old node and go on to add a new one.
        if (exclusive) return false;
        ConditionRequest filter;
        filter.conditionId = id;
        // RemoveConditions compares the kind flag whenever it has a filter, so without this copy a
        // flagged node would not match.
        filter.kindFlag = same->HasKindFlag() ? 1 : 0;
        (void)RemoveConditions(unit, &filter);
        // A renewal is not announced again.
        notify = false;
    }
    // The removal above may have woken a waiting node of the same type, which this lookup then
    // finds as the one held.
    if (!independent) {
        ConditionQuery query;
        query.unit = unit;
        query.type = record->typeId;
        // Room for one entry is enough: the list runs from the newest, so the first match is the
        // newest.
        SConditionEntry newest;
        std::uint32_t found = 0;
        (void)CollectConditions(&query, &newest, 1, &found);
        const CConditionData* held = found == 1 ? newest.node->GetRecord() : nullptr;
        if (held != nullptr) {
            if (exclusive) {
                // On a tie the holder stays: held 3 refuses a new 3 and gives way to a new 4,
                // which removes it.
                if (held->priority >= record->priority) return false;
                ConditionRequest filter;
                filter.conditionId = held->id;
                filter.kindFlag = newest.node->HasKindFlag() ? 1 : 0;
                (void)RemoveConditions(unit, &filter);
            } else if (held->priority < record->priority) {
                // A stronger newcomer is active at once and takes over from the node held: held 2
                // against new 3. The cast is needed because CollectConditions hands out const
                // nodes, though they are this manager's own.
                request.takeOver = const_cast<CConditionNode*>(newest.node);
            } else {
                // An equal or weaker newcomer, such as 3 against 3, is still linked but waits
                // until ReleaseNode wakes it.
                request.startDormant = 1;
            }
            notify = false;
        }
    }
    CConditionNode* node = AllocateNode(GetPoolIndex(unit));
    // A full pool refuses the condition; nodes are not borrowed from another pool.
    if (node == nullptr) return false;
    FillNode(node, unit, request);
    const auto slot = static_cast<std::uint32_t>(UnitSlotOf(unit));
    // New nodes go in at the head. CollectConditions and FindDormantOfType rely on this order to
    // tell newer from older.
    node->next = m_heads[slot];
    if (node->next != nullptr) node->next->prev = node;
    m_heads[slot] = node;
    // Relaxed is enough for a bare counter; the lists themselves are covered by the lock.
    m_addCount.fetch_add(1, std::memory_order_relaxed);
    if (result != nullptr) result->conditionId = id;
    if (notify) NotifyConditionApplied(unit, request, record);
    return true;
}

// Goes through every check of AddCondition, so false may also mean that an immediate effect was
// applied.
bool ApplyConditionById(CArmy* unit, std::int32_t id) {
    CArmyConditionMgr* manager = CArmyConditionMgr::GetInstance();
    if (manager == nullptr) return false;
    ConditionRequest request;
    request.conditionId = id;
    return manager->AddCondition(unit, request, nullptr, nullptr);
}

// Without a filter every node that has a record goes. With one, the id, the type and the kind flag
// must all agree; an id or type out of range leaves that test out, but the kind flag is always
// compared.
bool CArmyConditionMgr::RemoveConditions(CArmy* unit, const ConditionRequest* filter) {
    Guard guard(m_lock);
    if (!GuardAllows()) return false;
    const std::int32_t slot = UnitSlotOf(unit);
    if (slot < 0) return false;
    bool removed = false;
    for (CConditionNode* node = m_heads[slot]; node != nullptr;) {
        // Unlink clears the node's links, so the next node has to be read first.
        CConditionNode* next = node->next;
        const CConditionData* record = node->GetRecord();
        bool match = record != nullptr;
        if (match && filter != nullptr) {
            if (filter->conditionId >= 0 && filter->conditionId <= kLastConditionId && node->conditionId != filter->conditionId)
                match = false;
            if (filter->typeFilter >= 0 && filter->typeFilter <= kLastTypeId && record->typeId != filter->typeFilter)
                match = false;
            if ((filter->kindFlag != 0) != node->HasKindFlag()) match = false;
        }
        if (match) {
            Unlink(node);
            ReleaseNode(node);
            removed = true;
            // A wake-up may have changed nothing ahead of us; the next node read
            // before the release is still in the list unless it was this node.
        }
        node = next;
    }
    return removed;
}

// The kind flag keeps the value a new request starts with, so nodes with a different flag stay.
bool CArmyConditionMgr::RemoveConditionsById(CArmy* unit, std::int32_t id) {
    ConditionRequest filter;
    filter.conditionId = id;
    return RemoveConditions(unit, &filter);
}

bool CArmyConditionMgr::RemoveConditionsOfType(CArmy* unit, std::int32_t type) {
    ConditionRequest filter;
    filter.typeFilter = type;
    return RemoveConditions(unit, &filter);
}

bool CArmyConditionMgr::RemoveConditionsByTypeFlags(CArmy* unit, bool byA, bool byB) {
    Guard guard(m_lock);
    if (!GuardAllows()) return false;
    const std::int32_t slot = UnitSlotOf(unit);
    if (slot < 0) return false;
    // Each wanted bit must be present: with both asked for the mask is 3, and a type whose
    // targetFlags are 1 stays. With neither asked for the mask is 0 and every node matches.
    const std::uint32_t wanted = (byA ? 1u : 0u) | (byB ? 2u : 0u);
    bool removed = false;
    for (CConditionNode* node = m_heads[slot]; node != nullptr;) {
        CConditionNode* next = node->next;
        const CConditionTypeData* type = node->GetTypeRecord();
        const std::uint32_t has = type != nullptr ? type->targetFlags : 0u;
        if ((has & wanted) == wanted) {
            Unlink(node);
            ReleaseNode(node);
            removed = true;
        }
        node = next;
    }
    return removed;
}

// Unlinking moves the head on, so the loop ends when the list is empty.
void CArmyConditionMgr::RemoveAllOfUnit(const CArmy* unit) {
    Guard guard(m_lock);
    const std::int32_t slot = UnitSlotOf(unit);
    if (slot < 0) return;
    while (CConditionNode* node = m_heads[slot]) {
        Unlink(node);
        // Every node goes: none wakes another of the unit.
        for (std::uint32_t pos = 0; pos < 2; ++pos) StopNodeVisuals(node, pos);
        node->Reset();
    }
}

// Searches the pools and not a list, because the unit may have put conditions on any other unit.
// Walking by index also means that a release cannot break the loop.
void CArmyConditionMgr::OnSourceDefeated(const CArmy* unit) {
    Guard guard(m_lock);
    const std::int32_t slot = UnitSlotOf(unit);
    if (slot < 0) return;
    for (std::uint32_t pool = 0; pool < kPoolCount; ++pool) {
        if (m_pools[pool] == nullptr) continue;
        for (std::int32_t i = 0; i < kPoolSizes[pool]; ++i) {
            CConditionNode* node = &m_pools[pool][i];
            if (node->IsFree() || node->source != slot || SlotArmy(node->owner) == nullptr) continue;
            const CConditionData* record = node->GetRecord();
            // Bit 0 of byte28 ties a condition to its source, so it ends here, possibly waking a
            // dormant one.
            if (record != nullptr && (record->byte28 & 1u) != 0) {
                Unlink(node);
                ReleaseNode(node);
            } else {
                // The condition goes on without a source, so a later unit in the same slot is not
                // mistaken for it.
                node->source = -1;
            }
        }
    }
}

// Wakes no dormant nodes and does no unlinking, since every node is reset and every head is
// cleared at the end.
void CArmyConditionMgr::ClearAll() {
    Guard guard(m_lock);
    for (std::uint32_t pool = 0; pool < kPoolCount; ++pool) {
        if (m_pools[pool] == nullptr) continue;
        for (std::int32_t i = 0; i < kPoolSizes[pool]; ++i) {
            CConditionNode* node = &m_pools[pool][i];
            if (!node->IsFree())
                for (std::uint32_t pos = 0; pos < 2; ++pos) StopNodeVisuals(node, pos);
            node->Reset();
        }
    }
    for (CConditionNode*& head : m_heads) head = nullptr;
}

// Writes up to max matches, newest first, with the time each has run. Without an output array it
// only counts, still up to max. True means the query was valid, even with no match; the count is
// set to 0 before any check, so it is valid after a failure too.
bool CArmyConditionMgr::CollectConditions(const ConditionQuery* query, SConditionEntry* out, std::uint32_t max,
                                          std::uint32_t* count) const {
    if (count != nullptr) *count = 0;
    if (query == nullptr || query->unit == nullptr) return false;
    Guard guard(m_lock);
    const std::int32_t slot = UnitSlotOf(query->unit);
    std::uint32_t n = 0;
    const std::int32_t source = UnitSlotOf(query->source);
    for (const CConditionNode* node = slot >= 0 ? m_heads[slot] : nullptr; node != nullptr && n < max; node = node->next) {
        const CConditionData* record = node->GetRecord();
        if (record == nullptr || (node->IsDormant() && query->includeDormant == 0)) continue;
        // Asking for a source that has no valid slot compares with -1, which matches nodes that
        // have no source.
        if (query->source != nullptr && node->source != source) continue;
        if (query->record != nullptr && record->id != query->record->id) continue;
        if (query->type >= 0 && record->typeId != query->type) continue;
        if (out != nullptr) out[n] = {node, node->GetElapsed(GetClock())};
        ++n;
    }
    if (count != nullptr) *count = n;
    return true;
}

bool CArmyConditionMgr::HasConditionId(const CArmy* unit, std::int32_t id) const {
    Guard guard(m_lock);
    const std::int32_t slot = UnitSlotOf(unit);
    for (const CConditionNode* node = slot >= 0 ? m_heads[slot] : nullptr; node != nullptr; node = node->next) {
        if (!node->IsDormant() && node->conditionId == id && node->GetRecord() != nullptr) return true;
    }
    return false;
}

// Returns the record of the newest active node of the type; dormant nodes do not count as held.
const CConditionData* CArmyConditionMgr::FindConditionData(const CArmy* unit, std::int32_t type) const {
    Guard guard(m_lock);
    const std::int32_t slot = UnitSlotOf(unit);
    for (const CConditionNode* node = slot >= 0 ? m_heads[slot] : nullptr; node != nullptr; node = node->next) {
        const CConditionData* record = node->GetRecord();
        if (!node->IsDormant() && record != nullptr && record->typeId == type) return record;
    }
    return nullptr;
}

bool CArmyConditionMgr::HasCondition(const CArmy* unit, std::int32_t type) const {
    return FindConditionData(unit, type) != nullptr;
}

// Starts from 0, so no match and nothing but negative values both give 0. The function is called
// with the lock held and on active nodes only.
template <class Fn>
float CArmyConditionMgr::LargestOfType(const CArmy* unit, std::int32_t type, Fn fn) const {
    Guard guard(m_lock);
    const std::int32_t slot = UnitSlotOf(unit);
    float best = 0.0f;
    for (const CConditionNode* node = slot >= 0 ? m_heads[slot] : nullptr; node != nullptr; node = node->next) {
        const CConditionData* record = node->GetRecord();
        if (node->IsDormant() || record == nullptr || record->typeId != type) continue;
        const float value = fn(*node);
        if (value > best) best = value;
    }
    return best;
}

float CArmyConditionMgr::GetLongestRemainingOfType(const CArmy* unit, std::int32_t type) const {
    // The clock is read once, so all nodes are measured at the same moment.
    const float clock = GetClock();
    return LargestOfType(unit, type, [clock](const CConditionNode& node) { return node.GetRemaining(clock); });
}

float CArmyConditionMgr::GetLongestElapsedOfType(const CArmy* unit, std::int32_t type) const {
    const float clock = GetClock();
    return LargestOfType(unit, type, [clock](const CConditionNode& node) { return node.GetElapsed(clock); });
}

// Values of 0 or less cannot be told apart from having no such condition: both give 0.
std::int32_t CArmyConditionMgr::GetMaxConditionValue(const CArmy* unit, std::int32_t type) const {
    Guard guard(m_lock);
    const std::int32_t slot = UnitSlotOf(unit);
    std::int32_t best = 0;
    for (const CConditionNode* node = slot >= 0 ? m_heads[slot] : nullptr; node != nullptr; node = node->next) {
        const CConditionData* record = node->GetRecord();
        if (!node->IsDormant() && record != nullptr && record->typeId == type && node->value > best) best = node->value;
    }
    return best;
}

// Goes by elapsed time, not by the time left: true when a condition whose type has the given
// targetFlags bit, 0 or 1, has run for at least the minimum.
bool CArmyConditionMgr::HasExpiringConditionOfType(const CArmy* unit, std::uint32_t flagBit, float minimum) const {
    SConditionEntry entries[600];
    ConditionQuery query;
    query.unit = unit;
    std::uint32_t count = 0;
    if (flagBit > 1 || !CollectConditions(&query, entries, 600, &count)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const CConditionTypeData* type = entries[i].node->GetTypeRecord();
        if (type != nullptr && (type->targetFlags & (1u << flagBit)) != 0 && entries[i].elapsed >= minimum) return true;
    }
    return false;
}

void CArmyConditionMgr::UpdateUnit(CArmy* unit) {
    Guard guard(m_lock);
    const std::int32_t slot = UnitSlotOf(unit);
    if (slot < 0) return;
    IBattleServices& services = GetBattleServices();
    const CBattleEnv* env = CBattleEnv::GetInstance();
    // Battle flag 8 holds back the effects but not the expiry, so conditions still run out under
    // it.
    const bool paused = env != nullptr && env->IsBattleFlagSet(8);
    const float clock = GetClock();
    // Nodes this step already handled, so a restart from the head after a removal
    // elsewhere in the list steps none of them twice.
    const CConditionNode* stepped[kNodeCount];
    std::uint32_t steppedCount = 0;
    auto wasStepped = [&](const CConditionNode* node) {
        for (std::uint32_t i = 0; i < steppedCount; ++i)
            if (stepped[i] == node) return true;
        return false;
    };
    // Compares pointers from the head without reading the node asked about, which may already have
    // been released.
    auto isLinked = [&](const CConditionNode* wanted) {
        for (const CConditionNode* node = m_heads[slot]; node != nullptr; node = node->next)
            if (node == wanted) return true;
        return false;
    };
    CConditionNode* node = m_heads[slot];
    while (node != nullptr) {
        CConditionNode* next = node->next;
        if (steppedCount < kNodeCount) stepped[steppedCount++] = node;
        CArmy* owner = SlotArmy(node->owner);
        for (std::uint32_t pos = 0; pos < 2; ++pos) {
            // RegisterVisual fills only empty positions, so the handle of a finished sound must be
            // dropped before a new one can be recorded.
            if (node->seHandles[pos] != CConditionNode::kNoHandle && !services.IsSEPlaying(node->seHandles[pos]))
                node->seHandles[pos] = CConditionNode::kNoHandle;
            if (node->effectIds[pos] > CConditionNode::kLastVisualEffectId) {
                node->effectHandles[pos] = CConditionNode::kNoHandle;
                node->effectIds[pos] = -1;
            }
            // A sound still playing follows the unit as it moves.
            if (node->seHandles[pos] != CConditionNode::kNoHandle && owner != nullptr)
                services.SetSEPosition(node->seHandles[pos], owner->GetPosition());
        }
        const CConditionData* record = node->GetRecord();
        bool released = false;
        if (record != nullptr && MayExpireByTime(record) && node->GetRemaining(clock) <= 0.0f) {
            // For type 3, whatever is left in the pool is paid out at expiry. The pool is emptied
            // before the change is shown, so nothing that ShowHpChange leads to can find the
            // amount again.
            if (record->typeId == 3 && node->poolAmount != 0) {
                const std::int32_t amount = node->poolAmount;
                node->poolAmount = 0;
                if (amount > 0 && owner != nullptr) (void)owner->ShowHpChange(amount, true, true, true);
            }
            Unlink(node);
            ReleaseNode(node);
            released = true;
        } else if (!paused && record != nullptr && owner != nullptr) {
            // The periodic effect is tried first, for dormant nodes too, and true from it ends the
            // node's turn. Otherwise an active node of kind 26 runs the transfer and any other
            // kind adds its modifiers.
            if (!RunPeriodicEffect(node, owner, record) && !node->IsDormant()) {
                if (record->kind == 26) {
                    RunSourceTransfer(node, owner, record);
                } else {
                    AddStatModifiers(owner, record);
                }
            }
        }
        (void)released;
        // A damage tick's defeat or idle reset may have removed the next node; then
        // the walk starts again from the head, skipping the nodes already stepped.
        if (next != nullptr && !isLinked(next)) next = m_heads[slot];
        while (next != nullptr && wasStepped(next)) next = next->next;
        node = next;
    }
}

// Effect and sound are handled separately, and a position already in use keeps its handle: the new
// one is not recorded. The started marks stay set after the visual ends, until StopUnitVisuals or
// a reset clears them.
void CArmyConditionMgr::RegisterVisual(CConditionNode* node, std::int32_t effectHandle, std::int32_t effectId,
                                       std::int32_t seHandle, std::uint32_t pos) {
    if (node == nullptr || pos > 1) return;
    Guard guard(m_lock);
    if (node->effectHandles[pos] == CConditionNode::kNoHandle && effectHandle != CConditionNode::kNoHandle) {
        node->effectHandles[pos] = effectHandle;
        node->effectIds[pos] = effectId;
        node->effectStarted[pos] = 1;
    }
    if (node->seHandles[pos] == CConditionNode::kNoHandle && seHandle != CConditionNode::kNoHandle) {
        node->seHandles[pos] = seHandle;
        node->soundStarted[pos] = 1;
    }
}

void CArmyConditionMgr::StopUnitVisuals(const CArmy* unit) {
    Guard guard(m_lock);
    const std::int32_t slot = UnitSlotOf(unit);
    for (CConditionNode* node = slot >= 0 ? m_heads[slot] : nullptr; node != nullptr; node = node->next) {
        const CConditionTypeData* type = node->GetTypeRecord();
        if (type == nullptr) continue;
        for (std::uint32_t pos = 0; pos < 2; ++pos) {
            const CAttachData* entry = type->GetAttachData(unit, static_cast<std::int32_t>(pos));
            // A position for which the type has no attach data for this unit is left alone, marks
            // included.
            if (entry == nullptr) continue;
            StopNodeVisuals(node, pos);
            // Bit 0 keeps the effect's started mark and bit 1 the sound's: with a value of 1 the
            // effect still counts as started, while the sound's mark is cleared.
            const std::uint32_t oneShot = entry->word2 & 0xFFu;
            if ((oneShot & 1u) == 0) node->effectStarted[pos] = 0;
            if ((oneShot & 2u) == 0) node->soundStarted[pos] = 0;
        }
    }
}

// Shows a message only when the source or the affected unit belongs to player 0; both appear when
// that player's unit affects itself or another of its own.
void CArmyConditionMgr::NotifyConditionApplied(CArmy* unit, const ConditionRequest& request,
                                               const CConditionData* record) {
    if (record == nullptr) return;
    // An ally monster acting in its owner's name would credit the owner; the actor
    // layer cannot say so yet, so the source stands.
    const CArmy* source = request.source;
    IBattleServices& services = GetBattleServices();
    const CPlayerManager* players = CPlayerManager::GetInstance();
    auto isPlayerZero = [players](const CArmy* army) {
        return army != nullptr && players != nullptr && players->FindPlayerOfArmy(army->GetSlot()) == 0;
    };
    // The bytes are read as signed, so 255 becomes -1 and means no message, while 4 gives message
    // 3605.
    const auto sourceMessage = static_cast<std::int8_t>(record->byte32);
    const auto targetMessage = static_cast<std::int8_t>(record->byte31);
    if (source != nullptr && isPlayerZero(source) && sourceMessage >= 0)
        services.ShowBattleMessage(3601 + sourceMessage);
    if (unit != nullptr && isPlayerZero(unit) && targetMessage >= 0)
        services.ShowBattleMessage(3601 + targetMessage);
}

// Keeps one value per slot: a new argument replaces the last one.
void CArmyConditionMgr::AddConditionArgument(std::uint32_t armySlot, std::int32_t argument) {
    Guard guard(m_lock);
    if (armySlot < kArmyCount) m_arguments[armySlot] = argument;
}

std::int32_t CArmyConditionMgr::GetLastArgument(std::uint32_t armySlot) const {
    Guard guard(m_lock);
    return armySlot < kArmyCount ? m_arguments[armySlot] : 0;
}

void CArmyConditionMgr::SetDisplayColumn(std::uint32_t armySlot, std::uint32_t column) {
    Guard guard(m_lock);
    // The column is stored plus one, so 0 can mean that none is shown; a column out of range
    // therefore switches the display off.
    if (armySlot < kArmyCount) m_displayColumns[armySlot] = static_cast<std::uint8_t>(column < kColumns ? column + 1 : 0);
}

// Records belong to columns and not to units, so units set to the same column read the same
// values.
void CArmyConditionMgr::SetStateRecord(std::uint32_t column, const std::int8_t (&record)[kStateRecordSize]) {
    Guard guard(m_lock);
    if (column >= kColumns) return;
    for (std::uint32_t i = 0; i < kStateRecordSize; ++i) m_stateRecords[column][i] = record[i];
}

std::int32_t CArmyConditionMgr::GetStateColumn(std::uint32_t armySlot, std::uint32_t which, std::int32_t column) const {
    Guard guard(m_lock);
    if (armySlot >= kArmyCount || which > 2 || column < 0 || column > 2) return -1;
    const std::uint32_t display = m_displayColumns[armySlot];
    if (display == 0) return -1;
    // The stored column is one too high, hence the subtraction. The first three bytes are skipped
    // and each group has three values: which 2 and column 1 read byte 3 + 6 + 1 = 10.
    return m_stateRecords[display - 1][3 + which * 3 + static_cast<std::uint32_t>(column)];
}
