// A unit's defeat, death, rewards and revival, and the answers of its damage facet.
// Every stage is guarded by its flag bit, so each runs once however often it is asked.
#include "game/action/core/ActorSpawning.h"
#include "game/battle/AlgArmy.h"
#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleAccessors.h"
#include "game/battle/ArmySpawn.h"
#include "game/battle/BattleCues.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleRewards.h"
#include "game/battle/BattleServices.h"
#include "game/battle/ChangeUnitCtrl.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/RegularCall.h"
#include "game/battle/SpawnWaves.h"
#include "game/battle/UnitTypes.h"
#include "game/data/BattleTally.h"
#include "game/data/BonusValues.h"
#include "game/data/GameSaveData.h"
#include "game/data/IdExclusion.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/MonsterFixData.h"
#include "game/data/PlayRecord.h"
#include "game/data/RewardItem.h"
#include "game/main/TrophyManager.h"
#include "game/sound/SituVoiceManager.h"
#include "source/system/LogFile.h"
#include "source/system/Random.h"

#include <cmath>

namespace {

// The 64-bit flag word needs a 64-bit one to shift, since bits such as 45 or 50 lie beyond a
// 32-bit value; Bit2 serves the separate 32-bit word m_flags2. The two words number their bits
// independently, so bit 8 of one has nothing to do with bit 8 of the other.
constexpr std::uint64_t Bit(std::uint32_t n) { return 1ull << n; }
constexpr std::uint32_t Bit2(std::uint32_t n) { return 1u << n; }

const CBattleUnitType* BattleTypeOf(const CUnitType* type) { return dynamic_cast<const CBattleUnitType*>(type); }

// Without the parameter blocks each word reads 0, which turns the revival times into 0 seconds.
std::int32_t LifeWord(std::uint32_t block, std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr ? blocks->Get(block, word) : 0;
}

std::int32_t ClampStat(std::int32_t v) { return v < 0 ? 0 : (v > 9999 ? 9999 : v); }
// The terms are 0..9999 stats and 16-bit words: their sum fits 32 bits.
std::int32_t AddClampedStat(std::int32_t stat, std::int32_t amount) { return ClampStat(stat + amount); }

// The side record of a unit on side 0 or 1 is the player's side.
bool IsUnitOnPlayerSide(const CArmy& army) {
    // The side is checked before it is cast to unsigned, so a unit on no side never reaches the
    // lookup.
    const CBattle* world = CBattle::GetInstance();
    const S_BATTLE_SIDE* side = world != nullptr && army.IsOnSide() ? world->GetSide(static_cast<std::uint32_t>(army.GetSide())) : nullptr;
    return side != nullptr && side->IsPlayerSide();
}

void ResetUnitAi(std::uint32_t slot) {
    if (CAlgManager* ai = CAlgManager::GetInstance()) ai->ResetArmy(slot);
}

// The monster record's 16-bit word at the byte offset; negative words read 0.
std::int32_t MonsterRecordWord(const CArmy& army, std::uint32_t offset) {
    // Callers pass byte offsets while the record is indexed by 16-bit words: offset 44 reads word
    // 22.
    const CUnitType* type = army.GetUnitType();
    const CMonsterData* record = type != nullptr ? type->GetMonsterRecord() : nullptr;
    const std::int32_t word = record != nullptr ? record->Word(offset / 2) : 0;
    return word < 0 ? 0 : word;
}

// The unit to take the command over from a fallen party commander: the next party
// member after it that stands, for a unit a player controls; player 0's unit else.
CArmy* FindCommandSuccessor(const CArmy& army) {
    CBattle* world = CBattle::GetInstance();
    if (world == nullptr) return nullptr;
    if (army.IsPlayerControlled()) {
        const std::int32_t next = world->FindNextSwitchablePartyMember();
        return next >= 0 ? world->GetPartyArmy(static_cast<std::uint32_t>(next)) : nullptr;
    }
    const CPlayerManager* players = CPlayerManager::GetInstance();
    return players != nullptr ? world->GetArmyOrNull(players->GetPlayerArmy(0, 0)) : nullptr;
}

// The speaker of a unit's situation voices: its family id; none for other kinds.
std::uint32_t VoiceSpeaker(const CArmy& army) {
    // The id is narrowed to a signed 16-bit value so that 0xFFFF reads as -1 and counts as no id.
    // The none answer is the largest 32-bit number, so a caller's test against 99 refuses it
    // together with ids that are too high.
    const auto id = static_cast<std::int16_t>(army.GetKey().id);
    return army.IsFamily() && id >= 0 ? static_cast<std::uint32_t>(id) : 0xFFFFFFFFu;
}

void RequestUnitVoice(std::uint32_t kind, const CArmy& army) {
    CSituVoiceManager* voices = CSituVoiceManager::GetInstance();
    if (voices != nullptr && VoiceSpeaker(army) <= 99) voices->RequestSituationVoice(kind, VoiceSpeaker(army), army.GetSlot(), false);
}

// The stage's 100-unit square under the point is blocked.
bool IsDropSquareBlocked(const Vector4& at) {
    // Negative coordinates are refused before the casts below, because converting a negative float
    // of -1 or less to an unsigned integer is undefined.
    if (at.x < 0.0f || at.z < 0.0f) return true;
    // A point at x 250 lies in column 2. Column 639 is the last one accepted, so coordinates from
    // 64000 on count as blocked.
    const auto cx = static_cast<std::uint32_t>(at.x) / 100u, cz = static_cast<std::uint32_t>(at.z) / 100u;
    return cx > 639 || cz > 639 || GetBattleServices().IsAreaBitSet(cx, cz);
}

bool IsDropPointOpen(const CBattle& world, const Vector4& at) {
    const S_BATTLE_AREA* area = world.GetArea(world.GetAreaIndexAt(at, true));
    return area != nullptr && area->IsValid() && area->kind == 1 && !IsDropSquareBlocked(at);
}

// Units whose neighbourhood keeps drops away: role 5, arms and five family members.
bool KeepsDropsAway(const CArmy& army) {
    if (!army.IsAlive() || !army.IsOnSide()) return false;
    const auto id = static_cast<std::int16_t>(army.GetKey().id);
    return (army.GetFlags2() & Bit2(4)) != 0 || army.IsArms() ||
           (army.IsFamily() && (id == 34 || id == 37 || id == 47 || id == 55 || id == 57));
}

// Where a defeated unit's rewards fall; false when nowhere fits.
bool FindDropPosition(const CArmy& army, const CArmy& killer, Vector4* at) {
    // Two cases move the drop from the unit's own position: the point is not open, or a unit that
    // keeps drops away is near. The first tries three units' open ground in turn, the second only
    // the killer's. The caller must check the result, since the output may hold the rejected
    // position when the answer is false.
    CBattle* world = CBattle::GetInstance();
    if (world == nullptr) return false;
    *at = army.GetPosition();
    if (!IsDropPointOpen(*world, *at)) {
        const CPlayerManager* players = CPlayerManager::GetInstance();
        const CArmy* player = players != nullptr ? world->GetArmyOrNull(players->GetPlayerArmy(0, 0)) : nullptr;
        // The order is the preference: the fallen unit, its killer, then player 0's unit. Flag 50
        // must be set before a unit's open ground position is used.
        const CArmy* candidates[3] = {&army, &killer, player};
        for (const CArmy* candidate : candidates) {
            if (candidate == nullptr || (candidate->GetFlags() & Bit(50)) == 0) continue;
            *at = candidate->GetOpenGroundPosition();
            return true;
        }
        return false;
    }
    for (std::int32_t i = 0; i < world->GetAllUnits().GetCount(); ++i) {
        const CArmy* other = world->GetArmyOrNull(world->GetAllUnits().Get(i));
        if (other == nullptr || !KeepsDropsAway(*other)) continue;
        const float dx = other->GetPosition().x - at->x, dz = other->GetPosition().z - at->z;
        // Squares are compared to spare the root, and height is ignored. Offsets of 180 and 240
        // give 32400 + 57600 = 90000, which is not above the limit, so a distance of exactly 300
        // still counts as near.
        if (dx * dx + dz * dz > 300.0f * 300.0f) continue;
        // The first unit found near decides the outcome; the rest of the list is not searched.
        if ((killer.GetFlags() & Bit(50)) == 0) return false;
        *at = killer.GetOpenGroundPosition();
        return true;
    }
    return true;
}

// A kill by a unit of the unit's own side pays nothing.
bool IsKilledByOwnSide(const CArmy& army) {
    // An unknown killer answers false as well, so callers that need a killer test for one
    // separately.
    const CBattle* world = CBattle::GetInstance();
    const CArmy* killer = world != nullptr ? world->GetArmyOrNull(army.GetKillerSlot()) : nullptr;
    return killer != nullptr && killer->GetSide() == army.GetSide();
}

} // namespace

// --- the damage facet ---

// Each term joins a 0..9999 sum made in 16 bits: a negative sum gives 0, one above
// 9999 stops there, so one huge or negative term never wraps the stat.
std::int32_t CArmy::GetStatA() const {
    // The clamp after each term makes the order matter. A type stat of 9900 with a bonus of 300
    // stops at 9999, and a condition total of -500 then gives 9499, not the 9700 of a plain sum.
    const CBattleUnitType* type = BattleTypeOf(m_unitType);
    if (type == nullptr) return 0;
    std::int32_t a = AddClampedStat(ClampStat(type->GetStatA()), m_bonusWords[kBonusAttack]);
    a = AddClampedStat(a, ClampStat(type->GetAttack()));
    return AddClampedStat(a, m_conditionTotals[0]);
}
// No condition total joins this stat, unlike GetStatA; only the type's value, the army's bonus and
// the type's defence count.
std::int32_t CArmy::GetStatB() const {
    const CBattleUnitType* type = BattleTypeOf(m_unitType);
    if (type == nullptr) return 0;
    const std::int32_t b = AddClampedStat(ClampStat(type->GetStatB()), m_bonusWords[kBonusDefence]);
    return AddClampedStat(b, ClampStat(type->GetDefense()));
}
// The result goes to the caller's 16-bit variable, and the same pointer is returned so that the
// call can be dereferenced inside an expression, as GetStatC does. The output is written before
// each early return, so it holds a usable value on every path.
std::int16_t* GetUnitParamC(const CArmy* unit, std::int16_t* out) {
    *out = 0;
    const CBattleUnitType* type = unit != nullptr ? BattleTypeOf(unit->GetUnitType()) : nullptr;
    if (type == nullptr) return out;
    const std::int16_t value = static_cast<std::int16_t>(ClampStat(type->GetStatC()));
    *out = value;
    // Only an allied monster whose type parameter is 0 goes on to the party's bonus; for others
    // the clamped type stat is final.
    if (!unit->IsAllyMonster() || type->GetAllyMonsterParam() != 0) return out;
    // The party's bonus 89 raises an allied monster's stat C by its percent.
    std::int64_t percent = 0;
    if (const CUnitTypeManager* types = CUnitTypeManager::GetInstance()) {
        // The percents of the party slots add up, and a slot without a type or bonuses adds 0.
        for (std::uint32_t slot = 0; slot < CUnitTypeManager::kPartySize; ++slot) {
            const CUnitType* member = types->GetPartyUnitType(slot);
            const CBonusValues* bonuses = member != nullptr ? member->GetBonusValues(slot) : nullptr;
            percent += bonuses != nullptr ? bonuses->GetInt(89) : 0;
        }
    }
    // With a stat of 400 and party bonuses of 10 and 15 percent, the raise is 400 * 25 / 100 =
    // 100. The product is made in 64 bits and limited to 9999 either way before it is narrowed for
    // the final add.
    const std::int64_t bonus = static_cast<std::int64_t>(value) * percent / 100;
    const std::int32_t delta = bonus > 9999 ? 9999 : (bonus < -9999 ? -9999 : static_cast<std::int32_t>(bonus));
    *out = AddStatClamped(value, delta);
    return out;
}
std::int16_t* GetUnitParamD(const CArmy* unit, std::int16_t* out) {
    const CBattleUnitType* type = unit != nullptr ? BattleTypeOf(unit->GetUnitType()) : nullptr;
    *out = static_cast<std::int16_t>(type != nullptr ? ClampStat(type->GetStatD()) : 0);
    return out;
}
std::int32_t CArmy::GetStatC() const {
    const CBattleUnitType* type = BattleTypeOf(m_unitType);
    if (type == nullptr) return 0;
    std::int16_t c = 0;
    // GetUnitParamC has already added the party's percent, so the army's bonus and the type's own
    // bonus are not multiplied by it.
    const std::int32_t s = AddClampedStat(*GetUnitParamC(this, &c), m_bonusWords[kBonusStatC]);
    return AddClampedStat(s, ClampStat(type->GetStatCBonus()));
}
std::int32_t CArmy::GetStatD() const {
    std::int16_t d = 0;
    return BattleTypeOf(m_unitType) != nullptr ? AddClampedStat(*GetUnitParamD(this, &d), m_bonusWords[kBonusStatD]) : 0;
}
// The gauge adds no move term in this build: the move stat is the type's with the
// army's bonus.
std::int32_t CArmy::GetMoveStat() const {
    const CBattleUnitType* type = BattleTypeOf(m_unitType);
    return type != nullptr ? AddClampedStat(ClampStat(type->GetMoveStat()), m_bonusWords[kBonusMove]) : 0;
}
std::int32_t CArmy::GetExp() const {
    const CBattleUnitType* type = BattleTypeOf(m_unitType);
    const std::int32_t exp = type != nullptr ? type->GetExp() : 0;
    return exp < 0 ? 0 : (exp > 9999999 ? 9999999 : exp);
}
// Only a family type gains experience; for another type, or none, the call does nothing.
void CArmy::AddExp(std::int32_t amount) {
    // The battle owns its unit types; the unit holds them read-only.
    if (auto* type = const_cast<CUnitTypeFamily*>(dynamic_cast<const CUnitTypeFamily*>(m_unitType))) (void)type->AddExp(amount);
}
std::int32_t CArmy::GetGaugeLevel() const {
    // Counts the marks the points have reached and stops at the first one missed, at most 4. This
    // does not look at the unlocked level, which GetFullGaugeLevel answers with instead.
    std::int32_t level = 0;
    while (level < 4 && GetGauge() >= GetGaugePointsForLevel(level + 1)) ++level;
    return level;
}
std::int32_t CArmy::GetUnitTypeValueA() const {
    const CBattleUnitType* type = BattleTypeOf(m_unitType);
    return type != nullptr ? type->GetValueA() : 0;
}
std::int32_t CArmy::GetResistance(std::uint32_t id) const {
    const CBattleUnitType* type = BattleTypeOf(m_unitType);
    return type != nullptr ? type->GetResistance(id) : 0;
}
// These are the type's values as stored, without the clamps, the army's bonuses or the condition
// totals of GetStatA and its siblings. An index above 4 gives 0.
std::int32_t CArmy::GetBaseStat(std::uint32_t index) const {
    const CBattleUnitType* type = BattleTypeOf(m_unitType);
    if (type == nullptr) return 0;
    switch (index) {
    case 0: return type->GetStatA();
    case 1: return type->GetStatB();
    case 2: return type->GetStatC();
    case 3: return type->GetStatD();
    case 4: return type->GetMoveStat();
    default: return 0;
    }
}
// A unit without a battle type counts as level 1, and the result stays within 1 to 99, so callers
// may divide by it.
std::int32_t CArmy::GetLevel() const {
    const CBattleUnitType* type = BattleTypeOf(m_unitType);
    const std::int32_t level = type != nullptr ? type->GetLevel() : 1;
    return level < 1 ? 1 : (level > 99 ? 99 : level);
}

// Damage passes false, so the conditions granted by idling go as well as the idle counters.
void CArmy::OnDamagedBy(IDamageCalcObject* /*attacker*/) { ResetIdle(false); }

void CArmy::ResetIdle(bool keepConditions) {
    // The idle state ends, and with it the conditions that idling grants; condition 47
    // keeps the unit idle.
    CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
    // This test comes before the resets, because condition 47 must preserve the counters and flag
    // 31 too, not only the conditions.
    if (conditions != nullptr && conditions->HasConditionId(this, 47)) return;
    m_activationCount = 0;
    m_idle[0] = 0;
    ClearFlags(Bit(31));
    // The missing manager is tested only here so that the counters above are reset even without
    // one.
    if (keepConditions || conditions == nullptr) return;
    if (conditions->HasConditionId(this, 92)) (void)conditions->RemoveConditionsById(this, 92);
    if (conditions->HasConditionId(this, 145)) (void)conditions->RemoveConditionsById(this, 145);
}

// The return value is the real change, while the popup shows the amount asked for. If AddHp takes
// a unit from 950 to only 1000 for an amount of 200, the caller gets 50 and the popup gets 200.
// Without display neither the popup nor the flag is set.
std::int32_t CArmy::ShowHpChange(std::int32_t amount, bool isMp, bool healStyle, bool display) {
    std::int32_t gained = 0;
    if (isMp) {
        const std::int32_t before = GetMp();
        gained = AddMp(amount) - before;
    } else {
        // The unit's HP before the add is what the gain is measured from.
        const std::int32_t before = GetHp();
        // A unit with no HP is left alone, so healing cannot raise a fallen one; that is the work
        // of CompleteRevival. The MP path has no such limit.
        if (before < 1) return 0;
        gained = AddHp(amount) - before;
    }
    if (!display) return gained;
    CBattle* world = CBattle::GetInstance();
    // The actor must also name this slot in the world's table. If it does not, the popup and sound
    // are skipped, but the flag below is still set.
    if (world != nullptr && m_actorId >= 0 && m_actorId < 316 && world->GetActorArmySlot(static_cast<std::uint32_t>(m_actorId)) == m_slot) {
        GetBattleServices().ShowDamagePopup(m_slot, amount, m_position, isMp, healStyle);
        const CPlayerManager* players = CPlayerManager::GetInstance();
        // Player 0's own unit plays the sound without a position; for other units it comes from
        // where they stand.
        const bool ownPlayer = IsPlayerControlled() && players != nullptr && players->GetControllingPlayer(m_key.partySlot) == 0;
        (void)PlayBattleSound(12, ownPlayer ? nullptr : &m_position, nullptr);
    }
    SetFlags(isMp ? Bit(51) : Bit(49));
    return gained;
}

// --- defeat ---

void CArmy::OnDefeated(CArmy* killer) {
    // Flag 3 is set straight after the test, before anything else is called, so a call made again
    // from one of the steps below returns at once. CompleteRevival clears the flag and lets the
    // unit be defeated anew.
    if ((GetFlags() & Bit(3)) != 0) return;
    SetFlags(Bit(3));
    // A null killer leaves an earlier recorded slot in place, and the rewards later read that
    // slot.
    if (killer != nullptr) m_killerSlot = killer->GetSlot();
    // A player's script (and a reader of the log) follows the field by who fell to whom.
    LogPrintf(GetLog(), "Battle Units : %u felled by %d (side %d)\n", m_slot,
              m_killerSlot < kNoSlot ? static_cast<int>(m_killerSlot) : -1, static_cast<int>(m_side));
    if (CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance()) {
        conditions->RemoveAllOfUnit(this);
        conditions->OnSourceDefeated(this);
    }
    GetBattleServices().DropUnitSwitches(m_slot);
    GetBattleServices().AddDefeatedUnit(m_slot);
    ClearFlags(Bit(46));
    // This must come while the gauge is still full, since EndSpecialState refuses one below its
    // size.
    if (IsGaugeFullAndFlag30()) EndSpecialState();
    ResetUnitAi(m_slot);

    bool autoRevival = false;
    const CBonusValues* bonuses = GetBonusValues();
    // The value of bonus 52 is itself the chance of an automatic revival. Flag 25 carries the
    // success to StartDeath, which spends it.
    if (IsPartyMember() && bonuses != nullptr && bonuses->Has(52) && RandomChance(bonuses->GetInt(52))) {
        SetFlags(Bit(25));
        autoRevival = true;
    }

    CBattle* world = CBattle::GetInstance();
    S_BATTLE_SIDE* side = world != nullptr && IsOnSide() ? world->GetSide(static_cast<std::uint32_t>(m_side)) : nullptr;
    // The command moves only when the fallen unit is the side's last key unit and will not rise by
    // itself; with another key unit left, or a revival due, it stays.
    if (side != nullptr && IsPartyMember() && (m_flags2 & Bit2(0)) != 0 && side->keyUnits.GetCount() == 1 && !autoRevival) {
        CArmy* successor = FindCommandSuccessor(*this);
        if (successor != nullptr && successor->IsActive() && successor->IsOnSide() && (successor->GetFlags2() & Bit2(0)) == 0) {
            // The successor joins the key units before the fallen unit leaves them, so the side is
            // not without a commander in between.
            successor->SetFlags2(Bit2(0));
            (void)side->AddKeyUnit(successor->GetSlot());
            m_flags2 &= ~Bit2(0);
            (void)side->RemoveKeyUnit(m_slot);
        }
    }
    if (side != nullptr) side->RefreshTargetMarks();

    if (CPlayerManager* players = CPlayerManager::GetInstance()) {
        if (IsPartyMember()) players->CountPartyDeath();
        if (IsPlayerControlled()) {
            const std::int32_t player = players->GetControllingPlayer(m_key.partySlot);
            if (player >= 0) players->CountPlayerDeath(static_cast<std::uint32_t>(player));
        }
    }
    if ((GetFlags() & Bit(29)) != 0) SetFlags(Bit(21));

    if (killer != nullptr && killer->IsActive() && killer->IsOnSide() && (killer->GetFlags() & kBlockingMask) == 0 &&
        killer->IsAllyMonster())
        GetBattleServices().ShowAllyMonsterDefeat(killer->GetSlot());

    // The signed 16-bit id is used as an index into the tally below, which is why the range 0 to
    // 199 is tested first.
    const std::int16_t monster = static_cast<std::int16_t>(m_key.id);
    if (IsEnemyMonster() && killer != nullptr && killer->IsActive() && IsUnitOnPlayerSide(*killer) && monster >= 0 &&
        monster <= 199) {
        if (CPlayRecord* record = GetPlayRecordBlock()) record->IncrementDefeatCount(monster);
        if (CPlayerManager* players = CPlayerManager::GetInstance()) players->CountMonsterDefeat(static_cast<std::uint32_t>(monster));
        // The quests count the defeat as a battle's tally of one.
        SBattleTally tally;
        tally.Reset();
        tally.perMonster[monster] = 1;
        (void)UpdateFromBattle(tally);
        if (!IsMonsterExcluded(monster)) CTrophyManager::RequestUnlock(2);
    }
}

void CArmy::Award() {
    if ((GetFlags() & Bit(10)) != 0) return;
    // These refusals leave flag 10 clear, so a later call can still pay once a killer is known.
    // DropRewards differs: there a refusal is final.
    if (!IsEnemyMonster() || m_killerSlot >= kNoSlot || !IsOnSide() || IsUnitOnPlayerSide(*this) || IsKilledByOwnSide(*this))
        return;
    AwardGold(m_killerSlot, 100);
    AwardExperience();
    SetFlags(Bit(10));
}

void CArmy::AwardGold(std::uint32_t killerSlot, std::int32_t percent) {
    CBattle* world = CBattle::GetInstance();
    // Each percent is applied to the result of the one before and cut to a whole number. A word of
    // 250 at 100 percent stays 250, a bonus 71 of 20 makes it 300, and a gold rate of 50 makes it
    // 450. The 64-bit type keeps the products from overflowing before the cap of 999999.
    std::int64_t gold = static_cast<std::int64_t>(MonsterRecordWord(*this, 44)) * percent / 100;
    const CArmy* killer = world != nullptr ? world->GetArmyOrNull(killerSlot) : nullptr;
    // The bonus is that of the killer named by the argument, and only while it is active and on a
    // side.
    const CBonusValues* bonuses = killer != nullptr && killer->IsActive() && killer->IsOnSide() ? killer->GetBonusValues() : nullptr;
    if (bonuses != nullptr && bonuses->Has(71)) gold = gold * (bonuses->GetInt(71) + 100) / 100;
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (env != nullptr && env->GetSetup().ratesActive != 0) gold += gold * env->GetSetup().goldBonusPercent / 100;
    CRewardItem item;
    item.Init();
    item.kind = 0;
    item.amount = static_cast<std::int32_t>(gold > 999999 ? 999999 : gold);
    item.dropLook = 33;
    // A unit without an actor has its place in m_freePosition, so the coins fall there.
    const Vector4 at = m_actorId >= 0 && m_actorId < 316 ? m_position : m_freePosition;
    (void)SpawnRewardDrop(&item, killerSlot, at, m_direction, true, -1, 0, -1);
    // A drop taken at once (battle flag 8) shows no coins.
    if (env != nullptr && env->IsBattleFlagSet(8)) return;
    // The tier is the first of three limits that lies above the amount. With limits of 100, 500
    // and 1000, 450 gold passes the first and stops at the second: tier 2, effect 743 and sound
    // 35. An amount at or above all three keeps tier 4, and no gold keeps tier 0.
    std::uint32_t tier = 0;
    if (item.amount > 0) {
        tier = 4;
        for (std::uint32_t t = 0; t < 3; ++t) {
            if (item.amount < LifeWord(1, 26 + t)) {
                tier = t + 1;
                break;
            }
        }
    }
    // Both tables are indexed by the same tier, so they must keep five entries each.
    static constexpr std::int32_t kCoinEffects[5] = {742, 742, 743, 744, 744};
    static constexpr std::uint32_t kCoinSounds[5] = {34, 34, 35, 35, 36};
    (void)PlayBattleEffect(kCoinEffects[tier], at);
    (void)PlayBattleSound(kCoinSounds[tier], &at, nullptr);
}

void CArmy::AwardExperience() {
    // A word of 80 with a rate of 50 gives 80 + 40 = 120. The sum is capped at 9999999 before it
    // is narrowed to 32 bits.
    std::int64_t experience = MonsterRecordWord(*this, 42);
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (env != nullptr && env->GetSetup().ratesActive != 0) experience += experience * env->GetSetup().experienceBonusPercent / 100;
    if (CPlayerManager* players = CPlayerManager::GetInstance())
        players->AddExperience(static_cast<std::int32_t>(experience > 9999999 ? 9999999 : experience), m_killerSlot);
}

void CArmy::DropRewards() {
    if ((GetFlags() & Bit(11)) != 0) return;
    const CBattleEnv* env = CBattleEnv::GetInstance();
    CBattle* world = CBattle::GetInstance();
    const CUnitType* type = GetUnitType();
    const CMonsterData* record = type != nullptr ? type->GetMonsterRecord() : nullptr;
    CArmy* killer = world != nullptr ? world->GetArmyOrNull(m_killerSlot) : nullptr;
    // A refusal sets flag 11, so a unit turned away once drops nothing later either. Its recorded
    // killer must therefore be in place before the first call.
    if ((env != nullptr && env->IsBattleFlagSet(27)) || !IsEnemyMonster() || killer == nullptr || !IsOnSide() ||
        IsUnitOnPlayerSide(*this) || record == nullptr || IsKilledByOwnSide(*this)) {
        SetFlags(Bit(11));
        return;
    }
    // The first three rates come from the killer's bonuses and the fourth from the saved drop
    // rule; the last two stay 0.
    std::int32_t rates[6] = {};
    if (const CBonusValues* bonuses = killer->GetBonusValues()) {
        rates[0] = bonuses->GetInt(73);
        rates[1] = bonuses->GetInt(74);
        rates[2] = bonuses->GetInt(21);
    }
    // The drop rule's raise of item weights; a spawn point's guardian drops by its table.
    const CGameSaveData* save = GetCurrentGameData();
    if ((m_flags2 & Bit2(8)) == 0 && save != nullptr && save->dropRule <= 2) rates[3] = LifeWord(1, 20);
    // An override counts only while the setup's rates are active and its number is above 0.
    // Otherwise the monster's own record names the table, and bit 14 of m_flags2 picks the second
    // of its two.
    const std::int32_t tableId = env != nullptr && env->GetSetup().ratesActive != 0 && env->GetSetup().rewardTableOverride > 0
                                     ? env->GetSetup().rewardTableOverride
                                     : record->GetRewardTableId((m_flags2 & Bit2(14)) != 0 ? 1u : 0u);
    CRewardItem rolled[kMaxRewardResults];
    const std::uint32_t count = RollRewardTable(tableId, rolled, rates);
    Vector4 at;
    // One point serves all the drops, so when nowhere fits, the whole roll and a possible recruit
    // are given up together.
    if (!FindDropPosition(*this, *killer, &at)) {
        SetFlags(Bit(11));
        return;
    }
    bool recruited = false;
    const auto* battleType = BattleTypeOf(type);
    const CAllyMonsterData* ally = battleType != nullptr ? battleType->GetAllyMonsterRecord() : nullptr;
    // Flag 23 asks for a recruit, but the type must also have an allied monster record with an id
    // from 0 to 199. The id is narrowed to 16 unsigned bits below, so a negative one must not get
    // through.
    if ((GetFlags() & Bit(23)) != 0 && ally != nullptr && ally->id >= 0 && ally->id <= 199) {
        CRewardItem recruit;
        recruit.Init();
        recruit.kind = 17;
        recruit.id = static_cast<std::uint16_t>(ally->id);
        recruit.extraValue = static_cast<std::uint16_t>(ally->word12);
        recruit.amount = 1;
        recruit.dropLook = 0; // a drop, collected by its pickup
        (void)SpawnRewardDrop(&recruit, m_killerSlot, at, m_direction, true, m_key.id, 0, -1);
        recruited = true;
    }
    // The drops share a starting point, and a random direction within a full turn of 6.2831855
    // radians spreads them.
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t kind = rolled[i].kind;
        if (kind > 17 || (kind == 7 && (m_flags2 & Bit2(7)) != 0)) continue;
        // A recruit takes the place of rolled rewards of kinds 1, 5, 7 and 17; the other kinds
        // still drop beside it.
        if (recruited && (kind == 1 || kind == 5 || kind == 7 || kind == 17)) continue;
        (void)SpawnRewardDrop(&rolled[i], m_killerSlot, at, RandomFloat(6.2831855f), true, m_key.id, 0, -1);
    }
    SetFlags(Bit(11));
}

void CArmy::StartDeath() {
    if ((GetFlags() & Bit(5)) != 0) return;
    // Flag 3 is set here too, so an OnDefeated that comes after this call returns at its guard.
    // Callers that want its killer record, counts and command handover must call it first.
    SetFlags(Bit(3) | Bit(5));
    (void)SetHp(0);
    CBattleEnv* env = CBattleEnv::GetInstance();
    if (IsPartyMember()) {
        // The automatic revival granted in OnDefeated is spent here. Flag 26 replaces flag 25 and
        // tells CompleteRevival to give half the HP and leave the revival uncounted. The early
        // return keeps the control with the unit and skips the test for a lost battle.
        if (TakeFlags(Bit(25))) {
            SetFlags(Bit(26));
            (void)StartRevival();
            return;
        }
        CBattle* world = CBattle::GetInstance();
        if (world != nullptr && IsPlayerControlled()) {
            // The control goes to the next member that stands.
            const std::int32_t next = world->FindNextSwitchablePartyMember();
            // The switch request wants party positions, not army slots, so the loop looks for the
            // position that holds this unit. A negative next member ends it before the first pass.
            for (std::uint32_t own = 0; next >= 0 && own < CBattle::kPartySize; ++own) {
                if (world->GetPartyUnitSlot(own) == m_slot) (void)world->RequestPartySwitch(own, static_cast<std::uint32_t>(next), 0);
            }
        }
        // Every party member down ends the battle as lost: the paragraphs end its play
        // and record result 1 (the result alone would leave the field running on); the
        // result is recorded here too when no paragraph manager takes the request.
        if (world != nullptr && world->AreAllPartyMembersDown() && env != nullptr &&
            !GetBattleServices().RequestParagraphBattleEnd(1))
            env->SetBattleResult(1);
        return;
    }
    // From here on the unit is no party member, and only a commander, marked by bit 0 of m_flags2,
    // has more to do. Battle flag 10, scenario 69 or a missing paragraph manager ends the work
    // here.
    IBattleServices& services = GetBattleServices();
    if ((m_flags2 & Bit2(0)) == 0 || env == nullptr || env->IsBattleFlagSet(10) || !services.HasParagraphManager() ||
        env->GetScenarioId() == 69)
        return;
    // A fallen commander ends the fight through the paragraphs' event 7000.
    services.NotifyCommanderDown(m_slot);
    env->RequestSetFlags(Bit(21));
    SParagraphEventRecord record;
    record.id = -1;
    record.code = 257;
    record.value = 7000;
    record.parameters[0][0] = 300;
    record.parameters[0][1] = 1;
    record.parameters[1][0] = 310;
    record.parameters[1][1] = 2;
    record.size = 96;
    (void)services.PostParagraphEvent(record);
}

// Gold and experience come first, then the death, then the clearing that drops the items. Party
// members, player-controlled units and commanders are not cleared here, so they keep their place
// in the counts and roll no drops on this path.
void CArmy::FinishDefeat() {
    Award();
    StartDeath();
    if (!IsPartyMember() && !IsPlayerControlled() && (m_flags2 & Bit2(0)) == 0) ClearRecords();
}

void CArmy::ClearRecords() {
    // The guard matters for the counts below: a second pass would take the unit from its wave and
    // its role count twice.
    if ((GetFlags() & Bit(6)) != 0) return;
    CBattle* world = CBattle::GetInstance();
    if (world != nullptr) world->CountGroupLoss(*this);
    if (world != nullptr && (m_flags2 & Bit2(2)) != 0) {
        world->UpdateRole4Counter(true);
        const CArmy* killer = world->GetArmyOrNull(m_killerSlot);
        // The line is spoken only by a living killer that belongs to a player and has a voice for
        // situation 7; without it, neither 7 nor 8 is requested.
        if (killer != nullptr && killer->IsAlive() && killer->IsPlayerOrPlayerOwned() && VoiceSpeaker(*killer) <= 99 &&
            CSituVoiceManager::SituationVoiceOf(7, VoiceSpeaker(*killer)) >= 0) {
            if (CSituVoiceManager* voices = CSituVoiceManager::GetInstance())
                voices->RequestRandomSituationVoice(7, 8, VoiceSpeaker(*killer), killer->GetSlot(), false);
        }
    }
    const std::int32_t roleClass = GetRoleClass();
    if (world != nullptr && roleClass >= 0) world->ChangeRoleCount(static_cast<std::uint32_t>(roleClass), -1);
    const std::int16_t monster = static_cast<std::int16_t>(m_key.id);
    // Only monsters that came with a wave or squad can be called back. Units with bit 2 or bit 8
    // of m_flags2 and monster 49 are left out, and the id must not be negative because it is
    // passed on as unsigned.
    if (world != nullptr && IsEnemyMonster() && (m_waveIndex >= 0 || m_squadIndex >= 0) &&
        (m_flags2 & (Bit2(2) | Bit2(8))) == 0 && monster != 49 && monster >= 0)
        (void)world->AddRecallCandidate(static_cast<std::uint32_t>(monster));
    DropRewards();
    ClearFlags(Bit(21) | Bit(22));
    SetFlags(Bit(3) | Bit(5) | Bit(6));
}

void CBattle::CountGroupLoss(const CArmy& unit) {
    const std::int32_t wave = unit.GetWaveIndex();
    // A unit from no wave has a negative index and is skipped; 63 is the last wave counted.
    if (wave >= 0 && wave <= 63) OnWaveUnitDefeated(static_cast<std::uint32_t>(wave));
    // A fallen guardian leaves its spawn point closed.
    if ((unit.GetFlags2() & Bit2(8)) != 0 && unit.GetSpawnPointIndex() >= 0) {
        if (S_SPAWN_POINT* point = GetSpawnPointRecord(static_cast<std::uint32_t>(unit.GetSpawnPointIndex()))) point->SetState(2);
    }
}

void CArmy::RemoveFromBattle() {
    // A unit that still has an actor is refused, as is one under a player's control. KillNow
    // therefore gives up the actor before it calls this.
    if (!IsActive() || IsPlayerControlled() || (m_actorId >= 0 && m_actorId < 316)) return;
    CBattle* world = CBattle::GetInstance();
    if (world == nullptr || m_slot >= kNoSlot) return;
    ResetUnitAi(m_slot);
    if (S_BATTLE_SIDE* side = IsOnSide() ? world->GetSide(static_cast<std::uint32_t>(m_side)) : nullptr) {
        (void)side->RemoveSideUnit(m_slot);
        (void)side->RemoveKeyUnit(m_slot);
        // Other units of the side may still name this slot as their controller or as the unit they
        // follow. Both links are set to kNoSlot so that they do not point at a slot the unit has
        // left.
        for (std::int32_t i = 0; i < side->units.GetCount(); ++i) {
            CArmy* other = world->GetArmyOrNull(side->units.Get(i));
            if (other == nullptr) continue;
            if (other->m_controllerLinkSlot == m_slot) other->m_controllerLinkSlot = kNoSlot;
            if (other->m_followSlot == m_slot) other->m_followSlot = kNoSlot;
        }
    }
    // A called ally leaves its caller's roster after the dismissal's time.
    if (m_controllerLinkSlot < kNoSlot) {
        CPlayerManager* players = CPlayerManager::GetInstance();
        const std::int32_t player = players != nullptr ? players->FindPlayerOfArmy(m_controllerLinkSlot) : -1;
        if (player >= 0) (void)players->GetPlayer(static_cast<std::uint32_t>(player))->GetAllyRoster().DropAllyUnit(m_slot);
    }
    (void)world->GetAllUnits().Remove(m_slot);
    (void)world->GetSharedHpUnits().Remove(m_slot);
    // The unit holds its type read-only, but the type keeps a list of the slots that use it, so
    // the const is cast away to take this one out.
    auto* type = dynamic_cast<CBattleUnitType*>(const_cast<CUnitType*>(m_unitType));
    if (type != nullptr) type->RemoveUnitSlot(m_slot);
    for (SUnitTimer& timer : m_timers) timer.Stop();
    // The grid cell is worked out from the current position and side, so neither may change before
    // this step.
    if ((GetFlags() & Bit(1)) == 0 && IsOnSide()) {
        CUnitGrid& grid = world->GetUnitGrid();
        (void)grid.Remove(static_cast<std::uint32_t>(m_side), m_slot, grid.GetCellIndex(m_position));
    }
    // This comes last because the steps above still need the unit's slot, side and position.
    Unregister();
}

void CArmy::KillNow() {
    if (!IsActive()) return;
    CBattle* world = CBattle::GetInstance();
    if (world != nullptr && m_actorId >= 0 && m_actorId < 316) {
        // The table entry is given back only if it still names this unit, so an actor already
        // handed to another unit keeps its owner. The value kArmyCount lies past the last slot and
        // means no unit.
        if (world->GetActorArmySlot(static_cast<std::uint32_t>(m_actorId)) == m_slot)
            world->SetActorArmySlot(static_cast<std::uint32_t>(m_actorId), CBattle::kArmyCount);
        m_actorId = -1;
    }
    // No killer is passed, and Award is not called, so this path pays no gold or experience.
    // ClearRecords may still drop items if a killer was recorded earlier.
    OnDefeated(nullptr);
    ClearRecords();
    RemoveFromBattle();
}

void CArmy::StartDelayedKill() {
    // Flag 8 keeps a repeated call from starting the half second over.
    if ((GetFlags() & Bit(8)) != 0) return;
    m_timers[10].Start(0.5f);
    SetFlags(Bit(8));
}

// --- revival ---

bool CArmy::ReviveUnit(std::uint32_t targetSlot) {
    CBattle* world = CBattle::GetInstance();
    CArmy* target = world != nullptr ? world->GetArmyOrNull(targetSlot) : nullptr;
    if (target == nullptr || !target->IsActive() || !target->IsOnSide() || !target->IsPartyMember()) return false;
    // The reviver speaks voice 0 about half the time; the revived unit's answer, voice 1, follows
    // in CompleteRevival.
    if (RandomChance(50)) RequestUnitVoice(0, *this);
    // CompleteRevival reads this slot to grant the reviver's bonuses and then clears it.
    target->m_reviverSlot = m_slot;
    return target->StartRevival();
}

bool CArmy::StartRevival() {
    if ((GetFlags() & Bit(24)) != 0) return false;
    SetFlags(Bit(24));
    // The parameter counts tenths of a second: a word of 30 starts a timer of 3.0 seconds. Flag 24
    // stays set until CompleteRevival, so the timer is not started twice.
    m_timers[1].Start(static_cast<float>(LifeWord(1, 0)) / 10.0f);
    return true;
}

void CArmy::CompleteRevival() {
    CPlayerManager* players = CPlayerManager::GetInstance();
    if (players == nullptr) return;
    // The flags are copied first because bits 26 and 27 are wiped further down, yet the HP given
    // and the revival count still depend on them.
    const std::uint64_t before = GetFlags();
    SetFlags(Bit(24));
    if ((before & Bit(27)) == 0) SetFlags(Bit(45));
    // The unit stands up again: its actor anew where it lies, or an actor given back.
    if (m_actorId >= 0 && m_actorId < 316) {
        RecreateUnitActor(m_actorId, false);
    } else if (CChangeUnitCtrl* change = CChangeUnitCtrl::GetInstance()) {
        bool failed = false;
        (void)change->AttachActorToUnitSlot(m_slot, m_position, m_direction, &failed);
    }
    // An automatic revival, bit 26, gives half: a maximum of 1501 becomes 750. Other revivals give
    // the full amount.
    const std::int32_t max = GetMaxHp();
    (void)SetHp((before & Bit(26)) != 0 ? max / 2 : max);
    m_timers[2].Start(static_cast<float>(LifeWord(1, 1)) / 10.0f);
    // Clearing bits 3, 5 and 6 opens the guards of OnDefeated, StartDeath and ClearRecords for the
    // next fall. This must follow the SetFlags above, since bit 24 is among those cleared.
    ClearFlags(Bit(3) | Bit(5) | Bit(6) | Bit(21) | Bit(22) | Bit(23) | Bit(24) | Bit(25) | Bit(26) | Bit(27) | Bit(48));
    m_deathDelay = 0;
    CBattle* world = CBattle::GetInstance();
    (void)InitUnitAi(this, false);
    // The unit may still be in the side's list, because party members are not removed on death;
    // the unique add keeps it from standing there twice.
    if (S_BATTLE_SIDE* side = world != nullptr && IsOnSide() ? world->GetSide(static_cast<std::uint32_t>(m_side)) : nullptr)
        (void)S_BATTLE_SIDE::AddUniqueUnit(side->units, m_slot);
    (void)PlayBattleSound(12, &m_position, nullptr);
    std::int32_t chance = 100;
    CArmy* reviver = world != nullptr ? world->GetArmyOrNull(m_reviverSlot) : nullptr;
    if (reviver != nullptr) RequestUnitVoice(1, *this);
    if (reviver != nullptr && reviver->IsActive() && reviver->IsOnSide()) {
        const CBonusValues* bonuses = reviver->GetBonusValues();
        CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
        if (bonuses != nullptr && conditions != nullptr) {
            // One request serves both conditions by changing its id: bonus 40 of the reviver
            // grants condition 61, and bonus 41 grants condition 62. The revived unit receives
            // them, with the reviver as their source.
            ConditionRequest request;
            request.source = reviver;
            request.conditionId = 61;
            if (bonuses->Has(40)) (void)conditions->AddCondition(this, request, nullptr, nullptr);
            request.conditionId = 62;
            if (bonuses->Has(41)) (void)conditions->AddCondition(this, request, nullptr, nullptr);
        }
        if (bonuses != nullptr && bonuses->Has(46)) (void)reviver->ShowHpChange(bonuses->GetInt(46), false, true, true);
        // The bonus lowers the chance that this revival is counted: a value of 30 leaves 70
        // percent. Without a reviver or the bonus it stays 100.
        if (bonuses != nullptr && bonuses->Has(42)) chance = 100 - bonuses->GetInt(42);
    }
    // Cleared so that a later revival without a reviver does not use this one's bonuses again.
    m_reviverSlot = kNoSlot;
    // Revivals marked by bit 26 or 27 are left out of this count, while CountRevivalDone below
    // runs for every completed one.
    if ((before & (Bit(26) | Bit(27))) == 0 && RandomChance(chance)) players->CountRevival();
    players->CountRevivalDone();
}
