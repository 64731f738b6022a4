/*
 * Carries out the paragraph commands that act on units, spawn groups, spawn points and areas of
 * the running battle. The dispatcher at the end takes a command as words, opcode first, checks the
 * operands and either calls a helper above it or works on the battle's objects directly. The
 * helpers keep no state of their own: they fetch the battle, the players and the AI manager on
 * each call and test them for null. A refused operand is passed over silently, and its opcode
 * still counts as handled.
 */
#include "game/battle/scene/ParagraphUnitCommands.h"

#include "game/battle/AreaRouteTable.h"
#include "game/battle/ArmySpawn.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleServices.h"
#include "game/battle/FieldAreas.h"
#include "game/battle/FieldGrid.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/SpawnWaves.h"
#include "game/battle/UnitOrders.h"
#include "game/battle/ai/army/AlgArmy.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/battle/scene/ParagraphConditions.h"
#include "game/battle/scene/ParagraphManager.h"
#include "game/battle/scene/ParagraphPartyCommands.h"
#include "game/battle/scene/ParagraphPresenter.h"
#include "game/battle/scene/ParagraphRecords.h"
#include "game/render/CameraManager.h"
#include "game/render/ViewManager.h"
#include "game/sound/SituVoiceManager.h"

#include <algorithm>

namespace {

// Real unit slots lie below this value, so callers test a resolved slot with "less than". It also
// sizes the removal list.
constexpr std::uint32_t kNoCommandUnit = 536;
// Bits 1, 5, 6, 14 and 15; any one of them lets command 390 activate the unit. Bit 15 is also
// among the bits that command 960 sets on a stopped unit.
constexpr std::uint64_t kHeldBackMask = 0xC062;
constexpr std::uint64_t kUnitStoppedBits = (1ull << 15) | (1ull << 17);
constexpr std::uint32_t kGuardianFlag2 = 1u << 8;
constexpr std::uint32_t kArmsFirstSlot = 488;
// Areas run from 0 to 159; 160 itself marks an empty entry in a spawn group's area lists.
constexpr std::uint32_t kAreaSlots = 160;

// Accepts null, so the result of a lookup can be passed in unchecked.
bool IsCommandUnitAlive(const CArmy* army) { return army != nullptr && army->IsActive() && army->IsOnSide(); }
// The stricter test: the unit must also carry none of the blocking flags. Commands choose between
// the two, so swapping one for the other changes which units they reach.
bool IsCommandUnitFree(const CArmy* army) { return IsCommandUnitAlive(army) && (army->GetFlags() & CArmy::kAliveBlockMask) == 0; }

// Returns the record whether or not its AI is running; StopUnit needs this to find a stopped one
// and start it again.
CAlgArmy* CommandAiRecord(std::uint32_t slot) {
    CAlgManager* ai = CAlgManager::GetInstance();
    return ai != nullptr ? ai->GetArmy(slot) : nullptr;
}
// The AI record of an accepted unit whose AI is on.
CAlgArmy* RunningAiRecord(std::uint32_t slot) {
    CAlgArmy* record = slot < kNoCommandUnit ? CommandAiRecord(slot) : nullptr;
    return record != nullptr && record->IsRunning() ? record : nullptr;
}

// Turns eighths of a circle into radians between -pi and pi. 2 gives 90 degrees, 6 gives 270 and
// so -90, and 8 gives 360 and so 0; -1 and 9 are out of range and also give 0. The product is
// 64-bit so that a huge operand cannot overflow.
float CommandDirection(std::int32_t eighths) {
    std::int64_t degrees = static_cast<std::int64_t>(eighths) * 45;
    if (degrees < 0 || degrees > 360) degrees = 0;
    if (degrees > 180) degrees -= 360;
    return static_cast<float>(degrees) * 0.0174532925f;
}

// A spawn point of the battle that the stage placed (its kind set).
S_SPAWN_POINT* UsedSpawnPoint(std::int32_t index) {
    // The cast makes a negative index large, so one comparison rejects both ends.
    if (static_cast<std::uint32_t>(index) > 63) return nullptr;
    S_SPAWN_POINT* point = GetSpawnPoint(static_cast<std::uint32_t>(index));
    return point != nullptr && point->kind != -1 ? point : nullptr;
}

// Uses the side player 0 is on, which need not be side 0. The result may be the no-unit value, so
// callers check it before giving an order.
std::uint32_t PlayerSideLead() {
    const CPlayerManager* players = CPlayerManager::GetInstance();
    const CBattle* world = CBattle::GetInstance();
    if (players == nullptr || world == nullptr) return kNoCommandUnit;
    const S_BATTLE_SIDE* side = world->GetSide(static_cast<std::uint32_t>(players->GetSideIndex(0)));
    return side != nullptr ? side->lead : kNoCommandUnit;
}

// Takes the first empty entry. A full list drops the area, and an area already listed is entered
// again.
void AppendAreaSlot(std::uint32_t (&list)[8], std::uint32_t area) {
    for (std::uint32_t& entry : list) {
        if (entry != kAreaSlots) continue;
        entry = area;
        return;
    }
}

void GiveUnitArea(std::uint32_t slot, std::uint32_t area, bool bothLists) {
    CAlgArmy* record = CommandAiRecord(slot);
    if (record == nullptr) return;
    record->AppendRouteArea(area);
    if (bothLists) record->AppendSpareRoute(area);
}

// Every active, free unit of spawn group w1 and the group's own lists get the area.
void GiveGroupArea(std::int32_t group, std::uint32_t area, bool bothLists) {
    CBattle* world = CBattle::GetInstance();
    S_SPAWN_WAVE* wave = static_cast<std::uint32_t>(group) <= 63 ? GetSpawnWave(static_cast<std::uint32_t>(group)) : nullptr;
    // An area of 160 or more has to stop here, since storing 160 would look like an empty entry.
    if (world == nullptr || wave == nullptr || area >= kAreaSlots) return;
    FixedArray<std::uint32_t>& units = world->GetAllUnits();
    for (std::int32_t i = 0; i < units.GetCount(); ++i) {
        const std::uint32_t slot = units.Get(i);
        const CArmy& army = world->GetArmy(slot);
        if (army.GetWaveIndex() == group && army.IsActive() && (army.GetFlags() & CArmy::kAliveBlockMask) == 0)
            GiveUnitArea(slot, area, bothLists);
    }
    // The group's own lists are filled even when none of its units matched above.
    AppendAreaSlot(wave->areaLists[0], area);
    if (bothLists) AppendAreaSlot(wave->areaLists[1], area);
}

// The units of one side inside a rectangle of cells, collected before any goes: a
// removal changes the lists being walked.
void RemoveUnitsInCells(const SCellRect& rect, std::uint32_t sideIndex) {
    CBattle* world = CBattle::GetInstance();
    const S_BATTLE_SIDE* side = world != nullptr ? world->GetSide(sideIndex) : nullptr;
    if (side == nullptr) return;
    // Room for one entry per slot, with the loop also bounded by the count, so the array cannot
    // overrun.
    std::uint32_t doomed[kNoCommandUnit];
    std::uint32_t count = 0;
    for (std::int32_t i = 0; i < side->units.GetCount() && count < kNoCommandUnit; ++i) {
        const std::uint32_t slot = side->units.Get(i);
        const CArmy* army = world->GetArmyOrNull(slot);
        if (!IsCommandUnitFree(army) || static_cast<std::uint32_t>(army->GetSide()) != sideIndex) continue;
        const SFieldCellPos cell = PositionToFieldCell(army->GetPosition().x, army->GetPosition().z);
        // Both edges count: x0 10 and x1 12 take in cells 10, 11 and 12. Corners given the wrong
        // way round match no cell.
        if (cell.x >= rect.x0 && cell.x <= rect.x1 && cell.z >= rect.z0 && cell.z <= rect.z1) doomed[count++] = slot;
    }
    for (std::uint32_t i = 0; i < count; ++i) RemoveArmyUnit(doomed[i]);
}

// The unit stands at the highest of the ground, the terrain and the area cell there,
// raised by its height offset; player 0's own unit takes view 0's camera back.
void PlaceCommandUnit(CArmy& army, std::int32_t x, std::int32_t z, std::int32_t direction) {
    // A cell step is 100 units of position, so operand 12 becomes 1200. The 64-bit product keeps
    // large operands from overflowing.
    const float px = static_cast<float>(static_cast<std::int64_t>(x) * 100);
    const float pz = static_cast<float>(static_cast<std::int64_t>(z) * 100);
    const IBattleServices& services = GetBattleServices();
    const float offset = static_cast<float>(army.GetHeightOffset());
    // The offset is added to the terrain and area heights but not to the floor of 0. With both
    // heights at -80 and an offset of 50 the unit stands at 0; with terrain at 30 it stands at 80.
    const float y = std::max({0.0f, services.GetTerrainHeight(px, pz) + offset, services.GetAreaCellValue(px, pz) + offset});
    MoveUnitTo(army.GetSlot(), Vector4{px, y, pz, 1.0f}, CommandDirection(direction));
    // For any other unit the camera is left as it is.
    if (army.GetSlot() != ResolveUnitOperand(9999)) return;
    const CViewManager* views = CViewManager::Get();
    if (CCameraManager* cameras = CCameraManager::Get(); cameras != nullptr && views != nullptr && views->IsViewEnabled(0))
        cameras->ResetToNormalView(0);
}

// A group at a closed point ends at once; with w9 the AI's area distances are worked
// out again, since the groups its rules counted on will not come.
void StartGroups(const std::int32_t* w) {
    const S_SPAWN_WAVE::SStartRequest request{w[6], w[7], w[8] & 0xFF};
    // Up to five groups per command; an operand outside 0..63 is skipped and the ones after it
    // still run.
    for (std::uint32_t i = 1; i <= 5; ++i) {
        if (static_cast<std::uint32_t>(w[i]) > 63) continue;
        S_SPAWN_WAVE* wave = GetSpawnWave(static_cast<std::uint32_t>(w[i]));
        if (wave == nullptr) continue;
        const S_SPAWN_POINT* point = wave->GetWaveSpawnPoint();
        // Read before the start, so the test sees the point as the command found it, whatever
        // StartWave goes on to do.
        const bool closed = point != nullptr && point->kind != -1 && point->state == 2;
        (void)wave->StartWave(request);
        if (AreaRouteTable* routes = closed && w[9] != 0 ? GetAreaRouteTable() : nullptr) routes->Invalidate();
    }
}

void StopGroup(std::int32_t group) {
    S_SPAWN_WAVE* wave = static_cast<std::uint32_t>(group) <= 63 ? GetSpawnWave(static_cast<std::uint32_t>(group)) : nullptr;
    // A group that is not running is left alone, so stopping it twice has no further effect.
    if (wave == nullptr || !wave->IsRunning()) return;
    wave->StopWave();
    wave->UpdateWaveFinished();
}

void SetArmsUnit(std::int32_t index, bool enabled) {
    CBattle* world = CBattle::GetInstance();
    // Indexes 0..15 stand for slots 488..503.
    CArmy* army = world != nullptr && static_cast<std::uint32_t>(index) <= 15 ? world->GetArmyOrNull(kArmsFirstSlot + static_cast<std::uint32_t>(index)) : nullptr;
    if (army == nullptr) return;
    if (enabled) {
        // Bit 32 means switched off, so enabling clears it. The charges are reset on every enable,
        // even if the unit was already on.
        army->ClearFlags(1ull << 32);
        army->ResetCharges();
    } else {
        army->SetFlags(1ull << 32);
    }
}

// Only ever raises the gauge. With a gauge size of 100, level 1 asks for 100 and higher levels for
// 101, so a unit at 30 gains 70 or 71; level 0 adds nothing to a gauge that is not negative.
void RaiseGauge(CArmy& army, std::int32_t level) {
    const std::int32_t g = CArmy::GetGaugeSize();
    const std::int32_t needed = level == 0 ? 0 : level == 1 ? g : g + 1;
    if (army.GetGauge() < needed) (void)army.AddGaugePoints(needed - army.GetGauge());
}

// The flags change even for a unit without an AI record. The AI itself is stopped only if running
// and started only if not, so repeating the command does not restart it.
void StopUnit(CArmy& army, bool stop) {
    CAlgArmy* record = CommandAiRecord(army.GetSlot());
    if (stop) {
        army.SetFlags(kUnitStoppedBits);
        if (record != nullptr && record->IsRunning()) record->Stop();
    } else {
        army.ClearFlags(kUnitStoppedBits);
        if (record != nullptr && !record->IsRunning()) (void)InitUnitAi(&army, false);
    }
}

// A guardian called off its point: at the player side's leader (w2 0) or held by its
// flag 12 (w2 1); either way the point closes.
void ReleaseGuardian(S_SPAWN_POINT& point, std::int32_t mode) {
    CBattle* world = CBattle::GetInstance();
    CArmy* guardian = world != nullptr ? world->GetArmyOrNull(point.guardianSlot) : nullptr;
    CAlgArmy* record = guardian != nullptr ? RunningAiRecord(point.guardianSlot) : nullptr;
    if (record == nullptr || !guardian->IsActive() || (guardian->GetFlags() & CArmy::kAliveBlockMask) != 0) return;
    if (mode == 0) {
        const std::uint32_t lead = PlayerSideLead();
        // Leaves before the point is touched: with no leader to go to, the guardian keeps its post
        // and the point its state.
        if (lead >= kNoCommandUnit) return;
        record->IssueOrderOnUnit(1, lead, false);
        guardian->ClearFlags2(kGuardianFlag2);
    } else {
        guardian->SetFlags(1ull << 12);
    }
    point.SetState(2);
}

void RunScriptAction(const std::int32_t* w) {
    const std::uint32_t slot = ResolveUnitOperand(static_cast<std::uint32_t>(w[1]));
    const CBattle* world = CBattle::GetInstance();
    CAlgArmy* record = RunningAiRecord(slot);
    // Actions run from 0 to 5, and the unit needs a running AI as well as being free.
    if (record == nullptr || world == nullptr || !IsCommandUnitFree(world->GetArmyOrNull(slot)) || static_cast<std::uint32_t>(w[2]) > 5) return;
    const bool on = w[3] != 0;
    // The on/off operand matters to action 1 and to 3 and up; actions 0 and 2 ignore it.
    switch (w[2]) {
    case 0:
        if (CAlgManager* ai = CAlgManager::GetInstance()) (void)ai->AddScriptUnit(slot);
        break;
    case 1: record->SetFlag(23, on); break;
    case 2:
        if (const std::uint32_t lead = PlayerSideLead(); lead < kNoCommandUnit) record->IssueOrderOnUnit(5, lead, false);
        break;
    default: {
        // Actions 3, 4 and 5 map to flags 39, 40 and 41.
        const std::uint32_t bit = 36 + static_cast<std::uint32_t>(w[2]);
        if (on) record->MarkFlag(bit);
        else record->ClearFlag(bit);
        break;
    }
    }
}

void SpawnAtPoint(std::int32_t code, std::int32_t pointIndex) {
    const CUnitKey key = DecodeCommandUnitKey(code);
    const S_SPAWN_POINT* point = UsedSpawnPoint(pointIndex);
    // The point must be in state 1, so a point that has been closed (state 2) spawns nothing.
    if (key.kind == CUnitKey::kNone || point == nullptr || point->state != 1) return;
    SSpawnRequest request;
    request.key = key;
    request.position = point->position;
    request.facing = point->direction;
    request.spawnPointIndex = pointIndex;
    (void)SpawnUnit(request);
}

// The unit comes back from its start record at another cell.
void RedeployUnit(std::uint32_t slot, std::int32_t cx, std::int32_t cz) {
    CBattle* world = CBattle::GetInstance();
    // Only slots below 64 can come back this way, as the start records are looked up by slot; the
    // cell must lie in 0..127 on both axes.
    if (world == nullptr || slot >= 64 || static_cast<std::uint32_t>(cx) >= 128 || static_cast<std::uint32_t>(cz) >= 128) return;
    // A copy, so that moving the position below leaves the scenario's own start record as it was.
    S_PLACEMENT_RECORD record = world->GetScenarioObjects().placements[slot];
    record.position = FieldCellCenterVector(static_cast<std::uint32_t>(cx), static_cast<std::uint32_t>(cz));
    const CArmy& army = world->GetArmy(slot);
    // A unit still standing is removed first, so that its slot is vacant before the new one is
    // spawned into it.
    if (army.IsActive() && army.IsOnSide()) RemoveArmyUnit(slot);
    (void)SpawnIntoSlot(slot, record);
}

} // namespace

// The result tells whether the opcode belongs here, not whether anything happened; false leaves it
// to the caller.
bool RunParagraphUnitCommand(CParagraphManager& manager, const std::int32_t* w) {
    CBattle* world = CBattle::GetInstance();
    // Reads an operand as unsigned, so that an upper bound alone also turns away negative values.
    const auto u = [w](std::uint32_t i) { return static_cast<std::uint32_t>(w[i]); };
    // A command of one word has no operand to read.
    CArmy* army = GetEventCommandBytes(w[0]) >= 8 ? GetUnitOperandArmy(u(1)) : nullptr;
    // The army above is looked up from the first operand whatever that operand means for the
    // opcode, so only the cases whose first operand names a unit may use it.
    switch (w[0]) {
    case 120:
        if (const S_SPAWN_POINT* point = UsedSpawnPoint(w[1]); point != nullptr && point->state == 1)
            manager.GetPresenter().AddPing(point->position.x, point->position.z, CParagraphManager::kNoUnit);
        return true;
    case 355:
        if (world != nullptr && u(1) <= 99) world->GetSide(0)->leadFamilyOverride = w[1];
        return true;
    case 320:
    case 330:
    case 340:
        // An area set opens (1) or closes held (3) or lost (2).
        if (world != nullptr && u(1) <= 31) (void)world->SetAreaGroupKind(u(1), w[0] == 320 ? 1 : w[0] == 330 ? 3 : 2);
        return true;
    case 400: SpawnAtPoint(w[1], w[2]); return true;
    case 920:
        if (const std::uint32_t slot = ResolveUnitOperand(u(1)); slot < kNoCommandUnit) RedeployUnit(slot, w[2], w[3]);
        return true;
    case 390:
        if (IsCommandUnitAlive(army) && (army->GetFlags() & kHeldBackMask) != 0 && world != nullptr) world->ActivateUnit(army->GetSlot());
        return true;
    case 420:
        if (IsCommandUnitAlive(army)) RemoveArmyUnit(army->GetSlot());
        return true;
    case 440:
        // All four cell bounds must fit 0..127 and the side must be 0 or 1; a single bad operand
        // cancels the whole removal.
        if (u(1) <= 127 && u(2) <= 127 && u(3) <= 127 && u(4) <= 127 && u(5) <= 1) RemoveUnitsInCells(SCellRect{u(1), u(2), u(3), u(4)}, u(5));
        return true;
    case 470:
        if (IsCommandUnitAlive(army)) PlaceCommandUnit(*army, w[2], w[3], w[4]);
        return true;
    case 500: StartGroups(w); return true;
    case 510:
        // The cap can only come down: at 10, an operand of 6 makes it 6 and an operand of 12
        // leaves it at 10.
        if (CAlgArmy* record = RunningAiRecord(ResolveUnitOperand(u(1))); record != nullptr && record->m_capValue > w[2]) record->m_capValue = w[2];
        return true;
    case 520: StopGroup(w[1]); return true;
    case 700: SetArmsUnit(w[1], w[2] != 0); return true;
    case 720:
        if (IsCommandUnitFree(army)) {
            if (w[2] != 0) army->SetFlags2(1u << 14);
            else army->ClearFlags2(1u << 14);
        }
        return true;
    case 730:
        if (IsCommandUnitAlive(army) && army->IsPartyMember()) {
            if (w[2] != 0) army->SetFlags2(1u << 15);
            else army->ClearFlags2(1u << 15);
        }
        return true;
    case 740:
        if (CPlayerManager* players = CPlayerManager::GetInstance()) {
            // Stops after two players even if there are more, and the side test skips a player
            // whose side index is negative or above 1.
            for (std::uint32_t p = 0; p < players->GetPlayerCount() && p < 2; ++p) {
                if (static_cast<std::uint32_t>(players->GetSideIndex(p)) <= 1) players->SetStateBit(p, 7, (w[1] & 0xFF) != 0);
            }
        }
        return true;
    case 820:
        // Operand 0 is the one value that does anything here.
        if (CCameraManager* cameras = CCameraManager::Get(); cameras != nullptr && w[1] == 0) cameras->WriteRequest(0, CCameraManager::kWorldMap, 0);
        return true;
    case 880:
        // The operand is inverted: nonzero switches the situation's voice off, 0 switches it on.
        if (CSituVoiceManager* voices = CSituVoiceManager::GetInstance(); voices != nullptr && u(1) <= 25) voices->SetSituationEnabled(u(1), w[2] == 0);
        return true;
    case 940:
        if (IsCommandUnitAlive(army) && u(2) <= 4) RaiseGauge(*army, w[2]);
        return true;
    case 950:
        // The value is stored in scenarios 4 and 490 and ignored in others.
        if (const CBattleEnv* env = CBattleEnv::GetInstance(); env != nullptr && IsCommandUnitAlive(army) && (env->GetScenarioId() == 4 || env->GetScenarioId() == 490))
            army->SetScenarioValue(w[2]);
        return true;
    case 960:
        if (IsCommandUnitAlive(army)) StopUnit(*army, w[2] != 0);
        return true;
    case 1020:
        if (const S_SPAWN_POINT* point = UsedSpawnPoint(w[1]); point != nullptr && point->state == 1 && u(2) <= 15)
            manager.GetPresenter().SetFixedMarker(u(2), point->position.x, point->position.z, CParagraphManager::kNoUnit);
        return true;
    case 1160:
        if (S_SPAWN_POINT* point = UsedSpawnPoint(w[1]); point != nullptr && u(2) <= 2) {
            point->SetState(w[2]);
            // Closing a point also ends its effects; the other two states leave them alone.
            if (w[2] == 2) point->StopEffects();
        }
        return true;
    case 1180:
        // The mode is limited to 0 and 1 here because ReleaseGuardian treats whatever is not 0 as
        // the second mode.
        if (S_SPAWN_POINT* point = UsedSpawnPoint(w[1]); point != nullptr && u(2) <= 1) ReleaseGuardian(*point, w[2]);
        return true;
    case 1500:
        if (u(1) <= 31) (void)PlaceSquad(w[1]);
        return true;
    case 1800:
        // The stored value keeps just the low 16 bits, so 65537 is stored as 1.
        if (S_BATTLE_AREA* area = world != nullptr ? world->GetArea(u(1)) : nullptr; area != nullptr && area->IsValid())
            area->scriptValue = static_cast<std::uint16_t>(w[2]);
        return true;
    case 1810:
        if (CAlgArmy* record = RunningAiRecord(ResolveUnitOperand(u(1)))) record->m_scriptParam = w[2];
        return true;
    case 1820:
        if (CAlgManager* ai = CAlgManager::GetInstance(); ai != nullptr && u(1) <= 5) ai->SetScriptParam(u(1), w[2]);
        return true;
    case 1840: RunScriptAction(w); return true;
    case 1860:
    // 1860 adds to the route list alone, 1870 to the spare list as well; 1880 and 1890 split the
    // same way for a single unit.
    case 1870: GiveGroupArea(w[1], u(2), w[0] == 1870); return true;
    case 1880:
    case 1890:
        // The area is checked here because GiveUnitArea passes it on unchecked.
        if (IsCommandUnitFree(army) && u(2) < kAreaSlots) GiveUnitArea(army->GetSlot(), u(2), w[0] == 1890);
        return true;
    case 1900: RegroupPartyAtPlayer(); return true;
    case 1910:
        if (IsCommandUnitFree(army)) {
            // Does not ask for a running AI, so a stopped unit's routes are cleared too.
            if (CAlgArmy* record = CommandAiRecord(army->GetSlot())) {
                record->ClearRoute();
                record->ClearSpareRoute();
            }
        }
        return true;
    default: return false;
    }
}
