// A unit's rules every battle step: kill requests, the position check that follows its
// actor, awards, death stages, revival, idle counters, the death delay, the crowd merge
// of far followers and the unit's timers.
#include "game/action/core/ActorLookup.h"
#include "game/action/core/ActorQueries.h"
#include "game/battle/AiUnitQueries.h"
#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/CrowdUnits.h"
#include "game/battle/ArmySpawn.h"
#include "game/battle/BattleServices.h"
#include "game/battle/ChangeUnitCtrl.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/UnitRuleWords.h"
#include "game/battle/UnitTypes.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameParameterBlocks.h"
#include "source/system/FrameStep.h"
#include "source/system/Random.h"

namespace {

// The one is widened to 64 bits before the shift because the unit's flag numbers run past 31, up
// to 55 in the battle code.
constexpr std::uint64_t UBit(std::uint32_t n) { return 1ull << n; }

// A missing record reads as kind 0, so an unknown area index counts as being off the areas in
// UpdateDeathDelay.
std::uint32_t AreaKindAt(const CBattle& world, std::uint32_t area) {
    const S_BATTLE_AREA* record = world.GetArea(area);
    return record != nullptr ? record->kind : 0;
}

// Height is left out and no root is taken, so callers compare the result with the square of their
// limit.
float HorizontalDistanceSquared(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}

const CArmy* PlayerZeroArmy(const CBattle& world) {
    const CPlayerManager* players = CPlayerManager::GetInstance();
    return players != nullptr ? world.GetArmyOrNull(players->GetPlayerArmy(0, 0)) : nullptr;
}

} // namespace

void CArmy::AdvanceTimers(float seconds) {
    for (SUnitTimer& timer : m_timers) {
        timer.Advance(seconds);
    }
}

// Slot 0 takes the old value before slot 1 is overwritten, and the break ratio is shifted the same
// way. Update calls this at most once a step and not while battle flag 20 holds, so the pairs then
// keep their last values.
void CArmy::UpdateResourceHistory() {
    m_hpHistory[0] = m_hpHistory[1];
    m_hpHistory[1] = GetHp();
    m_mpHistory[0] = m_mpHistory[1];
    m_mpHistory[1] = GetMp();
    m_gaugeHistory[0] = m_gaugeHistory[1];
    m_gaugeHistory[1] = GetGauge();
    m_previousBreakRatio = m_breakRatio;
    m_breakRatio = GetBreakRatio();
}

void CArmy::UpdatePositionCheck() {
    const CBattle* world = CBattle::GetInstance();
    if (world == nullptr) return;
    // The actor moves the unit while it has one. Squares of the stage's blocking grid
    // keep the free and open-ground points off them.
    if (m_actorId >= 0 && m_actorId < 316 && GetActorById(m_actorId) != nullptr) {
        Vector4 at = GetActorPosition(m_actorId);
        at.w = 1.0f;
        ApplyMove(at);
        m_direction = GetActorYaw(m_actorId);
    }
    const IBattleServices& services = GetBattleServices();
    // Cells are 100 units wide and the cast drops the fraction: x 12345.6 falls in cell 123.
    const auto cx = static_cast<std::int32_t>(m_position.x) / 100, cz = static_cast<std::int32_t>(m_position.z) / 100;
    auto blocked = [&services](std::int32_t x, std::int32_t z) {
        // Cells outside 0..639 are never asked about and count as unblocked.
        return x >= 0 && z >= 0 && x <= 639 && z <= 639 && services.IsAreaBitSet(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(z));
    };
    if (!blocked(cx, cz)) m_freePosition = m_position;
    // The wider search runs on one frame in ten, staggered by slot: slot 27 is checked on frames
    // whose counter ends in 7. Only areas of kind 1 qualify.
    if (world->GetFrameCounter() % 10 == m_slot % 10 && AreaKindAt(*world, m_areaIndex) == 1) {
        // All nine cells around the unit must be clear, so the stored point keeps a margin that
        // m_freePosition does not have. UpdateDeathDelay sends strayed monsters back to it.
        bool open = true;
        for (std::int32_t dz = -1; dz <= 1 && open; ++dz) {
            for (std::int32_t dx = -1; dx <= 1 && open; ++dx) open = !blocked(cx + dx, cz + dz);
        }
        if (open) {
            SetFlags(UBit(50));
            m_openGroundPosition = m_position;
        }
    }
    const CBattleEnv* env = CBattleEnv::GetInstance();
    // During a time stop the position is still followed, but the stuck timer and the last area
    // stay untouched.
    if (env != nullptr && (env->GetFlags() & CBattleEnv::kTimeStopMask) != 0) return;
    if (IsEnemyMonster() && (GetFlags() & UBit(1)) == 0 && (m_flags2 & (1u << 1)) == 0) {
        // A change of area restarts the stuck count. The comparison must come before m_lastArea is
        // overwritten below.
        if (m_areaIndex != m_lastArea) m_stuckTimer = 0;
    }
    m_lastArea = m_areaIndex;
}

// Moves a unit through bits 21, 22 and 23. A defeated unit (bit 3) that has no actor to play its
// motion goes from 21 straight to 23, or, with neither 21 nor 22 set and outside the party,
// finishes its defeat at once.
void CArmy::UpdateDeathMotionStates() {
    const bool hasActor = m_actorId >= 0 && m_actorId < 316;
    if (!hasActor && (GetFlags() & UBit(3)) != 0) {
        if ((GetFlags() & UBit(21)) != 0) {
            ClearFlags(UBit(21) | UBit(22));
            SetFlags(UBit(23));
        } else if ((GetFlags() & UBit(22)) == 0 && !IsPartyMember()) {
            FinishDefeat();
        }
    }
    // Bit 22 lasts until this point of a step, with or without an actor, and then gives way to 23.
    if ((GetFlags() & UBit(22)) != 0) {
        ClearFlags(UBit(21) | UBit(22));
        SetFlags(UBit(23));
    }
}

// The step is in sixtieths of a second, so the limit of 1200 is 20 seconds: at a step of 2 it
// takes 600 calls.
void CArmy::UpdateDeathDelay(float step) {
    CBattle* world = CBattle::GetInstance();
    if (world == nullptr) return;
    const bool detached = (GetFlags() & UBit(1)) != 0;
    if (IsEnemyMonster() && !detached && AreaKindAt(*world, m_areaIndex) == 0) {
        // Off the areas: back to open ground when it lies in one, else gone.
        const std::uint32_t open = world->GetAreaIndexAtXZ(m_openGroundPosition, true);
        if (AreaKindAt(*world, open) != 0)
            MoveUnitTo(m_slot, m_openGroundPosition, m_direction);
        else
            SetFlags(UBit(12));
    }
    if (IsEnemyMonster() && (m_flags2 & (1u << 1)) == 0 && !detached && m_stuckTimer > 3599) (void)world->AddStuckUnit(m_slot);
    if (detached) return;
    const std::uint64_t flags = GetFlags();
    const bool defeated = (flags & UBit(3)) != 0;
    const auto delayStep = static_cast<std::int32_t>(step);
    // Players, party members and units with the lowest bit of m_flags2 wait for StartDeath until
    // bit 5 is set; enemy monsters wait for FinishDefeat until bit 6 is set. When neither case
    // holds the delay returns to zero, so only an unbroken wait counts.
    if ((IsPlayerControlled() || IsPartyMember() || (m_flags2 & 1u) != 0) && defeated && (flags & UBit(5)) == 0) {
        m_deathDelay += delayStep;
        if (m_deathDelay >= 1200) StartDeath();
    } else if (IsEnemyMonster() && defeated && (flags & UBit(6)) == 0) {
        m_deathDelay += delayStep;
        if (m_deathDelay >= 1200) FinishDefeat();
    } else {
        m_deathDelay = 0;
    }
}

// Only a unit that follows itself, the head of its group, gets past the first test. It gathers its
// far followers into one crowd unit that carries their count and their summed HP.
void CArmy::UpdateCrowdMerge() {
    CBattle* world = CBattle::GetInstance();
    if (world == nullptr || m_followSlot != m_slot || !IsAlive()) return;
    const CArmy* player = PlayerZeroArmy(*world);
    if (player == nullptr || !IsUnitFarFromPlayer(m_slot)) return;
    SetFlags(UBit(12));
    // The sum is kept in 64 bits because many followers can exceed a 32-bit HP value; it is capped
    // at 0x7FFFFFFF when handed to the crowd.
    std::int64_t total = GetHp();
    std::int32_t count = 1;
    const S_BATTLE_SIDE* side = world->GetSide(static_cast<std::uint32_t>(m_side));
    for (std::int32_t i = 0; side != nullptr && i < side->units.GetCount(); ++i) {
        CArmy* member = world->GetArmyOrNull(side->units.Get(i));
        if (member == nullptr || member == this || member->m_followSlot != m_slot || !member->IsAlive()) continue;
        // A follower within 2000 units of the player stays a unit of its own. It is cut loose from
        // the head, and its HP and head count stay out of the crowd.
        if (HorizontalDistanceSquared(member->GetPosition(), player->GetPosition()) <= 2000.0f * 2000.0f) {
            member->m_followSlot = kNoSlot;
            continue;
        }
        total += member->GetHp();
        member->SetFlags(UBit(12));
        ++count;
    }
    Vector4 at = m_position;
    const IBattleServices& services = GetBattleServices();
    // Looks for a spot whose cell value is below 30000. The range grows by 15 a try, from 15 up to
    // 2985 on the 199th, and each try starts from the unit's own position, so the search does not
    // drift. After the last try the point is used as it is.
    for (std::int32_t i = 1; i < 200 && services.GetAreaCellValue(at.x, at.z) >= 30000.0f; ++i) {
        at.x = m_position.x + RandomSigned(static_cast<float>(i) * 15.0f);
        at.z = m_position.z + RandomSigned(static_cast<float>(i) * 15.0f);
    }
    // Units that are not monsters pass -1, which reaches SpawnMob as 0xFFFFFFFF.
    const std::int32_t monster = IsMonster() ? static_cast<std::int16_t>(m_key.id) : -1;
    const std::int32_t crowd = SpawnMob(at, m_direction, static_cast<std::uint32_t>(monster), count);
    if (crowd >= 0 && crowd < 256) {
        if (CMob* mob = GetMobUnit(static_cast<std::uint32_t>(crowd)))
            (void)mob->SetHp(static_cast<std::int32_t>(total > 0x7FFFFFFF ? 0x7FFFFFFF : total));
    }
}

namespace {
// Word n (3..7) of the unit's arms record; 0 without one.
std::int32_t ArmsWord(const CUnitType* type, std::uint32_t n) {
    const auto* battleType = dynamic_cast<const CBattleUnitType*>(type);
    const CArmsFixData* arms = battleType != nullptr ? battleType->GetArmsRecord() : nullptr;
    // The word is read as signed 16 bits, so 0xFFFF comes back as -1, which ResetCharges takes as
    // no limit.
    return arms != nullptr && n >= 3 && n <= 7 ? static_cast<std::int16_t>(arms->words3to7[n - 3]) : 0;
}
} // namespace

// Refills to the maximum and stops both charge timers. A negative word 3 becomes 0x7FFFFFFF
// charges, which still count down but do not run out in practice.
void CArmy::ResetCharges() {
    if (!IsArms()) return;
    const std::int32_t max = ArmsWord(m_unitType, 3);
    m_chargeMax = max < 0 ? 0x7FFFFFFF : max;
    m_charges = m_chargeMax;
    m_timers[3].Stop();
    m_timers[4].Stop();
}

void CArmy::UseCharge() {
    if (m_charges == 0) return;
    m_charges = m_charges - 1 < 0 ? 0 : (m_charges - 1 > m_chargeMax ? m_chargeMax : m_charges - 1);
    // Word 4 is in hundredths of a second: 150 starts a 1.5 second timer.
    m_timers[4].Start(static_cast<float>(ArmsWord(m_unitType, 4)) / 100.0f);
}

// Timer 3 is the reload: it starts once the charges are at 0 and bit 32 is clear, runs for word 5
// in whole seconds, and its end refills through ResetCharges, which also stops it.
void CArmy::UpdateArmsTimers() {
    if (!IsArms()) return;
    if (m_timers[4].HasElapsed()) m_timers[4].Stop();
    if (m_timers[3].running) {
        if (m_timers[3].HasElapsed()) ResetCharges();
    } else if (m_charges == 0 && (GetFlags() & UBit(32)) == 0) {
        m_timers[3].Start(static_cast<float>(ArmsWord(m_unitType, 5)));
    }
}

void CArmy::RegenerateMp() {
    if (!IsPartyMember() || !IsAlive() || GetMaxMp() == GetMp()) return;
    const std::int32_t baseWord = IsGaugeFullAndFlag30() ? 90 : (IsPlayerControlled() ? 88 : 89);
    // The rule word is in thousandths of a point per call: 250 gives 0.25, so a whole point
    // arrives on the fourth call.
    float gain = static_cast<float>(UnitRuleWord(2, baseWord)) / 1000.0f;
    // A divisor word of 0 leaves the base alone instead of adding infinity.
    const float divisor = static_cast<float>(UnitRuleWord(2, 91)) / 1000.0f;
    if (divisor != 0.0f) gain += static_cast<float>(GetStatC()) / divisor / 100.0f / 1000.0f;
    // Only whole points are paid out. The remainder is carried over, without which gains below one
    // point would be lost on each call.
    m_mpFraction += gain;
    const auto whole = static_cast<std::int32_t>(m_mpFraction);
    if (whole != 0) {
        (void)AddMp(whole);
        m_mpFraction -= static_cast<float>(whole);
    }
}

// Runs one step of the unit in a fixed order: timers, kill requests, position, then the rules that
// depend on both. Many parts talk through flag bits, so moving a call can delay its effect by a
// step.
void CArmy::Update() {
    StepVitalsHistory();
    const std::uint32_t step = GetFrameStep();
    // Timers advance before the flag 20 return, so they keep running while kills wait.
    AdvanceTimers(static_cast<float>(step) / 60.0f);
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (env != nullptr && env->IsBattleFlagSet(20)) {
        // Kills wait while the flag holds: only the position is kept up.
        if (IsActive() && IsOnSide()) UpdatePositionCheck();
        UpdatePersonalAbilities();
        return;
    }
    UpdateResourceHistory();
    // These per-step values are zeroed here, ahead of the condition and ability updates further
    // down.
    m_perFrameWord = 0;
    m_exposure = 0;
    m_damageRatePercent = 0;
    m_attackSizePercent = 0;
    ClearConditionTotals();
    if (TakeFlags(UBit(12))) KillNow();
    // Bit 8 is a delayed kill that waits for timer 10. Flag and timer are both put away before
    // KillNow, so the request is not met again.
    if ((GetFlags() & UBit(8)) != 0 && m_timers[10].HasElapsed()) {
        ClearFlags(UBit(8));
        m_timers[10].Stop();
        KillNow();
    }
    if (!IsActive() || !IsOnSide()) return;
    if (TakeFlags(UBit(2))) {
        // The actor's removal goes through the change-unit control, which detaches it.
        CChangeUnitCtrl* change = CChangeUnitCtrl::GetInstance();
        if (change != nullptr && m_actorId >= 0 && m_actorId < 316) change->DetachActor(static_cast<std::uint32_t>(m_actorId));
        // Bit 1 marks the unit as detached, which makes UpdateDeathDelay return before it counts
        // anything.
        SetFlags(UBit(1));
    }
    UpdatePositionCheck();
    const bool hasActor = m_actorId >= 0 && m_actorId < 316;
    if (!hasActor) {
        ClearFlags(UBit(41) | UBit(43) | UBit(44));
        if (GetHp() < GetMaxHp()) SetFlags(UBit(53));
    }
    if (TakeFlags(UBit(9))) Award();
    RegenerateMp();
    UpdateDeathMotionStates();
    // The rule word is in tenths of a second: 50 completes the revival after 5 seconds. Stopping
    // timer 1 keeps it from completing again on the next step.
    if ((GetFlags() & UBit(24)) != 0 && m_timers[1].running &&
        m_timers[1].elapsedSeconds >= static_cast<float>(UnitRuleWord(1, 0)) / 10.0f) {
        CompleteRevival();
        m_timers[1].Stop();
    }
    UpdatePersonalAbilities();
    UpdateBonusConditions();
    if (CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance()) {
        // While battle flag 11 or 12 is set, the unit's conditions are removed before the update.
        if (env != nullptr && (env->IsBattleFlagSet(11) || env->IsBattleFlagSet(12))) conditions->RemoveAllOfUnit(this);
        conditions->UpdateUnit(this);
    }
    UpdateArmsTimers();
    if (IsPartyMember()) UpdateGauge(step);
    UpdateIdleCounters(step);
    UpdateReengage(step);
    UpdateProximityFlags(step);
    UpdateSide1Proximity();
    UpdateDeathDelay(static_cast<float>(step));
    UpdateCrowdMerge();
    // The pause is counted only while a combo stands; once it exceeds rule word 87 the combo is
    // dropped.
    if (m_comboCount > 0) {
        m_comboPause = CountUpFrames(m_comboPause, step);
        if (m_comboPause > UnitRuleWord(2, 87)) ResetCombo();
    }
    if (m_timers[9].HasElapsed()) EndWarp();
    UpdateLevelUpVoice();
    if (m_timers[2].HasElapsed()) {
        m_timers[2].Stop();
        ClearFlags(UBit(17));
    }
    CBattle* world = CBattle::GetInstance();
    // The actor's table entry must name this slot too, or the removal timer of another unit's
    // actor would be advanced.
    if (world != nullptr && m_actorId >= 0 && m_actorId < 316 && world->GetActorArmySlot(static_cast<std::uint32_t>(m_actorId)) == m_slot) {
        if (CBattleActorEntry* entry = world->GetActorEntry(static_cast<std::uint32_t>(m_actorId)))
            (void)entry->AdvanceRemovalTimer(static_cast<float>(step) / 60.0f);
    }
}
