// The army, side, player, area, AI and collision answers of the battle for the actor
// layer. Every missing link answers the interface's neutral value.
#include "game/battle/AlgArmy.h"
#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleActionWorld.h"
#include "game/battle/BattleCollisionWorld.h"
#include "engine/math/VectorOperators.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/CollisionWorld.h"
#include "game/action/core/CollisionObjectVisitor.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/PlayerManager.h"
#include "platform/Thread.h"
#include "source/system/LogFile.h"

namespace {

// Shared lookup for the const getters below. It fetches the battle again on each call and keeps
// nothing, so both a missing battle and an empty slot come back as null, and each getter turns
// that into its own neutral answer.
const CArmy* BattleWorldArmy(std::uint32_t slot) {
    const CBattle* battle = CBattle::GetInstance();
    return battle != nullptr ? battle->GetArmyOrNull(slot) : nullptr;
}
// Same lookup on the mutable battle, for the commands that change an army. The callers only borrow
// the pointer for one call and ignore a null, so a command for an absent army does nothing.
CArmy* BattleWorldArmyMutable(std::uint32_t slot) {
    CBattle* battle = CBattle::GetInstance();
    return battle != nullptr ? battle->GetArmyOrNull(slot) : nullptr;
}

} // namespace

void CBattleActionWorld::EndArmyCategory6Mode(std::uint32_t armySlot) {
    CArmy* army = BattleWorldArmyMutable(armySlot);
    if (army == nullptr) return;
    // Which units close a special attack (and so take the release flags and lose their
    // hit counts): a reader of the log can tell the AI's units never play one.
    LogPrintf(GetLog(), "Battle Units : %u (side %d) ends its special attack\n", armySlot, static_cast<int>(army->GetSide()));
    army->EndCategory6Mode();
}
void CBattleActionWorld::EndArmyCategory14Mode(std::uint32_t armySlot) {
    CArmy* army = BattleWorldArmyMutable(armySlot);
    if (army == nullptr) return;
    // Runs before the log line, so the gauge level and points printed are those the army holds
    // after the call. The category 6 method above logs first and ends the mode afterwards.
    army->EndCategory14Mode();
    // The gauge's release: the level it was filled to is the level its special attack
    // strikes at (0 when it was released short of full).
    LogPrintf(GetLog(), "Battle Units : %u (side %d) enters its special state at gauge level %d (%d points)\n", armySlot,
              static_cast<int>(army->GetSide()), static_cast<int>(army->GetFullGaugeLevel(false)),
              static_cast<int>(army->GetGauge()));
}
void CBattleActionWorld::SetArmyFlag31AndClearCounter(std::uint32_t armySlot) {
    if (CArmy* army = BattleWorldArmyMutable(armySlot)) army->StartIdleCounterB();
}
void CBattleActionWorld::ResetArmyHitCounters(std::uint32_t armySlot) {
    if (CArmy* army = BattleWorldArmyMutable(armySlot)) army->ResetHitCounters();
}

// Turns a request queued on an actor into a condition on an army. Two forms are accepted: a
// condition id from 0 to 199, or, failing that, a condition argument from 0 to 99 with remove at
// 0. Anything else is dropped silently, as is a request without a battle, a condition manager or a
// target.
void CBattleActionWorld::ApplyConditionRequest(std::uint32_t actorIndex, const SPendingCondition& request) {
    // The entry names its target unit; the holder is the actor whose list held it.
    CBattle* battle = CBattle::GetInstance();
    CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
    if (battle == nullptr || conditions == nullptr || request.giverUnitSlot < 0) return;
    // giverUnitSlot is used here as an actor index and mapped to an army slot, and that army
    // receives the condition. The negative test above has to come first, because the cast would
    // turn -1 into a huge index.
    const std::uint32_t target = battle->GetActorArmySlot(static_cast<std::uint32_t>(request.giverUnitSlot));
    // kArmyCount or more means the actor belongs to no army, so there is nothing to apply to.
    if (target >= CBattle::kArmyCount) return;
    const std::uint32_t holder = battle->GetActorArmySlot(actorIndex);
    // The id is tested first, so a request that carries both a valid id and a valid argument only
    // adds the condition. With id -1, argument 12 and remove 0, the second branch is taken
    // instead.
    if (request.conditionId >= 0 && request.conditionId < 200) {
        // Mode 1 scales by the rate; the direct add keeps the factor 1.0. Either way
        // a condition asked for every frame renews the node it already has.
        ConditionRequest add;
        add.conditionId = request.conditionId;
        add.source = battle->GetArmyOrNull(holder);
        // remove acts as a mode selector here; neither branch takes a condition away. Only the
        // value 1 brings the rate in, and it then goes into both the factor and the base amount.
        add.factor = request.remove == 1 ? request.rate : 1.0f;
        // The scaled amount is cut toward zero: value 5 at rate 0.5 gives 2. In the other modes
        // the value passes through unchanged and never goes through float, so large integers keep
        // their exact value.
        add.baseAmount = request.remove == 1 ? static_cast<std::int32_t>(static_cast<float>(request.value) * request.rate)
                                             : request.value;
        (void)conditions->AddCondition(battle->GetArmyOrNull(target), add, nullptr, nullptr);
    } else if (request.conditionArg >= 0 && request.conditionArg <= 99 && request.remove == 0) {
        // Takes the army slot itself, not the army pointer that AddCondition gets, and carries no
        // source or factor.
        conditions->AddConditionArgument(target, request.conditionArg);
    }
}

// Returns false and leaves *flags untouched when there is no army, so a caller must test the
// result before reading the word. The other bool getters that fill an output behave alike, except
// GetArmyPosition.
bool CBattleActionWorld::GetArmyFlags(std::uint32_t armySlot, std::uint64_t* flags) const {
    const CArmy* army = BattleWorldArmy(armySlot);
    if (army == nullptr) return false;
    *flags = army->GetFlags();
    return true;
}
void CBattleActionWorld::SetArmyFlags(std::uint32_t armySlot, std::uint64_t mask) {
    if (CArmy* army = BattleWorldArmyMutable(armySlot)) army->SetFlags(mask);
}
void CBattleActionWorld::ClearArmyFlags(std::uint32_t armySlot, std::uint64_t mask) {
    if (CArmy* army = BattleWorldArmyMutable(armySlot)) army->ClearFlags(mask);
}
// The only flag command with an answer: it passes on the result of TakeFlags, and a missing army
// counts as false.
bool CBattleActionWorld::TakeArmyFlags(std::uint32_t armySlot, std::uint64_t mask) {
    CArmy* army = BattleWorldArmyMutable(armySlot);
    return army != nullptr && army->TakeFlags(mask);
}
bool CBattleActionWorld::GetArmySecondFlags(std::uint32_t armySlot, std::uint32_t* flags) const {
    const CArmy* army = BattleWorldArmy(armySlot);
    if (army == nullptr) return false;
    *flags = army->GetSecondFlags();
    return true;
}
// Absence is reported as kArmyCount, not as a negative number, so callers test for values of
// kArmyCount or more. GetLinkedArmySlot uses the same marker.
std::uint32_t CBattleActionWorld::GetArmyIndexOfSlot(std::uint32_t armySlot) const {
    const CArmy* army = BattleWorldArmy(armySlot);
    return army != nullptr ? army->GetArmyIndex() : CBattle::kArmyCount;
}
std::int32_t CBattleActionWorld::GetArmyActorId(std::uint32_t armySlot) const {
    const CArmy* army = BattleWorldArmy(armySlot);
    return army != nullptr ? army->GetActorId() : -1;
}
// A missing army reports side 2. A test for a negative side will therefore not detect absence.
std::int32_t CBattleActionWorld::GetArmySide(std::uint32_t armySlot) const {
    const CArmy* army = BattleWorldArmy(armySlot);
    return army != nullptr ? army->GetSide() : 2;
}
bool CBattleActionWorld::GetArmyUnitKey(std::uint32_t armySlot, CUnitKey* key) const {
    const CArmy* army = BattleWorldArmy(armySlot);
    if (army == nullptr) return false;
    *key = army->GetKey();
    return true;
}
std::uint32_t CBattleActionWorld::GetLinkedArmySlot(std::uint32_t armySlot) const {
    const CArmy* army = BattleWorldArmy(armySlot);
    return army != nullptr ? army->GetLinkedArmySlot() : CBattle::kArmyCount;
}
std::uint16_t CBattleActionWorld::GetArmyChargeCounter(std::uint32_t armySlot) const {
    const CArmy* army = BattleWorldArmy(armySlot);
    return army != nullptr ? army->GetChargeCounter() : 0;
}
void CBattleActionWorld::SetArmyValueA(std::uint32_t armySlot, std::int32_t value) {
    if (CArmy* army = BattleWorldArmyMutable(armySlot)) army->SetValueA(value);
}
// 160 stands for no area when the army is missing, the same number GetAreaIndexAt gives without a
// battle. The two must stay equal for callers that compare them.
std::int32_t CBattleActionWorld::GetArmyAreaIndex(std::uint32_t armySlot) const {
    const CArmy* army = BattleWorldArmy(armySlot);
    return army != nullptr ? static_cast<std::int32_t>(army->GetAreaIndex()) : 160;
}
std::int32_t CBattleActionWorld::GetArmyNavMode(std::uint32_t armySlot) const {
    const CArmy* army = BattleWorldArmy(armySlot);
    return army != nullptr ? army->GetNavMode() : 0;
}
// Writes the position in both cases: without an army it is the origin with w at 1, and only the
// return value tells that apart from an army standing there.
bool CBattleActionWorld::GetArmyPosition(std::uint32_t armySlot, Vector4* position) const {
    const CArmy* army = BattleWorldArmy(armySlot);
    *position = army != nullptr ? army->GetPosition() : Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    return army != nullptr;
}
// Copies the side's unit slots in list order and stops at max. With five units and max 3 the first
// three are written and 3 is returned, so a result equal to max may mean the list was cut.
std::uint32_t CBattleActionWorld::GetSideUnitSlots(std::uint32_t side, std::uint32_t* slots, std::uint32_t max) const {
    const CBattle* battle = CBattle::GetInstance();
    const S_BATTLE_SIDE* record = battle != nullptr ? battle->GetSide(side) : nullptr;
    if (record == nullptr) return 0;
    std::uint32_t n = 0;
    for (std::int32_t i = 0; i < record->units.GetCount() && n < max; ++i) slots[n++] = record->units.Get(i);
    return n;
}
// An army without an actor is moved through its mover alone.
std::int32_t CBattleActionWorld::GetArmyMoverMode(std::uint32_t armySlot) const {
    const CArmy* army = BattleWorldArmy(armySlot);
    if (army == nullptr) return 0;
    // Three answers: 0 for no army, 2 for an army whose actor id is negative, 1 for one with an
    // actor. Actor id 0 is valid and gives 1.
    return army->GetActorId() < 0 ? 2 : 1;
}
void CBattleActionWorld::ApplyArmyMove(std::uint32_t armySlot, const Vector4& position) {
    if (CArmy* army = BattleWorldArmyMutable(armySlot)) army->ApplyMove(position);
}
std::int32_t CBattleActionWorld::GetArmyBattleEntryClass(std::uint32_t armySlot) const {
    const CArmy* army = BattleWorldArmy(armySlot);
    return army != nullptr ? army->GetBattleEntryClass() : 0;
}

std::int32_t CBattleActionWorld::GetArmyGroundStateCode(std::uint32_t armySlot) const {
    const CArmy* army = BattleWorldArmy(armySlot);
    return army != nullptr ? army->GetGroundStateCode() : 0;
}

// Matches by condition id, while HasArmyCondition below matches by type, so the two numbers are
// not interchangeable. The army pointer is handed on as found, null included, and the manager
// decides the answer for it.
bool CBattleActionWorld::HasArmyConditionMatching(std::uint32_t armySlot, std::int32_t conditionId) const {
    const CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
    return conditions != nullptr && conditions->HasConditionId(BattleWorldArmy(armySlot), conditionId);
}

// The actor layer's "kind" of a condition is its condition type.
bool CBattleActionWorld::HasArmyCondition(std::uint32_t armySlot, std::int32_t kind) const {
    const CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
    return conditions != nullptr && conditions->HasCondition(BattleWorldArmy(armySlot), kind);
}
const CConditionData* CBattleActionWorld::FindArmyConditionData(std::uint32_t armySlot, std::int32_t kind) const {
    const CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
    return conditions != nullptr ? conditions->FindConditionData(BattleWorldArmy(armySlot), kind) : nullptr;
}
std::int32_t CBattleActionWorld::GetMaxArmyConditionValue(std::uint32_t armySlot, std::int32_t kind) const {
    const CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
    return conditions != nullptr ? conditions->GetMaxConditionValue(BattleWorldArmy(armySlot), kind) : 0;
}
float CBattleActionWorld::GetMaxArmyConditionAge(std::uint32_t armySlot, std::int32_t kind) const {
    const CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
    return conditions != nullptr ? conditions->GetLongestElapsedOfType(BattleWorldArmy(armySlot), kind) : 0.0f;
}
bool CBattleActionWorld::HasExpiringConditionOfType(std::uint32_t armySlot) const {
    const CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
    // The two constants are fixed here, so the caller chooses only the army.
    return conditions != nullptr && conditions->HasExpiringConditionOfType(BattleWorldArmy(armySlot), 0, 0.0f);
}

// Both outputs are written together or not at all. A mask of binary 101, for example, marks sides
// 0 and 2 as hostile to this one.
bool CBattleActionWorld::GetSideRecord(std::uint32_t side, std::uint32_t* id, std::uint32_t* hostileMask) const {
    const CBattle* battle = CBattle::GetInstance();
    const S_BATTLE_SIDE* record = battle != nullptr ? battle->GetSide(side) : nullptr;
    if (record == nullptr) return false;
    // The side's index identifies it; its flag word is its hostility mask (bit n: side n
    // is hostile), as the set-up's side hostility writes it.
    *id = record->sideIndex;
    *hostileMask = record->sideFlags;
    return true;
}
bool CBattleActionWorld::GetBattleEnvFlags(std::uint64_t* flags) const {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (env == nullptr) return false;
    *flags = env->GetFlags();
    return true;
}
std::int32_t CBattleActionWorld::GetScenarioId() const {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr ? env->GetScenarioId() : -1;
}
bool CBattleActionWorld::GetPlayerCount(std::uint32_t* count) const {
    const CPlayerManager* players = CPlayerManager::GetInstance();
    if (players == nullptr) return false;
    *count = players->GetPlayerCount();
    return true;
}
// True says only that the player manager exists. The player index goes through unchecked, and the
// slot is whatever the manager holds for it.
bool CBattleActionWorld::GetPlayerUnitSlot(std::uint32_t player, std::uint32_t* unitSlot) const {
    const CPlayerManager* players = CPlayerManager::GetInstance();
    if (players == nullptr) return false;
    *unitSlot = players->GetPlayerUnitId(player);
    return true;
}
// Only the key's party slot takes part in the lookup; two keys that differ elsewhere give the same
// player.
std::int32_t CBattleActionWorld::GetControllingPlayerIndex(const CUnitKey& key) const {
    const CPlayerManager* players = CPlayerManager::GetInstance();
    return players != nullptr ? players->GetControllingPlayer(key.partySlot) : -1;
}
bool CBattleActionWorld::GetPlayerPlaceOfArmy(std::uint32_t armySlot, Vector4* position,
                                              std::int32_t* value) const {
    const CPlayerManager* players = CPlayerManager::GetInstance();
    const std::int32_t player = players != nullptr ? players->FindPlayerOfArmy(armySlot) : -1;
    // One test covers both a missing manager and an army without a player. It must stand before
    // the casts below, which would turn -1 into 4294967295.
    if (player < 0) return false;
    *position = players->GetPlayerPosition(static_cast<std::uint32_t>(player));
    *value = players->GetPlayerValue(static_cast<std::uint32_t>(player));
    return true;
}
bool CBattleActionWorld::GetPlayerArmyFields(std::uint32_t player, std::uint32_t* first, std::uint32_t* second) const {
    const CPlayerManager* players = CPlayerManager::GetInstance();
    if (players == nullptr) return false;
    *first = players->GetPlayerArmy(player, 0);
    *second = players->GetPlayerArmy(player, 1);
    return true;
}

bool CBattleActionWorld::GetArea(std::uint32_t area, SAreaRecord* record) const {
    const CBattle* battle = CBattle::GetInstance();
    const S_BATTLE_AREA* source = battle != nullptr ? battle->GetArea(area) : nullptr;
    if (source == nullptr) return false;
    record->state = static_cast<std::uint8_t>(source->state);
    // Narrowed to a signed byte, so a kind of -1 stays -1; the state above is narrowed to an
    // unsigned one.
    record->kind = static_cast<std::int8_t>(source->kind);
    // Regroups the pass states from two arrays per link into pairs per mode. links[3].stateB[1],
    // for instance, lands in passBytes[3][1][1], and stateA always takes the first byte of the
    // pair.
    for (std::uint32_t link = 0; link < 8; ++link) {
        record->neighbours[link] = source->links[link].neighbour;
        for (std::uint32_t mode = 0; mode < 2; ++mode) {
            record->passBytes[link][mode][0] = source->links[link].stateA[mode];
            record->passBytes[link][mode][1] = source->links[link].stateB[mode];
        }
    }
    return true;
}

namespace {

// Used by both the frozen copy and the live path of GetAlgArmy, so the two answer with the same
// fields. A field added to the view has to be filled here to reach both.
void FillAlgArmyView(const CAlgArmy& army, IActionWorld::SAlgArmyView* view) {
    // The actor layer's view: the effective command with its head's point, the own
    // order with its goal, the engage link and the flag word.
    view->leaderTargetSlot = army.GetGroupLeaderTarget();
    view->grouped = army.m_groupIndex != CAlgArmy::kNoGroup ? 1 : 0;
    // Any slot from kNoSlot upwards counts as not engaged; the view keeps only the yes or no, not
    // the slot.
    view->engagement = army.m_engageSlot < CAlgArmy::kNoSlot ? 1 : 0;
    view->flags = army.GetFlags();
    view->leaderCommand = static_cast<std::int32_t>(army.GetGroupLeaderCommand());
    view->leaderPoint = army.GetLeaderCommandPosition();
    // This is the army's own order, unlike the leader fields above, which come from the group
    // getters. GetArmyOrderState relies on this field when it reads the frozen copy.
    view->commandValue = static_cast<std::int32_t>(army.m_orderKind);
    view->commandPoint = army.m_orderPosition;
}

} // namespace

// Copies the state of the AI armies and makes the calling thread the reader of that copy. Until
// ThawAlgArmies, this thread gets the copied values from GetAlgArmy, GetArmyTarget and
// GetArmyOrderState, while other threads still read the live AI. There is one copy and one reader
// id, so freezes do not nest and cannot be shared between threads.
void CBattleActionWorld::FreezeAlgArmies() {
    static_assert(kFrozenArmies == CAlgManager::kArmyCount, "the frozen copy holds every AI army");
    const CAlgManager* ai = CAlgManager::GetInstance();
    for (std::uint32_t index = 0; index < kFrozenArmies; ++index) {
        SFrozenAlgArmy& frozen = m_frozenArmies[index];
        const CAlgArmy* army = ai != nullptr ? ai->GetArmy(index) : nullptr;
        frozen.present = army != nullptr;
        // An absent army keeps whatever view an earlier freeze left in its entry, so readers must
        // test present before using the view.
        if (army == nullptr) continue;
        FillAlgArmyView(*army, &frozen.view);
    }
    // Stored last with release order, paired with the acquire load in FrozenAlgArmy: whoever sees
    // this id also sees the filled entries. Storing it before the loop would publish a
    // half-written copy.
    m_frozenReader.store(plat::GetCurrentThreadId(), std::memory_order_release);
}

// Zero means no reader. The entries are not cleared, but FrozenAlgArmy no longer hands them out
// and queries go back to the live AI.
void CBattleActionWorld::ThawAlgArmies() { m_frozenReader.store(0, std::memory_order_release); }

// Null means the calling thread has no frozen copy and should ask the live AI. Any other result is
// final, even when the entry says the army is absent.
const CBattleActionWorld::SFrozenAlgArmy* CBattleActionWorld::FrozenAlgArmy(std::uint32_t armyIndex) const {
    const std::uint32_t reader = m_frozenReader.load(std::memory_order_acquire);
    // Zero is tested on its own so that the thawed state can never match a thread id.
    if (reader == 0 || reader != plat::GetCurrentThreadId()) return nullptr;
    static const SFrozenAlgArmy kAbsent;
    // An index out of range gets the shared default entry instead of null, because null would send
    // the reading thread to the live AI in the middle of a freeze.
    return armyIndex < kFrozenArmies ? &m_frozenArmies[armyIndex] : &kAbsent;
}

bool CBattleActionWorld::GetAlgArmy(std::uint32_t armyIndex, SAlgArmyView* view) const {
    if (const SFrozenAlgArmy* frozen = FrozenAlgArmy(armyIndex)) {
        // The view is written only for a present army. An absent one returns false at once,
        // without falling back to the live AI, so the thread sees one consistent state.
        if (frozen->present) *view = frozen->view;
        return frozen->present;
    }
    const CAlgManager* ai = CAlgManager::GetInstance();
    const CAlgArmy* army = ai != nullptr ? ai->GetArmy(armyIndex) : nullptr;
    if (army == nullptr) return false;
    FillAlgArmyView(*army, view);
    return true;
}

// The army's effective target (its head's, when it follows one) and the head's point
// beside it.
bool CBattleActionWorld::GetArmyTarget(std::uint32_t armySlot, std::uint32_t* unitSlot, Vector4* point) const {
    // Reads the two view fields that FillAlgArmyView took from the same getters as the live path
    // below, so both paths mean the same thing.
    if (const SFrozenAlgArmy* frozen = FrozenAlgArmy(armySlot)) {
        if (!frozen->present) return false;
        *unitSlot = frozen->view.leaderTargetSlot;
        *point = frozen->view.leaderPoint;
        return true;
    }
    const CAlgManager* ai = CAlgManager::GetInstance();
    const CAlgArmy* army = ai != nullptr ? ai->GetArmy(armySlot) : nullptr;
    if (army == nullptr) return false;
    *unitSlot = army->GetGroupLeaderTarget();
    *point = army->GetLeaderCommandPosition();
    return true;
}

// The kind of the order the army follows (0 none).
std::int32_t CBattleActionWorld::GetArmyOrderState(std::uint32_t armySlot) const {
    // -1 means there is no AI army at all, which is distinct from 0, an army without an order.
    if (const SFrozenAlgArmy* frozen = FrozenAlgArmy(armySlot)) return frozen->present ? frozen->view.commandValue : -1;
    const CAlgManager* ai = CAlgManager::GetInstance();
    const CAlgArmy* army = ai != nullptr ? ai->GetArmy(armySlot) : nullptr;
    return army != nullptr ? static_cast<std::int32_t>(army->m_orderKind) : -1;
}

// The AI's ground grid is its crowd density map.
bool CBattleActionWorld::GetAlgGroundValue(const Vector4& point, std::uint32_t* value) const {
    // Always reads the live density map, even on a thread that holds a frozen copy, since the
    // freeze covers only the armies.
    const CAlgManager* ai = CAlgManager::GetInstance();
    if (ai == nullptr) return false;
    *value = ai->m_pathHelper.GetDensityAt(point);
    return true;
}

std::uint32_t CBattleActionWorld::GetAreaIndexAt(const Vector4& position) const {
    const CBattle* battle = CBattle::GetInstance();
    return battle != nullptr ? battle->GetAreaIndexAt(position, true) : 160;
}

// Finds a group's units around a point and returns their actor indices, not their army slots.
// Units without a usable actor are skipped, so the count can be lower than what the grid found.
std::uint32_t CBattleActionWorld::CollectGroupUnits(std::uint32_t group, const Vector4& centre, float radius,
                                                    std::uint32_t* actorIndices, std::uint32_t max) const {
    const CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr || actorIndices == nullptr) return 0;
    // Holds as many slots as the collection is allowed to return, so max is applied only after the
    // filter. Collecting straight up to max would let units without actors use up places.
    std::uint32_t slots[CUnitGrid::kSlots];
    const std::uint32_t found = battle->GetUnitGrid().CollectUnits(group, centre, radius, slots, CUnitGrid::kSlots);
    std::uint32_t n = 0;
    // With four units found, the second lacking an actor, and max 2, the first and third are
    // written and the loop ends.
    for (std::uint32_t i = 0; i < found && n < max; ++i) {
        const CArmy* army = battle->GetArmyOrNull(slots[i]);
        const std::int32_t actor = army != nullptr ? army->GetActorId() : -1;
        // The count is cast to signed so that both bounds are compared as signed numbers; -1, from
        // a missing army or actor, fails the first test.
        if (actor >= 0 && actor < static_cast<std::int32_t>(CBattle::kActorCount)) actorIndices[n++] = static_cast<std::uint32_t>(actor);
    }
    return n;
}

bool CBattleActionWorld::GetPartyMemberUnit(std::uint32_t member, std::uint32_t* actorIndex) const {
    CBattle* battle = CBattle::GetInstance();
    const CArmy* army = battle != nullptr ? battle->GetPartyArmy(member) : nullptr;
    // Having no battle, no such member, or a member without an actor all give false. The sign is
    // checked before the cast to unsigned below.
    if (army == nullptr || army->GetActorId() < 0) return false;
    *actorIndex = static_cast<std::uint32_t>(army->GetActorId());
    return true;
}

std::int32_t CBattleActionWorld::GetUnitTypeClass(const CUnitKey& key) const {
    const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    const CUnitType* type = types != nullptr ? types->FindUnitType(key) : nullptr;
    // The kind is read from the key of the type that was found, not from the key passed in; -1
    // means no manager or no matching type.
    return type != nullptr ? type->GetKey().kind : -1;
}
std::int32_t CBattleActionWorld::GetUnitTypePersonalId(const CUnitKey& key) const {
    const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    const CUnitType* type = types != nullptr ? types->FindUnitType(key) : nullptr;
    return type != nullptr ? static_cast<std::int32_t>(type->GetPersonalId()) : -1;
}

namespace {

// The actor layer filters the objects it casts at by its own view of them.
class CActorCastVisitor final : public fzgl::ICollisionObjectVisitor {
public:
    // Borrows the actor layer's visitor without owning it, so the visitor must outlive the cast.
    // Visit uses the pointer without a null test, which is why CastCollisionRay passes the adapter
    // on only when a visitor was given.
    explicit CActorCastVisitor(::ICollisionObjectVisitor* visitor) : m_visitor(visitor) {}
    // Builds a fresh view on the stack for each object and returns the visitor's verdict
    // unchanged. The view ends with the call, so a visitor must not keep a pointer to it.
    bool Visit(fzgl::CCollisionShape* object) override {
        SBattleCollisionObject view;
        view.groupFlags = object->m_categoryBits;
        // Packs the object id into the low bits and the tag value from bit 16 up: id 0x0012 with
        // tag 0x0003 gives 0x00030012.
        view.idWord = std::uint32_t(object->GetTagObjectId()) | (std::uint32_t(object->GetTagValue()) << 16);
        view.kind = object->GetKind();
        view.tag = object->GetTagValue();
        return m_visitor->Visit(view);
    }

private:
    ::ICollisionObjectVisitor* m_visitor;
};

} // namespace

// Casts through the battle's collision world and returns the id of the object hit, or
// kBattleCollisionNone when there is no world or no hit. The info record is optional and is
// written only on a hit.
std::uint32_t CBattleActionWorld::CastCollisionRay(Vector4* hit, SCollisionHitInfo* info, const Vector4& start,
                                                   const Vector4& direction, float length, std::uint64_t groupMask,
                                                   ICollisionObjectVisitor* visitor) {
    CBattleCollisionWorld* world = GetBattleCollisionWorld();
    if (world == nullptr) return kBattleCollisionNone;
    CActorCastVisitor adapter(visitor);
    // Starts as straight up, which is what the info record reports if the cast does not write a
    // normal.
    Vector4 normal = {0.0f, 1.0f, 0.0f, 0.0f};
    const std::int32_t id =
        world->CastRay(hit, &normal, start, direction, length, groupMask, visitor != nullptr ? &adapter : nullptr);
    // The world signals a miss with a negative id. It has to be caught while still signed, since
    // the casts below would make it look like a large object id.
    if (id < 0) return kBattleCollisionNone;
    if (info != nullptr) {
        info->normal = normal;
        info->objectId = static_cast<std::uint32_t>(id);
    }
    return static_cast<std::uint32_t>(id);
}
void CBattleActionWorld::GetCollisionObjectCentre(std::uint32_t objectId, Vector4* inOut) const {
    // Without a collision world the caller's vector keeps its value, so it should hold a sensible
    // fallback beforehand.
    if (const CBattleCollisionWorld* world = GetBattleCollisionWorld()) world->GetObjectCenter(objectId, inOut);
}
Vector4 CBattleActionWorld::GetCollisionObjectExtent(std::uint32_t objectId) const {
    Vector4 extents = {0.0f, 0.0f, 0.0f, 0.0f};
    if (const CBattleCollisionWorld* world = GetBattleCollisionWorld()) world->GetObjectExtents(objectId, &extents);
    return extents;
}
Vector4 CBattleActionWorld::GetCollisionObjectPosition(std::uint32_t objectId) const {
    Vector4 centre = {0.0f, 0.0f, 0.0f, 0.0f};
    if (const CBattleCollisionWorld* world = GetBattleCollisionWorld()) world->GetObjectCenter(objectId, &centre);
    // Forces w to 0 whatever the world wrote, so the result can be added to a point without
    // changing that point's w. Without a world it is the zero vector.
    return WithW(centre, 0.0f);
}
std::int32_t CBattleActionWorld::GetCollisionObjectKind(std::uint32_t objectId) const {
    const CBattleCollisionWorld* world = GetBattleCollisionWorld();
    const fzgl::CCollisionShape* object = world != nullptr ? world->GetObject(objectId) : nullptr;
    // 0 covers a missing world and an unknown object alike, so it cannot be told apart from an
    // object whose kind is 0.
    return object != nullptr ? object->GetKind() : 0;
}
std::uint16_t CBattleActionWorld::GetCollisionObjectTagValue(std::uint32_t objectId) const {
    const CBattleCollisionWorld* world = GetBattleCollisionWorld();
    return world != nullptr ? world->GetObjectTagValue(objectId) : 0xFFFF;
}

// Direct way to add a condition, next to ApplyConditionRequest. It takes army slots instead of
// actor indices and always scales by the rate. The result is 1 when the manager accepts the
// condition, and 0 when it refuses or does not exist.
std::int32_t CBattleActionWorld::AddArmyCondition(std::uint32_t armySlot, std::int32_t conditionId,
                                                  std::uint32_t giverSlot, float rate, std::int32_t value) {
    CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
    if (conditions == nullptr) return 0;
    ConditionRequest request;
    request.conditionId = conditionId;
    request.source = BattleWorldArmyMutable(giverSlot);
    request.factor = rate;
    // Cut toward zero after scaling: value 20 at rate 0.25 gives 5, and value 3 at the same rate
    // gives 0. The rate also travels separately as the factor.
    request.baseAmount = static_cast<std::int32_t>(static_cast<float>(value) * rate);
    return conditions->AddCondition(BattleWorldArmyMutable(armySlot), request, nullptr, nullptr) ? 1 : 0;
}
