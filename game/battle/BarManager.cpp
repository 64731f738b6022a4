/*
 * Runs a visit to the bar as a small state machine. Begin starts a visit and RequestLeave ends it,
 * while Step carries out one state per call: the field is emptied, a short wait passes, and then
 * the members are spawned or the visit is closed. The member list is drawn at random from the
 * party roster when a visit starts and is what the seating reads. Seated units carry a flag that
 * RollSpecialEvent later asks for. Work outside the battle tables goes through replaceable hooks.
 */
#include "game/battle/BarManager.h"

#include "game/battle/ArmySpawn.h"
#include "game/battle/Battle.h"
#include "game/battle/ChangeUnitCtrl.h"
#include "game/data/CharacterFixData.h"
#include "game/data/CharacterIndex.h"
#include "game/data/PlayRecord.h"
#include "game/data/SaveDataAccessors.h"
#include "source/system/Random.h"

namespace {

IBarHooks g_neutralHooks;
// Never null: SetBarHooks puts the neutral hooks back when given null, so callers use the
// reference without a test. The pointer does not own its target, which must outlive its use here.
IBarHooks* g_hooks = &g_neutralHooks;

struct SBarSeat {
    float x, z, facing;
};

// The camp scene's bar places, taken in member order; the last three share one spot.
constexpr SBarSeat kSeats[CBarManager::kMembers] = {
    {9560.0f, 12250.0f, 0.0f},   {9500.0f, 12440.0f, 2.84f},  {8840.0f, 13180.0f, 2.0f},
    {9628.0f, 13690.0f, 3.0f},   {8722.0f, 12092.0f, 0.9f},   {8670.0f, 12450.0f, -0.56f},
    {9263.0f, 12886.0f, 0.88f},  {9114.0f, 13080.0f, 2.64f},  {9279.0f, 13283.0f, -2.74f},
    {10300.0f, 13030.0f, 2.36f}, {10080.0f, 11820.0f, -0.33f}, {8906.0f, 12224.0f, -2.2f},
    {9000.0f, 13500.0f, 0.0f},   {9000.0f, 13500.0f, 0.0f},   {9000.0f, 13500.0f, 0.0f},
};

// Named-unit entries as the camp numbers them, counted from the four party slots
// that precede the list: 47 is the player's current unit, 47 and 96 stay on the field.
constexpr std::uint32_t kPartySlotsBefore = 4;
// This is list entry 43, as 47 counts the four party slots.
constexpr std::uint32_t kCurrentUnitEntry = 47 - kPartySlotsBefore;
constexpr std::uint32_t kKeptEntry = 96 - kPartySlotsBefore;
// The member whose seat the town's second follower walks to.
constexpr std::int32_t kFollowerNamedIndex = 88;
// Set on each spawned member by SeatMembers and required by RollSpecialEvent, so other family
// units on the field cannot trigger the event.
constexpr std::uint32_t kSeatedFlag2 = 1u << 16;
constexpr std::uint32_t kOtherProtagonistSlot = 8;
constexpr std::int16_t kSpecialLevel = 35;
constexpr std::uint16_t kSpecialVisits = 10;
constexpr std::int32_t kSpecialPercent = 10;

// Side-0 helpers leave while the bar fills or empties; the slots are taken first
// because a removal changes the lists the walk reads.
void RemoveUncontrolledHelpers() {
    CBattle* world = CBattle::GetInstance();
    if (world == nullptr) return;
    const std::uint32_t keptA = world->GetFamilyUnitSlot(kCurrentUnitEntry);
    const std::uint32_t keptB = world->GetFamilyUnitSlot(kKeptEntry);
    // Has room for every army slot, so the walk cannot overrun it.
    std::uint32_t slots[CBattle::kArmyCount];
    std::uint32_t count = 0;
    for (std::uint32_t slot = 0; slot < CBattle::kArmyCount; ++slot) {
        const CArmy& army = world->GetArmy(slot);
        if (!army.IsActive() || army.GetSide() != 0 || army.IsPlayerControlled()) continue;
        if (slot == keptA || slot == keptB) continue;
        slots[count++] = slot;
    }
    for (std::uint32_t i = 0; i < count; ++i) RemoveArmyUnit(slots[i]);
}

// Looks only through the shared-HP list. Ids are compared as 16 bits, the width SeatMembers uses
// when it makes the key.
bool IsFamilyOnField(CBattle& world, std::int32_t familyId) {
    FixedArray<std::uint32_t>& shared = world.GetSharedHpUnits();
    for (std::int32_t i = 0; i < shared.GetCount(); ++i) {
        const CArmy* army = world.GetArmyOrNull(shared.Get(i));
        if (army != nullptr && army->IsFamily() && army->GetKey().id == static_cast<std::uint16_t>(familyId)) return true;
    }
    return false;
}

} // namespace

void SetBarHooks(IBarHooks* hooks) { g_hooks = hooks != nullptr ? hooks : &g_neutralHooks; }

IBarHooks& GetBarHooks() { return *g_hooks; }

void CBarManager::ClearMembers() {
    for (std::int32_t& member : m_members) member = -1;
    m_memberCount = 0;
}

// Besides the visit itself this forgets which members had their try and whether the event came up.
// Begin leaves those two alone, so they last over several visits.
void CBarManager::Init() {
    ClearMembers();
    m_timer = 0;
    for (std::uint8_t& done : m_memberDone) done = 0;
    m_specialRolled = 0;
    m_state = kIdle;
}

// Refused while a visit is under way, so its member list is not cleared halfway.
bool CBarManager::Begin() {
    if (m_state != kIdle) return false;
    ClearMembers();
    m_timer = 0;
    m_state = kBuildMembers;
    return true;
}

// Accepted only once the members are seated; a request during the waiting steps returns false and
// is not remembered.
bool CBarManager::RequestLeave() {
    if (m_state != kSeated) return false;
    m_state = kClearField;
    return true;
}

// Collects roster members other than the protagonist and those already on the field, each once,
// then draws the seats from them. Without save data or a party the list stays empty and the visit
// goes on with no members.
void CBarManager::BuildMemberList() {
    ClearMembers();
    const CGameSaveData* data = GetCurrentGameData();
    const CPartyFormation* party = GetCurrentPartyFormation();
    if (data == nullptr || party == nullptr) return;
    CBattle* world = CBattle::GetInstance();
    const std::int32_t protagonist = data->GetProtagonistFamilyId();
    std::int32_t candidates[kCandidates];
    std::uint32_t count = 0;
    for (std::int32_t i = 0; i < party->GetRosterCount() && count < kCandidates; ++i) {
        const std::int32_t family = party->GetRosterFamilyId(i);
        if (family < 0 || family > 99 || family == protagonist) continue;
        if (world != nullptr && IsFamilyOnField(*world, family)) continue;
        bool taken = false;
        for (std::uint32_t c = 0; c < count; ++c) taken = taken || candidates[c] == family;
        if (!taken) candidates[count++] = family;
    }
    // A fresh seating order every visit.
    const std::uint32_t seats = count < kMembers ? count : kMembers;
    // The number of seats is fixed before the loop because count shrinks with each draw. With 20
    // candidates and 15 seats the first draw is among 20 and the last among 6.
    for (std::uint32_t n = 0; n < seats; ++n) {
        const std::uint32_t pick = RandomInt(static_cast<std::int32_t>(count));
        m_members[m_memberCount++] = candidates[pick];
        // Closing the gap keeps the remaining candidates in one run and stops anyone from being
        // drawn twice.
        for (std::uint32_t c = pick; c + 1 < count; ++c) candidates[c] = candidates[c + 1];
        --count;
    }
}

void CBarManager::SeatMembers() {
    CBattle* world = CBattle::GetInstance();
    if (world == nullptr) return;
    const CAllFamilyData* families = CAllFamilyData::GetInstance();
    for (std::uint32_t i = 0; i < m_memberCount; ++i) {
        SSpawnRequest request;
        request.side = 0;
        request.key = CUnitKey::Make(static_cast<std::uint16_t>(m_members[i]), CUnitKey::kFamilyMember);
        request.position = {kSeats[i].x, 0.0f, kSeats[i].z, 1.0f};
        request.facing = kSeats[i].facing;
        const std::uint32_t slot = SpawnUnit(request);
        CArmy* army = world->GetArmyOrNull(slot);
        // A failed spawn leaves its seat empty; the others keep theirs, since seats go by member
        // index.
        if (army == nullptr) continue;
        army->SetFlags2(kSeatedFlag2);
        const std::int32_t named = families != nullptr ? families->GetNamedIndex(m_members[i]) : -1;
        if (named < 0 || named >= 100) continue;
        // Records the new slot under the member's named index, where GetFamilyUnitSlot looks it
        // up.
        world->SetFamilyUnitSlot(static_cast<std::uint32_t>(named), slot);
        if (named == kFollowerNamedIndex) GetBarHooks().SetFollowerSeat(request.position);
    }
}

// Gives the current unit an actor when it has none, then resets the actor. The second test is
// needed because attaching may fail. The unit is still there to be found because
// RemoveUncontrolledHelpers spares its entry.
void CBarManager::PrepareCurrentUnit() {
    CBattle* world = CBattle::GetInstance();
    CArmy* unit = world != nullptr ? world->GetArmyOrNull(world->GetFamilyUnitSlot(kCurrentUnitEntry)) : nullptr;
    if (unit == nullptr || !unit->IsActive()) return;
    if (!unit->IsActorBacked()) {
        if (CChangeUnitCtrl* actors = CChangeUnitCtrl::GetInstance())
            (void)actors->AttachActorToUnitSlot(unit->GetSlot(), unit->GetPosition(), unit->GetDirection(), nullptr);
    }
    if (unit->IsActorBacked()) GetBarHooks().ResetActor(static_cast<std::uint32_t>(unit->GetActorId()));
}

void CBarManager::Step() {
    // Entering and leaving take the same steps: the field emptied, seven steps of
    // waiting, one more; each state is followed by the next one.
    switch (m_state) {
    case kBuildMembers:
        // The list is built before the helpers are removed, so families on the field at this
        // moment are still seen by IsFamilyOnField and left out.
        BuildMemberList();
        [[fallthrough]];
    case kClearField:
        RemoveUncontrolledHelpers();
        m_timer = 0;
        // The same line leads to the entering wait from kBuildMembers and to the leaving wait from
        // kClearField, so the order of the state values matters.
        ++m_state;
        break;
    case kEnterWait:
    case kLeaveWait:
        // The timer was zeroed when the field was emptied and is raised before the test, so the
        // seventh call moves on.
        if (++m_timer >= kWaitSteps) ++m_state;
        break;
    case kEnterLast:
    case kLeaveLast: ++m_state; break;
    case kSeat:
        SeatMembers();
        GetBarHooks().OnBarMembersSeated();
        PrepareCurrentUnit();
        m_focusWord = 5;
        m_state = kSeated;
        break;
    case kClose:
        GetBarHooks().OnBarClosed(1);
        GetBarHooks().InitPartySlots();
        m_state = kIdle;
        break;
    default: break; // seated waits for the leave request, idle for the next visit
    }
}

// Returns 0 for no event, else 1 or 2. The tests before the roll use nothing up: a member who
// fails one can be asked again later.
std::int32_t CBarManager::RollSpecialEvent(std::uint32_t unitSlot) {
    CBattle* world = CBattle::GetInstance();
    const CArmy* army = world != nullptr ? world->GetArmyOrNull(unitSlot) : nullptr;
    if (m_specialRolled != 0 || army == nullptr || !army->IsActive() || !army->IsOnSide() || !army->IsFamily()) return 0;
    if ((army->GetFlags2() & kSeatedFlag2) == 0) return 0;
    const std::int32_t slot = FamilyIdToCharacterIndex(army->GetKey().id);
    if (slot < 0 || slot >= static_cast<std::int32_t>(kCharacterSlots)) return 0;
    const CCharacterRecord* record = GetCharacterRecord(slot);
    if (record == nullptr || record->joined == 0) return 0;
    // Character 8 also needs the protagonist who was not chosen to have joined: record 1 when the
    // choice is 0, otherwise record 0.
    if (record->characterIndex == static_cast<std::int16_t>(kOtherProtagonistSlot)) {
        const CGameSaveData* data = GetCurrentGameData();
        const CCharacterRecord* other = data != nullptr ? GetCharacterRecord(data->protagonistChoice == 0 ? 1 : 0) : nullptr;
        if (other == nullptr || other->joined == 0) return 0;
    }
    const CPlayRecord* play = GetPlayRecordBlock();
    const auto index = static_cast<std::uint32_t>(slot);
    if (m_memberDone[index] != 0 || record->level < kSpecialLevel || play == nullptr ||
        play->GetCharacterCounter(index) < kSpecialVisits)
        return 0;
    // Marked before the roll, so each member gets a single try at 10 percent, won or lost, until
    // Init.
    m_memberDone[index] = 1;
    if (!RandomChance(kSpecialPercent)) return 0;
    // One success ends the rolls for all members until Init.
    m_specialRolled = 1;
    // The shift binds before the mask, so this reads the character's own bit: for index 3, flags
    // of 0x8 give 2 and flags of 0 give 1.
    return (play->flags5092 >> index & 1u) != 0 ? 2 : 1;
}
