/*
 * Holds one battle's world from creation to teardown: the sides, the unit and area tables, and the
 * scenario and stage data. Create builds the single instance, Init empties the tables and makes
 * the managers, and Load reads the scenario, then the stage's areas, links and cells, then the
 * unit types. Init has to come before Load, which needs the scenario buffer and the unit type
 * manager. The side records keep slot numbers, not pointers, and look their units up through the
 * instance. UpdateUnits then advances waves, spawn points, units and crowds, and Term takes down
 * what Init made.
 */
#include "game/battle/AlgArmy.h"
#include "game/battle/AreaRouteTable.h"
#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/ChangeUnitCtrl.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleRewards.h"
#include "game/battle/BattleServices.h"
#include "game/battle/BarManager.h"
#include "game/battle/MonsterNames.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/RegularCall.h"
#include "game/battle/UnitTypes.h"
#include "game/data/BattleFixData.h"
#include "game/data/RewardManager.h"
#include "game/main/DataArchive.h"
#include "source/system/FrameStep.h"
#include "source/system/LogFile.h"
#include "source/system/SystemHeap.h"

#include <cstring>
#include <new>

namespace {

// A stage's two files are found by adding its number to the bases: stage 12 uses files 4856 and
// 5156.
constexpr std::uint32_t kStageFileBase = 4844;
constexpr std::uint32_t kAreaGroupFileBase = 5144;
constexpr std::uint32_t kLastStage = 149;

// Every item's table entry lies inside the bytes.
bool IsWholeContainer(const CPackedContainer& container) {
    return container.GetCount() > 0 && container.GetCountHeld() == container.GetCount();
}

// Reads an archive file whole into a system-heap block and hands it to the loader.
bool LoadArchiveInto(CBattle* world, std::uint32_t fileId, bool (CBattle::*loader)(const std::uint8_t*, std::uint64_t)) {
    const auto id = static_cast<std::int32_t>(fileId);
    const std::uint32_t size = GetArchiveFileSize(id);
    if (size == 0) return false;
    auto* block = static_cast<std::uint8_t*>(ReadArchiveFile(id, nullptr, 0, 0, nullptr));
    if (block == nullptr) return false;
    // The block is freed right after the loader returns, so a loader must copy what it needs and
    // keep no pointer into it.
    const bool ok = (world->*loader)(block, size);
    SystemHeapFree(block);
    return ok;
}

} // namespace

S_BATTLE_SIDE::S_BATTLE_SIDE() {
    // ResetSide ignores 2 as an index, so the record belongs to no side until ResetTables gives it
    // its number.
    ResetSide(2);
    sideIndex = 0xFFFFFFFFu;
}

void S_BATTLE_SIDE::ResetSide(std::uint32_t index) {
    if (index < 2) sideIndex = index;
    sideFlags = 0;
    units.Init(kNoSlot, kNoSlot, unitStorage);
    keyUnits.Init(kKeyUnits, kNoSlot, keyUnitStorage);
    markedTargets.Init(kMarkedTargets, kNoSlot, markedStorage);
    lead = kNoSlot;
    leadFamilyOverride = -1;
}

bool S_BATTLE_SIDE::AddKeyUnit(std::uint32_t slot) {
    if (slot >= kNoSlot || keyUnits.IsFull()) return false;
    // The first key unit becomes the lead. Nothing here looks for the slot in the list first, so a
    // unit can be entered twice.
    if (lead == kNoSlot) lead = slot;
    return keyUnits.Add(slot);
}

bool S_BATTLE_SIDE::RemoveKeyUnit(std::uint32_t slot) {
    if (!keyUnits.Remove(slot)) return false;
    RecomputeLead();
    return true;
}

bool S_BATTLE_SIDE::RemoveSideUnit(std::uint32_t slot) {
    if (!units.Remove(slot)) return false;
    if (keyUnits.Contains(slot)) {
        // One Remove may leave a second entry of the same unit, so it repeats until none is left;
        // the lead is worked out once, afterwards.
        while (keyUnits.Remove(slot)) {
        }
        RecomputeLead();
    }
    return true;
}

bool S_BATTLE_SIDE::AddUniqueUnit(FixedArray<std::uint32_t>& list, std::uint32_t slot) {
    return slot < kNoSlot && !list.IsFull() && list.AddUnique(slot);
}

void S_BATTLE_SIDE::SetSideFlag(std::uint32_t bit, bool on) {
    // Shifting a 32-bit value by 32 or more is undefined in C++, so such bits are ignored.
    if (bit > 31) return;
    if (on)
        sideFlags |= 1u << bit;
    else
        sideFlags &= ~(1u << bit);
}

bool S_BATTLE_SIDE::IsPlayerSide() const {
    const CPlayerManager* players = CPlayerManager::GetInstance();
    // Without a player manager, or with a player side other than 0 or 1, every record answers
    // true, so RefreshTargetMarks then leaves the marks alone.
    if (players == nullptr) return true;
    const std::int32_t side = players->GetSideIndex(0);
    if (side != 0 && side != 1) return true;
    const CBattle* world = CBattle::GetInstance();
    const S_BATTLE_SIDE* record = world != nullptr ? world->GetSide(static_cast<std::uint32_t>(side)) : nullptr;
    return record != nullptr && record->sideIndex == sideIndex;
}

bool S_BATTLE_SIDE::SetLead(std::uint32_t slot) {
    if (slot >= kNoSlot) return false;
    const CBattle* world = CBattle::GetInstance();
    if (world != nullptr) {
        const CArmy* controlled = world->GetArmyOrNull(world->GetControlledUnitSlot());
        // While the controlled unit is active and has bit 1 of its second flags, it replaces the
        // requested slot. If it is not a key unit, the call fails and the old lead stays, even
        // when the requested slot is one.
        if (controlled != nullptr && controlled->IsActive() && (controlled->GetFlags2() & 2u) != 0) slot = controlled->GetSlot();
    }
    if (!keyUnits.Contains(slot)) return false;
    lead = slot;
    return true;
}

std::uint32_t S_BATTLE_SIDE::CountRegularUnits() const {
    const CBattle* world = CBattle::GetInstance();
    if (world == nullptr) return 0;
    std::uint32_t n = 0;
    for (std::int32_t i = 0; i < units.GetCount(); ++i) {
        const CArmy* army = world->GetArmyOrNull(units.Get(i));
        if (army == nullptr || (army->GetFlags() & 0x42u) != 0) continue;
        if ((army->GetFlags2() & ((1u << 8) | (1u << 12) | (1u << 4))) != 0) continue;
        ++n;
    }
    return n;
}

void S_BATTLE_SIDE::RefreshTargetMarks() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    CBattle* world = CBattle::GetInstance();
    if (world == nullptr || env == nullptr || env->GetSetup().scenarioWord30 == 0 || IsPlayerSide()) return;
    constexpr std::uint32_t kMarks = (1u << 5) | (1u << 6) | (1u << 7);
    // Marks from the last call are taken back before new ones are set. The cast turns a negative
    // side into a large number, so one comparison admits just sides 0 and 1.
    for (std::int32_t i = 0; i < markedTargets.GetCount(); ++i) {
        CArmy* army = world->GetArmyOrNull(markedTargets.Get(i));
        if (army != nullptr && army->IsAlive() && static_cast<std::uint32_t>(army->GetSide()) <= 1) army->ClearFlags2(kMarks);
    }
    markedTargets.Clear();
    // The marks need exactly one living key unit without second flag 8. only keeps the first one
    // found, and several records whether a different one follows.
    CArmy* only = nullptr;
    bool several = false;
    for (std::int32_t i = 0; i < keyUnits.GetCount(); ++i) {
        CArmy* army = world->GetArmyOrNull(keyUnits.Get(i));
        if (army == nullptr || !army->IsAlive() || static_cast<std::uint32_t>(army->GetSide()) > 1) continue;
        if ((army->GetFlags2() & (1u << 8)) != 0) continue;
        // The list may hold a unit twice: it is still one key unit.
        if (only == nullptr)
            only = army;
        else if (army != only)
            several = true;
    }
    if (only != nullptr && !several) {
        only->SetFlags2((1u << 5) | (1u << 6));
        (void)AddUniqueUnit(markedTargets, only->GetSlot());
        if (only->IsMonster() && only->GetKey().id == 104 && env->GetScenarioId() == 35) only->ClearFlags2(1u << 6);
    }
    // The unit whose fall would meet an objective is marked too, so that its defeat is
    // staged as a notable one.
    CArmy* objective = world->GetArmyOrNull(GetBattleServices().FindObjectiveTargetUnit());
    // The objective's unit may be the one marked above; it then gains bit 7 on top of the earlier
    // marks and is still listed once.
    if (objective == nullptr || !objective->IsActive() || !objective->IsAlive()) return;
    objective->SetFlags2((1u << 5) | (1u << 7));
    (void)AddUniqueUnit(markedTargets, objective->GetSlot());
}

CBattle::CBattle() { ResetTables(); }

CBattle::~CBattle() {
    // Term frees this buffer and sets the pointer to null, so a destructor that follows it does
    // not free it twice.
    if (m_scenarioBuffer != nullptr) SystemHeapFree(m_scenarioBuffer);
    m_scenarioBuffer = nullptr;
    if (s_instance == this) {
        s_instance = nullptr;
        IBattleActorUnits::Register(nullptr);
    }
}

void CBattle::Create() {
    if (s_instance != nullptr) return;
    void* block = SystemHeapAllocAligned(16, sizeof(CBattle));
    // The block comes from the system heap at 16-byte alignment and the object is built in place,
    // which is why Destroy calls the destructor by hand. If the allocation fails there is simply
    // no instance.
    if (block == nullptr) return;
    s_instance = new (block) CBattle;
    s_created = true;
    IBattleActorUnits::Register(s_instance);
}

void CBattle::Destroy() {
    if (s_instance == nullptr) return;
    CBattle* world = s_instance;
    world->Term();
    s_instance = nullptr;
    IBattleActorUnits::Register(nullptr);
    // Only a world made by Create is destroyed and freed here; for another instance the work ends
    // with Term and the cleared registration.
    if (s_created) {
        world->~CBattle();
        SystemHeapFree(world);
    }
    s_created = false;
}

// Runs in the constructor and again in Init, so it must leave the same empty state over used data
// as over fresh memory. It does not touch the scenario buffer.
void CBattle::ResetTables() {
    std::memset(m_areaGroups, 0, sizeof m_areaGroups);
    std::memset(m_counters, 0, sizeof m_counters);
    std::memset(m_tableEntries, 0, sizeof m_tableEntries);
    m_stateWord = 0;
    for (std::uint32_t s = 0; s < kSideCount; ++s) m_sides[s].ResetSide(s);
    for (std::uint32_t a = 0; a < kActorCount; ++a) m_actorEntries[a].Reset(a);
    for (std::uint32_t slot = 0; slot < kArmyCount; ++slot) m_armies[slot].Reset(slot);
    for (S_BATTLE_AREA& area : m_areas) {
        area = S_BATTLE_AREA{};
    }
    for (SFieldCell& cell : m_cells) ResetFieldCell(&cell);
    m_objects.Reset();
    m_unitGrid.Reset();
    m_partyCount = 0;
    m_partySwitch = SPartySwitch{};
    // kArmyCount is one past the last slot and stands for no unit, so a plain slot < kArmyCount
    // test tells empty entries apart.
    for (std::uint32_t& slot : m_partySlots) slot = kArmyCount;
    for (std::uint32_t& slot : m_familySlots) slot = kArmyCount;
    for (std::uint32_t& slot : m_guestSlots) slot = kArmyCount;
    m_callSequence = 0;
    m_attackSerial = 0xFFFF;
    m_frameCounter = 0;
    m_gimmickFlags = 0;
    m_spawnCursor = 64;
    for (std::uint16_t& count : m_roleCounts) count = 0;
    m_role4Counters[0] = m_role4Counters[1] = 0;
    for (std::uint32_t i = 0; i < CMob::kCount; ++i) m_mobs[i].Reset(i);
    ResetStoneMarkers();
    for (std::uint32_t i = 0; i < kTreasures; ++i) {
        m_treasuresA[i].Init();
        m_treasuresB[i].Init();
        m_treasureStatesA[i] = m_treasureStatesB[i] = -1;
    }
    ResetWarpGates();
    for (SRespawnPoint& point : m_respawnPoints) point.Reset();
    m_contact = m_firstContact = 0;
    m_outsideEnemies = 0;
    m_music.Reset();
    for (CBulletGenerator& generator : m_bulletGenerators) generator.Reset();
    m_battlePoints.Reset();
    for (std::int32_t* counters : m_squadCounters) counters[0] = counters[1] = 0;
    CMonsterNameManager::Get().Reset();
    CMonsterNameManager::Get().Shuffle();
    for (std::uint32_t i = 0; i < kWaveCount; ++i) {
        m_waves[i].ResetWave(static_cast<std::int32_t>(i));
        m_spawnPoints[i].Reset();
    }
    m_allUnits.Init(kArmyCount, kArmyCount, m_allUnitStorage);
    m_stuckUnits.Init(kStuckUnits, kArmyCount, m_stuckStorage);
    m_sharedHp.Init(kSharedHpUnits, kArmyCount, m_sharedHpStorage);
    m_extraResourceIds.Init(kExtraResourceIds, 0xFFFFFFFFu, m_extraStorage);
    m_recallCandidates.Init(kRecallCandidates, 0xFFFFFFFFu, m_recallStorage);
    m_summonRequests.Init(kSummonRequests, SSummonRequest{}, m_summonStorage);
}

void CBattle::Init() {
    // A second Init reuses a buffer that is still held. A failed allocation is noticed in
    // LoadScenarioData, which returns false without a buffer.
    if (m_scenarioBuffer == nullptr)
        m_scenarioBuffer = static_cast<std::uint8_t*>(SystemHeapAllocAligned(16, kScenarioBufferSize));
    ResetTables();
    FillCrowdOffsetTable();
    CUnitTypeManager::Create();
    if (CUnitTypeManager* types = CUnitTypeManager::GetInstance()) types->SetFactory(&GetBattleUnitTypeFactory());
    CPlayerManager::Create();
    CRegularCallManager::Create();
    if (CRegularCallManager* calls = CRegularCallManager::GetInstance()) calls->Init();
    CRewardManager::Create();
    if (CRewardManager* rewards = CRewardManager::GetInstance()) rewards->Reset();
    ResetRewardDropCounts();
    CChangeUnitCtrl::Create();
    if (CChangeUnitCtrl* actors = CChangeUnitCtrl::GetInstance()) actors->Init();
    // The distance tables belong to this world's areas.
    DestroyAreaRouteTable();
    // The table is handed m_areas before a stage is loaded; the distances are computed later, by
    // Load, once the links are in place.
    CreateAreaRouteTable(m_areas);
    CArmyConditionMgr::Create();
    if (CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance()) conditions->Init();
    CBarManager::Create();
    if (CBarManager* bar = CBarManager::GetInstance()) bar->Init();
}

void CBattle::Term() {
    // The AI lets go of what it holds for this battle; its owner destroys it.
    if (CAlgManager* ai = GetAlgManager()) ai->TermBattle();
    // The points' looping effects and sounds end with the battle.
    for (S_SPAWN_POINT& point : m_spawnPoints) point.Reset();
    for (CBulletGenerator& generator : m_bulletGenerators) generator.Reset();
    m_battlePoints.Reset();
    // The managers go in the reverse of the order in which Init made them, so a later one may
    // still use an earlier one while it shuts down.
    CBarManager::Destroy();
    if (CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance()) conditions->Term();
    CArmyConditionMgr::Destroy();
    DestroyAreaRouteTable();
    CChangeUnitCtrl::Destroy();
    CRewardManager::Destroy();
    CRegularCallManager::Destroy();
    CPlayerManager::Destroy();
    CUnitTypeManager::Destroy();
    m_allUnits.Clear();
    m_stuckUnits.Clear();
    m_sharedHp.Clear();
    m_extraResourceIds.Clear();
    m_recallCandidates.Clear();
    m_summonRequests.Clear();
    // m_scenario reads the buffer in place, so it lets go before the buffer is freed.
    m_scenario.Release();
    if (m_scenarioBuffer != nullptr) SystemHeapFree(m_scenarioBuffer);
    m_scenarioBuffer = nullptr;
}

bool CBattle::Load() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    // Without an environment both ids are -1; cast to unsigned, that is far above 500, and
    // LoadScenarioData returns false.
    const std::int32_t scenario = env != nullptr ? env->GetScenarioId() : -1;
    const std::int32_t stage = env != nullptr ? env->GetStageId() : -1;
    // The scenario's own entries give its placed units their roles (leader, guard, ...):
    // collected before anything of the scenario is made, since the world-map screens
    // collect other scenarios' entries for their lists and leave none collected.
    if (CAllBattleEntryFixData* entries = CAllBattleEntryFixData::GetInstance()) (void)entries->CollectScenarioEntries(scenario);
    if (!LoadScenarioData(static_cast<std::uint32_t>(scenario), static_cast<std::uint32_t>(stage))) return false;
    // The distances need the area links, which LoadScenarioData has just read through
    // LoadStageData.
    if (AreaRouteTable* routes = GetAreaRouteTable()) routes->ComputeAll();
    CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    if (types == nullptr) return false;
    types->ResetAll();
    if (!LoadBattleUnitTypes(*types, m_objects)) return false;
    // The behaviour files the unit types' AI records name, while the battle loads.
    if (CAlgManager* ai = CAlgManager::GetInstance()) {
        LogPrintf(GetLog(), "AI Manager : %u behaviour files held\n", ai->PreloadBehaviourFiles());
    }
    return true;
}

bool CBattle::LoadScenarioData(std::uint32_t scenarioId, std::uint32_t stageId) {
    const CAllBtlSnFixData* scenarios = CAllBtlSnFixData::GetInstance();
    const CBtlSnFixData* record = scenarios != nullptr && scenarioId < 500 ? scenarios->GetById(static_cast<std::int32_t>(scenarioId)) : nullptr;
    if (record == nullptr || static_cast<std::uint16_t>(record->id) >= 500 || m_scenarioBuffer == nullptr) return false;
    const auto fileId = static_cast<std::int32_t>(record->GetScenarioFileId());
    const std::uint32_t size = GetArchiveFileSize(fileId);
    // The size is checked before a byte is read into the fixed buffer. The archive names
    // a file it cannot read; what the scenario's reader refuses it names here.
    if (size > kScenarioBufferSize) {
        LogPrintf(GetLog(), "Scenario file %d refused: %u bytes, more than its buffer holds\n", fileId, size);
        return false;
    }
    if (size == 0) return false;
    if (ReadArchiveFile(fileId, m_scenarioBuffer, 0, size, nullptr) == nullptr) return false;
    if (!LoadScenarioBytes(m_scenarioBuffer, size)) {
        LogPrintf(GetLog(), "Scenario file %d refused: its items do not lie inside its %u bytes\n", fileId, size);
        return false;
    }
    return LoadStageData(stageId);
}

// The stage file is required, the area group table is not: when it cannot be loaded, m_areaGroups
// keeps what it held, which is zeros after ResetTables.
bool CBattle::LoadStageData(std::uint32_t stageId) {
    if (stageId > kLastStage) return false;
    if (!LoadArchiveInto(this, kStageFileBase + stageId, &CBattle::LoadStageBytes)) return false;
    (void)LoadAreaGroupTable(stageId);
    return true;
}

bool CBattle::LoadScenarioBytes(const std::uint8_t* bytes, std::uint64_t size) {
    // Bytes from elsewhere are copied in first, since m_scenario and the paragraphs of item 8 go
    // on reading the buffer after this returns. The buffer must therefore stay in place until Term
    // releases the container.
    if (bytes != m_scenarioBuffer) {
        if (m_scenarioBuffer == nullptr || size > kScenarioBufferSize) return false;
        std::memcpy(m_scenarioBuffer, bytes, static_cast<std::size_t>(size));
    }
    (void)m_scenario.Attach(0, m_scenarioBuffer, size);
    if (!IsWholeContainer(m_scenario)) return false;
    (void)ReadScenarioObjects(&m_objects, m_scenario);
    // Item 8 holds the scenario's paragraphs, read in place by the scene's manager.
    if (m_scenario.GetCount() > 8) GetBattleServices().LoadParagraphs(m_scenario.GetItem(8), m_scenario.GetItemSize(8));
    return true;
}

bool CBattle::LoadStageBytes(const std::uint8_t* bytes, std::uint64_t size) {
    CPackedContainer stage;
    (void)stage.Attach(0, const_cast<std::uint8_t*>(bytes), size);
    // Items 0, 1 and 2 are the areas, their links and the cells, read in that order; further items
    // are ignored. ListAreaCells comes last because it needs the areas' states and the finished
    // cells.
    if (!IsWholeContainer(stage) || stage.GetCount() < 3) return false;
    (void)LoadAreas(m_areas, stage.GetItem(0), stage.GetItemSize(0));
    (void)LoadAreaLinks(m_areas, stage.GetItem(1), stage.GetItemSize(1));
    (void)LoadCells(m_cells, stage.GetItem(2), stage.GetItemSize(2));
    (void)ListAreaCells();
    return true;
}

bool CBattle::LoadAreaGroupTable(std::uint32_t stageId) {
    if (stageId > kLastStage) return false;
    return LoadArchiveInto(this, kAreaGroupFileBase + stageId, &CBattle::LoadAreaGroupBytes);
}

bool CBattle::LoadAreaGroupBytes(const std::uint8_t* bytes, std::uint64_t size) {
    CPackedContainer groups;
    (void)groups.Attach(0, const_cast<std::uint8_t*>(bytes), size);
    if (!IsWholeContainer(groups)) return false;
    // With the total and item 0 both equal to the table size, a further item can only be empty.
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < groups.GetCount(); ++i) total += groups.GetItemSize(i);
    // Item 0 itself must hold the whole table: a total made of several items would
    // copy past the first one.
    if (total != kAreaGroupTableSize || groups.GetItemSize(0) != kAreaGroupTableSize || groups.GetItem(0) == nullptr)
        return false;
    std::memcpy(m_areaGroups, groups.GetItem(0), kAreaGroupTableSize);
    return true;
}

void CBattle::BuildAreaCellLists() {
    // The set-up's listing also marks a field that has an area of state 5.
    if (ListAreaCells()) MergeBattleEnvFlags(1ull << 50);
}

bool CBattle::ListAreaCells() {
    // Two passes over the cells, row by row: count each area's cells, then fill each
    // area's run of the pool in that order. Areas past the pool's end get what is left.
    std::uint32_t counts[kAreaCount] = {};
    // Gives both passes the same view of a cell: no visit for split kind 6, one when A and B are
    // the same area, two when they differ. Area numbers of kAreaCount and above are skipped. If
    // the passes disagreed, the runs would not match their counts.
    auto forEachAreaOfCell = [this](std::uint32_t column, std::uint32_t row, auto visit) {
        const SFieldCell& cell = m_cells[FieldRecordIndex(column, row)];
        if (cell.SplitKind() == 6) return;
        if (cell.AreaA() < kAreaCount) visit(cell.AreaA());
        if (cell.AreaB() < kAreaCount && cell.AreaB() != cell.AreaA()) visit(cell.AreaB());
    };
    for (std::uint32_t row = 0; row < field::kCells; ++row)
        for (std::uint32_t column = 0; column < field::kCells; ++column)
            forEachAreaOfCell(column, row, [&counts](std::uint32_t a) { ++counts[a]; });
    std::uint32_t starts[kAreaCount] = {};
    std::uint32_t start = 0;
    bool overflowed = false;
    bool unlocked = false;
    // Cuts the pool into one run per area, in area order. With 10 entries left, an area of 25
    // cells takes 10, and the areas after it take 0 and get a null list.
    for (std::uint32_t a = 0; a < kAreaCount; ++a) {
        starts[a] = start;
        const std::uint32_t room = kCellPoolSize - start;
        const std::uint32_t take = counts[a] < room ? counts[a] : room;
        overflowed = overflowed || take < counts[a];
        unlocked = unlocked || m_areas[a].state == 5;
        m_areas[a].entries = take > 0 ? &m_cellPool[start] : nullptr;
        // entryCount restarts at 0 because the second pass uses it as the write position. From
        // here on counts[a] holds the length of the run, not the number of cells found.
        m_areas[a].entryCount = 0;
        counts[a] = take;
        start += take;
    }
    for (std::uint32_t row = 0; row < field::kCells; ++row) {
        for (std::uint32_t column = 0; column < field::kCells; ++column) {
            forEachAreaOfCell(column, row, [&](std::uint32_t a) {
                S_BATTLE_AREA& area = m_areas[a];
                // A run that was cut short is full here; writing on would spill into the next
                // area's run or past the pool.
                if (area.entryCount >= counts[a]) return;
                // NearestAreaCell takes this apart with & 127 and >> 7, so the packing relies on
                // 128 cells in a row: row 2, column 7 is stored as 263.
                m_cellPool[starts[a] + area.entryCount++] = static_cast<std::uint16_t>(row * field::kCells + column);
            });
        }
    }
    if (overflowed) LogPrintf(GetLog(), "Battle World : area cells past the pool of %u entries are not listed\n", kCellPoolSize);
    return unlocked;
}

S_BATTLE_SIDE* CBattle::GetPlayerSide(std::uint32_t player) {
    const CPlayerManager* players = CPlayerManager::GetInstance();
    if (players == nullptr || player >= kSideCount) return nullptr;
    return GetSide(static_cast<std::uint32_t>(players->GetSideIndex(player)));
}

CBattleActorEntry* CBattle::GetPlayerActorEntry(std::uint32_t player) {
    const CPlayerManager* players = CPlayerManager::GetInstance();
    return players != nullptr && player < kSideCount ? GetActorEntry(players->GetPlayerUnitId(player)) : nullptr;
}

std::uint32_t CBattle::GetControlledUnitSlot() const {
    const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    const std::int32_t party = types != nullptr ? types->GetControlledPartySlot(0) : -1;
    return party >= 0 && party < static_cast<std::int32_t>(kPartySize) ? m_partySlots[party] : kArmyCount;
}

bool CBattle::AreAllPartyMembersDown() const {
    for (const std::uint32_t slot : m_partySlots) {
        if (slot >= kArmyCount) continue;
        const CArmy& army = m_armies[slot];
        const std::uint64_t flags = army.GetFlags();
        if ((flags & 1u) == 0 || static_cast<std::uint32_t>(army.GetSide()) > 1) continue;
        // A member is still standing when none of bits 1, 5, 6, 14 and 15 is set, or when bit 24
        // is, whatever the others say. Empty slots, inactive units and units outside sides 0 and 1
        // are passed over, so a party with nobody left to check counts as down.
        if ((flags & 0xC062u) == 0 || (flags & (1ull << 24)) != 0) return false;
    }
    return true;
}

bool CBattle::PlaceWarpGate(std::int32_t index, const Vector4& entrance, const Vector4& exit, float angle, std::uint32_t kind) {
    CWarpGate* gate = index >= 0 ? GetWarpGate(static_cast<std::uint32_t>(index)) : nullptr;
    if (gate == nullptr || !gate->Place(index, entrance, exit, angle, GetAreaIndexAtXZ(entrance, true), kind)) return false;
    // Keeps the highest index placed so far: placing gate 2 after gate 5 leaves it unchanged.
    if (index > m_warpGateLast) m_warpGateLast = index;
    return true;
}

// Ids 0 to 99 are accepted. A full list answers false even for an id it already holds, since the
// full test comes first.
bool CBattle::AddExtraResourceId(std::uint32_t id) { return id <= 99 && !m_extraResourceIds.IsFull() && m_extraResourceIds.AddUnique(id); }

bool CBattle::AddRecallCandidate(std::uint32_t monsterId) { return monsterId <= 199 && !m_recallCandidates.IsFull() && m_recallCandidates.AddUnique(monsterId); }

std::uint32_t CBattle::PostRegularCall(void (*callback)(std::uint32_t), std::uint32_t argument) {
    CRegularCallManager* calls = CRegularCallManager::GetInstance();
    SRegularCall call;
    if (calls == nullptr || !InitCall(&call, m_callSequence % 10, 10, callback, argument)) return CRegularCallManager::kNoId;
    // The number runs from 0 to 9 and then starts over, so calls posted in a row get different
    // ones. It advances once InitCall has accepted the call, even if AddCall then turns it down.
    m_callSequence = (m_callSequence + 1) % 10;
    return calls->AddCall(call);
}

void CBattle::CountActorUnits() {
    m_actorUnitCount = 0;
    for (std::uint32_t actor = 0; actor < kActorCount; ++actor) {
        const std::uint32_t slot = m_actorEntries[actor].GetUnitSlot();
        // A unit is counted when the actor's entry and the unit name each other, so an entry still
        // pointing at a unit that has moved to another actor is left out.
        if (slot < kArmyCount && m_armies[slot].GetActorId() == static_cast<std::int32_t>(actor)) ++m_actorUnitCount;
    }
}

void CBattle::UpdateUnits() {
    // The frame step counts sixtieths of a second: a step of 2 gives about 0.033 s.
    const float seconds = static_cast<float>(GetFrameStep()) / 60.0f;
    UpdateAllWaves(seconds);
    UpdateAllSpawnPoints(seconds);
    CountActorUnits();
    for (CArmy& army : m_armies) army.Update();
    for (CMob& mob : m_mobs) mob.UpdateEngagement();
    ++m_frameCounter;
}
