/*
 * Keeps the battle AI's movers and the figures they share, and drives them through each step.
 * PreUpdate applies queued notices, steps the armies and mobs or the villagers, gathers figures
 * such as attacker counts and crowd pressure, and runs the director; Update then moves the density
 * grids on and lets the movers think. InitBattle puts the whole state at its start and is run by
 * the constructor, while TermBattle gives back the villagers and behaviour files. The other
 * functions fill bounded lists, pick groups and pass orders from one unit to another, with a slot
 * of kArmyCount standing for no unit. Tuning words read through AlgParam are integers, scaled
 * where they are used.
 */
#include "game/battle/ai/manager/AlgManager.h"

#include "game/battle/AiUnitQueries.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/UnitTypes.h"
#include "game/data/AlgoFixData.h"
#include "game/data/BattleFixData.h"
#include "game/data/BonusValues.h"
#include "game/battle/BattleServices.h"
#include "source/system/FrameStep.h"
#include "source/system/LogFile.h"
#include "source/system/SystemHeap.h"

#include <cmath>
#include <new>
#include <utility>

namespace {

// Without an environment the flags read as 0, so neither mask matches and both phases run.
std::uint64_t BattleFlags() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr ? env->GetFlags() : 0;
}

// A missing environment counts as combat, so InitBattle allocates no villagers then.
bool IsCombatScene() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env == nullptr || env->IsCombatScene();
}

// Height is ignored. The result stays squared, so callers compare it with a squared range and need
// no square root.
float HorizontalSquared(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

} // namespace

CAlgManager::CAlgManager() { InitBattle(); }

CAlgManager::~CAlgManager() { TermBattle(); }

// Each mover is handed its own index, which ties it to its place in the array.
void CAlgManager::ResetMovers() {
    m_updateStamp = 0;
    for (std::uint32_t i = 0; i < kArmyCount; ++i) m_armies[i].Reset(i);
    for (std::uint32_t i = 0; i < kGroupCount; ++i) m_groups[i].Init(i);
    for (std::uint32_t i = 0; i < kMobCount; ++i) m_mobs[i].Init(i);
}

void CAlgManager::InitBattle() {
    ResetMovers();
    // A scene without combat has villagers; an array a former scene left is used again.
    if (!IsCombatScene() && m_villagers == nullptr) {
        // The block is raw memory, so each villager is constructed in place below and must be
        // destroyed by hand in TermBattle. If the allocation fails the pointer stays null, and the
        // loops over villagers test for that.
        void* block = SystemHeapAllocAligned(16, sizeof(CAlgVillager) * kArmyCount);
        if (block != nullptr) {
            m_villagers = static_cast<CAlgVillager*>(block);
            for (std::uint32_t i = 0; i < kArmyCount; ++i) new (&m_villagers[i]) CAlgVillager();
        }
    }
    // This also runs for an array kept from an earlier scene, whose villagers would otherwise
    // start with their old state.
    for (std::uint32_t i = 0; m_villagers != nullptr && i < kArmyCount; ++i) m_villagers[i].Init(i);
    m_pathSearch.Init();
    // The battle's AI level and the pursuit statistics come from its scenario record.
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const CAllBtlSnFixData* scenarios = CAllBtlSnFixData::GetInstance();
    // The id is checked for a negative value before the lookup. With no record the director starts
    // at level 0 with its last argument false.
    const CBtlSnFixData* scenario =
        env != nullptr && scenarios != nullptr && env->GetScenarioId() >= 0 ? scenarios->GetById(env->GetScenarioId()) : nullptr;
    m_director.Init(scenario != nullptr ? scenario->combatLevel : 0, CAllAlgoCombatData::GetInstance(),
                    scenario != nullptr && scenario->aiFlag == 2);
    m_provokedCount = 0;
    m_provokedCentre = m_playerPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    m_cooldownA = m_cooldownB = m_provokedHold = 0.0f;
    m_threatCount = 0;
    m_threatAlert = 0;
    m_playerAttackers = m_prevPlayerAttackers = 0;
    m_countingAttackers = 0;
    m_crowdPressure = 0.0f;
    m_partyBonus = 0.0f;
    m_holdTimer = 0.0f;
    m_cameraFocus = {0.0f, 0.0f, 0.0f, 1.0f};
    m_orderUnitCount = 0;
    for (std::int32_t& param : m_scriptParams) param = 0;
    m_scriptUnitCount = 0;
    m_notices.Clear();
}

// Unlike InitBattle this allocates no villagers and leaves the cool-downs, the order units and the
// script parameters as they stand.
void CAlgManager::ResetBattle() {
    ResetMovers();
    if (!IsCombatScene()) {
        for (std::uint32_t i = 0; m_villagers != nullptr && i < kArmyCount; ++i) m_villagers[i].Init(i);
    }
    m_pathSearch.Init();
    m_pathHelper.ClearDensity();
    // Notices of the battle that ended name units that are gone.
    m_notices.Clear();
}

// May be called more than once: the pointer is nulled after the free, so the destructor's call
// after an explicit one finds no villagers to destroy twice.
void CAlgManager::TermBattle() {
    FreeBehaviourFiles();
    if (m_villagers == nullptr) return;
    for (std::uint32_t i = 0; i < kArmyCount; ++i) m_villagers[i].~CAlgVillager();
    SystemHeapFree(m_villagers);
    m_villagers = nullptr;
}

// Sums the bonus first and rebuilds the director's list afterwards from the slots gathered on the
// way. With word 201 at 50 the cap is 0.5: bonuses of 30 and 40 give 0.3, then 0.7, which is cut
// to 0.5.
void CAlgManager::SetupParty() {
    m_partyBonus = 0.0f;
    const CBattle* battle = CBattle::GetInstance();
    const float cap = static_cast<float>(AlgParam(201)) / 100.0f;
    std::uint32_t members[CBattle::kPartySize];
    for (std::uint32_t p = 0; p < CBattle::kPartySize; ++p) {
        // The slot is stored before the bonus checks, so a member without valid bonus values still
        // joins the director's list. Without a battle the slot is kArmyCount, which the second
        // loop leaves out.
        members[p] = battle != nullptr ? battle->GetPartyUnitSlot(p) : kArmyCount;
        const CArmy* unit = battle != nullptr ? battle->GetArmyOrNull(members[p]) : nullptr;
        const CBonusValues* bonuses = unit != nullptr ? unit->GetBonusValues() : nullptr;
        if (bonuses == nullptr || !bonuses->IsValid()) continue;
        m_partyBonus += static_cast<float>(bonuses->GetInt(27)) / 100.0f;
        if (m_partyBonus > cap) m_partyBonus = cap;
    }
    m_director.ClearPartyList();
    for (std::uint32_t slot : members) {
        if (slot < kArmyCount) m_director.AddPartyMember(slot);
    }
}

// The group is only found, not claimed: until the caller makes it active, a second call returns
// the same one.
CAlgGroup* CAlgManager::FindFreeGroup() {
    for (CAlgGroup& group : m_groups) {
        if (!group.IsActive()) return &group;
    }
    return nullptr;
}

// Returns false when the list is full or the slot is out of range. Duplicates are not looked for,
// so a slot added twice takes two entries.
bool CAlgManager::AddOrderUnit(std::uint32_t slot) {
    if (m_orderUnitCount >= kOrderUnits || slot >= kArmyCount) return false;
    m_orderUnits[m_orderUnitCount++] = slot;
    return true;
}

void CAlgManager::SetScriptParam(std::uint32_t index, std::int32_t value) {
    if (index >= kScriptParams) return;
    // Parameter 5 keeps its low byte only: 0x1FF is stored as 255, and so is -1.
    m_scriptParams[index] = index == 5 ? (value & 0xFF) : value;
}

bool CAlgManager::AddScriptUnit(std::uint32_t slot) {
    if (m_scriptUnitCount >= kScriptUnits || slot >= kArmyCount) return false;
    m_scriptUnits[m_scriptUnitCount++] = slot;
    return true;
}

bool CAlgManager::SetComboSet(std::int32_t id, const SAiComboSetView& set) {
    // The sign is tested before the cast, and the cast value is then held against the table size.
    if (id < 0 || static_cast<std::uint32_t>(id) >= kComboSetCount) return false;
    m_comboSets[id] = set;
    return true;
}

// A view with null combos counts as absent. On false the caller's set is left untouched.
bool CAlgManager::FindComboSet(std::int32_t id, SAiComboSetView* set) const {
    if (id < 0 || static_cast<std::uint32_t>(id) >= kComboSetCount || m_comboSets[id].combos == nullptr) return false;
    *set = m_comboSets[id];
    return true;
}

// Notices are applied whatever the flags say, and before the movers step, so the step works on
// what the actor update reported.
void CAlgManager::PreUpdate(float dt) {
    m_notices.Apply();
    const std::uint64_t flags = BattleFlags();
    if ((flags & kMaskA) == 0) {
        UpdateMovers(dt);
        if (!m_director.m_threatQueryDone) UpdateThreatPoints();
    }
    // kMaskB is kMaskA without three bits, so when only one of those three is set the movers stand
    // still while the director goes on.
    if ((flags & kMaskB) == 0) m_director.Update(dt);
}

// The density slice and the thinks. The thinks' behaviour trees come with the tree
// reader; the stamp advances by the frame step, aligned to it.
void CAlgManager::Update(float dt) {
    // A masked step returns before the stamp is advanced, so the stamp stands still along with the
    // thinks.
    if ((BattleFlags() & kMaskA) != 0) return;
    m_pathHelper.StepDensity(*this);
    if (IsCombatScene()) {
        for (CAlgArmy& army : m_armies) ThinkArmy(army, dt);
        for (CAlgMob& mob : m_mobs) mob.Think();
    } else if (m_villagers != nullptr) {
        for (std::uint32_t slot = 0; slot < kArmyCount; ++slot) m_villagers[slot].Think();
    }
    std::uint32_t s = GetFrameStep();
    // A frame step of 0 becomes 1 here, which keeps the modulo below from dividing by zero.
    if (s < 2) s = 1;
    // Rounds the stamp down to a multiple of the step and adds one step. At 7 with a step of 3 it
    // gives 7 - 1 + 3 = 9, so after the step changes the stamp is a multiple of the new one at
    // once.
    m_updateStamp = m_updateStamp - m_updateStamp % s + s;
}

// With no installed function the thinker takes the army over entirely; the tests below apply only
// to an installed one.
void CAlgManager::ThinkArmy(CAlgArmy& army, float dt) {
    // The tree walk gates, schedules and spends the events itself.
    if (s_think == nullptr) {
        m_thinker.Run(&army, dt);
        return;
    }
    if (army.m_program == nullptr || !army.IsRunning()) return;
    // An army under player control thinks only while its flag 33 is set.
    if (army.IsUnitPlayerControlled() && !army.HasFlag(33)) return;
    // A watched event lets the army think before its timer has run out.
    if (!army.IsThinkDue() && !army.HasWatchedEvent()) return;
    if (s_think != nullptr) s_think(army, dt);
    // The next think is timed after the current one has run, so flags it changed already count.
    // The events are cleared last, which also drops those raised during the think.
    army.m_thinkTimer = ScheduleNextThink(army);
    army.m_eventFlags = 0;
}

void CAlgManager::LogThinks() const {
    std::uint32_t holding = 0;
    // A target slot of kArmyCount or more means that the army holds no target.
    for (const CAlgArmy& army : m_armies) holding += army.IsRunning() && army.m_targetSlot < kArmyCount ? 1u : 0u;
    LogPrintf(GetLog(), "AI Think : %u tree walks, %u actions begun, %u targets taken, %u armies holding a target\n",
              m_thinker.m_thinkCount, m_thinker.m_actionsBegun, m_targetsTaken, holding);
    std::uint32_t walked = 0;
    for (std::uint32_t zone = 0; zone < StageAreaGrids::kZones; ++zone) {
        const SZoneWalks& w = m_zoneWalks[zone];
        if (w.count == 0) continue;
        ++walked;
        LogPrintf(GetLog(), "AI Routes : zone %u walked %u times, first by unit %u from area %u to area %u at (%.0f, %.0f)\n",
                  zone, w.count, w.unitSlot, w.from, w.to, w.at.x, w.at.z);
    }
    if (walked == 0) LogPrintf(GetLog(), "AI Routes : no zone walked\n");
}

void CAlgManager::CountZoneWalk(std::int32_t zone, std::uint32_t unitSlot, std::uint32_t from, std::uint32_t to,
                                const Vector4& at) {
    if (zone < 0 || static_cast<std::uint32_t>(zone) >= StageAreaGrids::kZones) return;
    SZoneWalks& w = m_zoneWalks[zone];
    // The first walk overwrites the whole record, so the count is written as 1 again. Later walks
    // raise the count only and leave the first walk's details in place.
    if (w.count++ == 0) w = {1, unitSlot, from, to, at};
}

float CAlgManager::ScheduleNextThink(CAlgArmy& army) const {
    static constexpr float kByUpdateClass[4] = {0.13f, 0.28f, 0.8f, 1.6f};
    float t = 1.6f;
    CBattle* world = CBattle::GetInstance();
    const CArmy* bound = world != nullptr ? world->GetArmyOrNull(army.GetUnitSlot()) : nullptr;
    const std::int32_t actor = bound != nullptr ? bound->GetActorId() : -1;
    const CBattleActorEntry* entry = actor >= 0 && world != nullptr ? world->GetActorEntry(static_cast<std::uint32_t>(actor)) : nullptr;
    if (entry != nullptr && entry->GetUpdateClass() < 4) t = kByUpdateClass[entry->GetUpdateClass()];
    // Flag 19 exempts an army from the stretching.
    if (!army.HasFlag(19)) t *= 1.0f + m_crowdPressure;
    // This replaces the time worked out so far, pressure included, but the cap below still
    // applies.
    if (army.HasFlag(28)) t = static_cast<float>(AlgParam(125)) / 100.0f;
    const CBattle* battle = CBattle::GetInstance();
    const CArmy* unit = battle != nullptr ? battle->GetArmyOrNull(army.GetUnitSlot()) : nullptr;
    const float cap = unit != nullptr && unit->IsPartyMember() ? 0.28f : 1.6f;
    return t < cap ? t : cap;
}

// Compares the group leader's target, not the army's own field. Availability is tested first, so a
// target the AI cannot use never matches.
bool CAlgManager::TargetsLoneMember(const CAlgArmy& army, std::uint32_t member) const {
    const std::uint32_t target = army.GetGroupLeaderTarget();
    return IsUnitAvailableForAI(target) && target == member;
}

void CAlgManager::ReleaseLoneMember(CAlgArmy& army) {
    // Event 15 is raised only if a command was in force, so the test has to come before the mode
    // is cleared.
    if (army.m_commandMode != 0) army.RaiseEvent(15);
    army.m_commandMode = 0;
    army.m_retargetTimer = static_cast<float>(AlgParam(134)) / 100.0f;
    army.ReleaseTarget();
    army.m_commandDirection = 0.0f;
}

// Gathers the step's shared figures while stepping the movers. The order matters: the old attacker
// count is put aside and the party member found before the armies step, and distant armies are
// released only once every army has been measured.
void CAlgManager::UpdateMovers(float dt) {
    bool near[kArmyCount] = {};
    std::uint32_t nearCount = 0;
    m_provokedCount = 0;
    m_provokedCentre = m_playerPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    // Each timer runs down to exactly 0 and never rests below it.
    for (float* t : {&m_cooldownA, &m_cooldownB, &m_provokedHold}) {
        if (*t > 0.0f) {
            *t -= dt;
            if (*t < 0.0f) *t = 0.0f;
        }
    }
    // While the counting flag is up, GetPlayerAttackers answers with this saved count. Armies
    // stepped early and late in the loop thus read the same full figure and not a partial one.
    m_prevPlayerAttackers = m_playerAttackers;
    m_playerAttackers = 0;
    m_countingAttackers = 1;
    if (const CAlgArmy* player = GetArmy(GetPlayer0UnitSlot())) {
        m_playerPosition = *player->GetPosition();
        m_playerPosition.w = 1.0f;
    }
    CBattle* battle = CBattle::GetInstance();
    std::uint32_t members = 0, member = kArmyCount;
    Vector4 memberPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    if (battle != nullptr) {
        const CArmy& first = battle->GetArmy(0);
        for (std::uint32_t s = 0; s < 2; ++s) {
            const S_BATTLE_SIDE* side = battle->GetSide(s);
            // Only the side that army 0 belongs to is searched, and the break below ends the
            // search once it has been handled.
            if (side == nullptr || static_cast<std::int32_t>(side->sideIndex) != first.GetSide()) continue;
            for (std::int32_t i = 0; i < side->keyUnits.GetCount() && i < 6; ++i) {
                const std::uint32_t slot = side->keyUnits.Get(i);
                if (slot >= kArmyCount || !IsUnitAvailableForAI(slot)) continue;
                ++members;
                // This keeps the last available key unit found, so it names the lone member only
                // when the count ends at 1.
                member = slot;
                memberPosition = battle->GetArmy(slot).GetPosition();
            }
            break;
        }
    }
    if (IsCombatScene()) {
        const float nearRange = static_cast<float>(AlgParam(22));
        for (std::uint32_t slot = 0; slot < kArmyCount; ++slot) {
            CAlgArmy& army = m_armies[slot];
            // The step comes before the running test, so armies that are not running are stepped
            // too but add nothing to the figures.
            army.Step(dt);
            if (!army.IsRunning()) continue;
            if (army.m_playerAttackTimer > 0.0f) {
                ++m_provokedCount;
                m_provokedCentre.x += army.GetPosition()->x;
                m_provokedCentre.y += army.GetPosition()->y;
                m_provokedCentre.z += army.GetPosition()->z;
            }
            // With two or more available members, or none, nothing is counted here and nearCount
            // stays 0. Targeting and nearness are separate tests: an army close to the member is
            // marked near even if it targets someone else.
            if (members == 1) {
                if (TargetsLoneMember(army, member)) ++m_playerAttackers;
                if (HorizontalSquared(*army.GetPosition(), memberPosition) <= nearRange * nearRange) {
                    near[slot] = true;
                    ++nearCount;
                }
            }
        }
        for (CAlgMob& mob : m_mobs) {
            if (mob.IsActive()) mob.Update(dt);
        }
    } else if (m_villagers != nullptr) {
        // While the camp screen has a unit selected every villager stands frozen.
        std::uint32_t selected = kArmyCount;
        if (!GetBattleServices().GetCampSelectedUnit(&selected)) {
            for (std::uint32_t slot = 0; slot < kArmyCount; ++slot) {
                if (m_villagers[slot].IsActive()) m_villagers[slot].Update(dt);
            }
        }
    }
    // Once enough armies stand near the lone member, those that target it from farther away let
    // go. With word 96 at 4, the fourth army in range makes every running army outside the range
    // drop this target, while those in range keep theirs.
    if (static_cast<std::int32_t>(nearCount) >= AlgParam(96)) {
        for (std::uint32_t slot = 0; slot < kArmyCount; ++slot) {
            CAlgArmy& army = m_armies[slot];
            if (army.IsRunning() && !near[slot] && TargetsLoneMember(army, member)) ReleaseLoneMember(army);
        }
    }
    // From here on readers get the count of this step.
    m_countingAttackers = 0;
    // Turns the sum into a mean position; the test also prevents a division by zero. The hold is
    // set afresh in each step with a provoked army, so it runs down only once there are none. Word
    // 129 is in tenths of a second.
    if (m_provokedCount > 0) {
        const float n = static_cast<float>(m_provokedCount);
        m_provokedCentre.x /= n;
        m_provokedCentre.y /= n;
        m_provokedCentre.z /= n;
        m_provokedHold = static_cast<float>(AlgParam(129)) / 10.0f;
    }
    std::int32_t units = 0;
    if (battle != nullptr) {
        for (std::uint32_t s = 0; s < 2; ++s) {
            if (const S_BATTLE_SIDE* side = battle->GetSide(s)) units += side->units.GetCount();
        }
    }
    // Pressure is 0 up to 75 units, 100 units give 25 / 75 or about 0.33, and from 150 units on it
    // stays at 1.
    const float pressure = (static_cast<float>(units) - 75.0f) / 75.0f;
    m_crowdPressure = pressure < 0.0f ? 0.0f : (pressure > 1.0f ? 1.0f : pressure);
}

// The actor layer has no threat sources yet, so the query finds none; the points the
// records would give are stored by StoreThreatPoints.
void CAlgManager::UpdateThreatPoints() {
    const std::uint32_t slot = GetPlayer0UnitSlot();
    const CBattle* battle = CBattle::GetInstance();
    const CArmy* unit = battle != nullptr ? battle->GetArmyOrNull(slot) : nullptr;
    // When the player's unit is missing or inactive, the points and the alert stored earlier stay
    // as they are.
    if (unit == nullptr || !unit->IsActive()) return;
    StoreThreatPoints(nullptr, 0);
}

// Replaces the former points with the marked records, at most kThreatPoints of them. With word 31
// at 100 and word 32 at 200, a record of range 250 gets a radius of 350 and raises the alert,
// which compares the bare range and not the widened radius.
void CAlgManager::StoreThreatPoints(const SThreatRecord* records, std::uint32_t count) {
    m_threatCount = 0;
    // The old alert is read before it is cleared, since the party is to react only when the alert
    // goes from off to on.
    const bool before = m_threatAlert != 0;
    m_threatAlert = 0;
    for (std::uint32_t i = 0; i < count && m_threatCount < static_cast<std::int32_t>(kThreatPoints); ++i) {
        if (records[i].marked == 0) continue;
        m_threatPoints[m_threatCount] = records[i].position;
        m_threatPoints[m_threatCount].w = 1.0f;
        m_threatRadii[m_threatCount] = static_cast<float>(AlgParam(31)) + records[i].range;
        if (records[i].range >= static_cast<float>(AlgParam(32))) m_threatAlert = 1;
        ++m_threatCount;
    }
    if (m_threatAlert == 0 || before) return;
    const CBattle* battle = CBattle::GetInstance();
    for (std::uint32_t p = 0; battle != nullptr && p < CBattle::kPartySize; ++p) {
        const std::uint32_t slot = battle->GetPartyUnitSlot(p);
        CAlgArmy* army = GetArmy(slot);
        // Only on that change are the zone timers of AI-controlled party members set to 0; an
        // alert that lasts does not reset them every step.
        if (army != nullptr && IsUnitAvailableForAI(slot) && !IsUnitPlayerControlled(slot)) army->m_threatZoneTimer = 0.0f;
    }
}

// Looks for a group to join first and for an empty one second; kGroupCount means neither was found
// or the unit does not qualify. The group is not altered, so joining or activating it is left to
// the caller.
std::uint32_t CAlgManager::FindGroupForUnit(std::uint32_t slot, float maxDistance) const {
    const CBattle* battle = CBattle::GetInstance();
    const CArmy* unit = battle != nullptr ? battle->GetArmyOrNull(slot) : nullptr;
    if (unit == nullptr || !unit->IsActive() || !unit->IsMonster()) return kGroupCount;
    // The id is narrowed to 16 signed bits, so 0xFFFF becomes -1 and is turned away.
    const std::int32_t monster = static_cast<std::int16_t>(unit->GetKey().id);
    if (monster == -1) return kGroupCount;
    std::uint32_t best = kGroupCount;
    float bestDistance = maxDistance;
    for (const CAlgGroup& group : m_groups) {
        if (!group.IsActive() || group.GetLeaderTypeId() != monster || !group.IsLastSlotFree()) continue;
        // Member 0 is the leader, and the distance is measured to it rather than to the nearest
        // member.
        const CArmy* leader = battle->GetArmyOrNull(group.GetMember(0));
        if (leader == nullptr || leader->GetSide() != unit->GetSide()) continue;
        const float dx = leader->GetPosition().x - unit->GetPosition().x, dz = leader->GetPosition().z - unit->GetPosition().z;
        const float d = std::sqrt(dx * dx + dz * dz);
        // The comparison is strict: a leader exactly at maxDistance is refused, and of two equally
        // near groups the lower index wins. With a limit of 10 and leaders at 9 and 6, the second
        // is chosen.
        if (d < bestDistance) {
            best = group.GetIndex();
            bestDistance = d;
        }
    }
    if (best < kGroupCount) return best;
    for (const CAlgGroup& group : m_groups) {
        if (!group.IsActive()) return group.GetIndex();
    }
    return kGroupCount;
}

// Trims both attacker lists, swaps the allowances, clears both units' orders and then turns other
// armies' orders to the new unit. If the allowances are 4 for the first unit and 2 for the second,
// the first is cut to 2 attackers while the second may keep up to 4.
void CAlgManager::SwapControlledUnit(std::uint32_t from, std::uint32_t to) {
    CAlgArmy* a = GetArmy(from);
    CAlgArmy* b = GetArmy(to);
    if (a == nullptr || b == nullptr) return;
    // Each list keeps no more than the allowance it takes over.
    const std::uint32_t allowA = b->GetMaxAttackers(), allowB = a->GetMaxAttackers();
    while (static_cast<std::uint32_t>(a->m_attackers.Count()) > allowA && a->m_attackers.Count() > 0) {
        const std::int32_t before = a->m_attackers.Count();
        a->EvictAttacker(9, false);
        // If an eviction removed nobody, the loop gives up here; otherwise it would never end.
        if (a->m_attackers.Count() == before) break;
    }
    while (static_cast<std::uint32_t>(b->m_attackers.Count()) > allowB && b->m_attackers.Count() > 0) {
        const std::int32_t before = b->m_attackers.Count();
        b->EvictAttacker(9, false);
        if (b->m_attackers.Count() == before) break;
    }
    std::swap(a->m_maxAttackers, b->m_maxAttackers);
    for (CAlgArmy* army : {a, b}) {
        army->EndOrder();
        army->ClearRequestsAndLinks();
    }
    a->ClearFlag(38);
    // Only the unit that takes over loses its command and target, in the same way as in
    // ReleaseLoneMember.
    if (b->m_commandMode != 0) b->RaiseEvent(15);
    b->m_commandMode = 0;
    b->m_retargetTimer = static_cast<float>(AlgParam(134)) / 100.0f;
    b->ReleaseTarget();
    b->ClearFlag(38);
    b->m_commandDirection = 0.0f;
    // These figures are cleared at once, and the next UpdateMovers works them out again.
    m_provokedCount = 0;
    m_provokedCentre = m_playerPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    const CBattle* battle = CBattle::GetInstance();
    for (std::uint32_t p = 0; battle != nullptr && p < CBattle::kPartySize; ++p) {
        CAlgArmy* member = GetArmy(battle->GetPartyUnitSlot(p));
        // Party members whose order of kind 5 names the old unit now follow the new one.
        if (member != nullptr && IsUnitAvailableForAI(member->GetUnitSlot()) && member->m_orderKind == 5 && member->m_orderTarget == from)
            member->m_orderTarget = to;
    }
    const S_BATTLE_SIDE* side = battle != nullptr ? battle->GetSide(1) : nullptr;
    const float reach = static_cast<float>(AlgParam(38));
    for (std::int32_t i = 0; side != nullptr && i < side->units.GetCount(); ++i) {
        CAlgArmy* army = GetArmy(side->units.Get(i));
        // Armies of target mode 3 are picked by distance and not by whom they were after: within
        // word 38 of the new unit, they turn to it even from a third unit, provided their present
        // target is available.
        if (army == nullptr || !IsUnitAvailableForAI(army->GetUnitSlot()) || army->m_orderKind != 1 || army->m_algoRecord == nullptr ||
            army->m_algoRecord->GetTargetMode() != 3 || army->m_orderTarget == to || !IsUnitAvailableForAI(army->m_orderTarget))
            continue;
        if (HorizontalSquared(*army->GetPosition(), *b->GetPosition()) <= reach * reach) army->m_orderTarget = to;
    }
}

// Covers the side 1 armies that SwapControlledUnit passes over, those whose target mode is not 3.
// They switch only if they were after the old unit, at whatever distance.
void CAlgManager::RedirectFollowers(std::uint32_t from, std::uint32_t to) {
    const CBattle* battle = CBattle::GetInstance();
    const S_BATTLE_SIDE* side = battle != nullptr ? battle->GetSide(1) : nullptr;
    for (std::int32_t i = 0; side != nullptr && i < side->units.GetCount(); ++i) {
        const std::uint32_t slot = side->units.Get(i);
        CAlgArmy* army = GetArmy(slot);
        if (army == nullptr || !IsUnitAvailableForAI(slot) || army->m_orderKind != 1 || army->m_algoRecord == nullptr ||
            army->m_algoRecord->GetTargetMode() == 3)
            continue;
        if (army->m_orderTarget == from && army->m_orderTarget != to) army->m_orderTarget = to;
    }
}

// The player's own unit is skipped. Requests and links go, but EndOrder is not called here as it
// is in SwapControlledUnit.
void CAlgManager::ResetPartyAI() {
    const CBattle* battle = CBattle::GetInstance();
    for (std::uint32_t p = 0; battle != nullptr && p < CBattle::kPartySize; ++p) {
        const std::uint32_t slot = battle->GetPartyUnitSlot(p);
        CAlgArmy* army = GetArmy(slot);
        if (army != nullptr && IsUnitAvailableForAI(slot) && !IsUnitPlayerControlled(slot)) army->ClearRequestsAndLinks();
    }
}

namespace {

// The fixed behaviour files every battle holds beside those its unit types name.
constexpr std::uint32_t kFixedBehaviourFiles[] = {240, 241, 242, 243, 245};

// The search comes before the load, so unit types that share a file take one slot between them,
// and a repeated call adds nothing for a file already held.
void EnsureBehaviourFile(CAlgBehaviourFile* slots, std::uint32_t index) {
    if (FindBehaviourFile(slots, index) != nullptr) return;
    const std::uint32_t free = FindFreeBehaviourSlot(slots);
    if (free == 0xFFFFFFFFu) return;
    (void)slots[free].Load(index);
}

} // namespace

// Unit types are served before the fixed files, so the order decides who gets a slot when few are
// left. Types of another class or without an AI record are passed over.
std::uint32_t CAlgManager::PreloadBehaviourFiles() {
    if (const CUnitTypeManager* types = CUnitTypeManager::GetInstance()) {
        for (std::uint32_t i = 0; i < types->GetCount(); ++i) {
            const auto* type = dynamic_cast<const CBattleUnitType*>(types->Get(i));
            const CAlgoFixData* record = type != nullptr ? type->GetAlgoFixData() : nullptr;
            if (record != nullptr) EnsureBehaviourFile(m_behaviourFiles, record->GetAiId());
        }
    }
    for (const std::uint32_t index : kFixedBehaviourFiles) EnsureBehaviourFile(m_behaviourFiles, index);
    std::uint32_t used = 0;
    // Counts the slots that really hold a file, including those filled by an earlier call, and not
    // the loads attempted.
    for (const CAlgBehaviourFile& slot : m_behaviourFiles) used += slot.GetFile() != nullptr ? 1u : 0u;
    return used;
}
