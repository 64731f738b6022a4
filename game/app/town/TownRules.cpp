// The condition and action kinds of the town tables. Row parameters are signed and are
// checked against both ends of the range they index: a negative or oversized one
// must not reach past the set, list or table it names.
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleSetting.h"
#include "game/app/story/StoryAdvanceMgr.h"
#include "game/app/town/TownManager.h"
#include "game/app/town/TownServices.h"
#include "game/data/CharacterIndex.h"
#include "game/data/EventFixData.h"
#include "game/data/GameSaveData.h"

namespace {

constexpr std::int32_t kTownConditionKinds = 19; // 0..18 have a test; 19 is empty
constexpr std::int32_t kTownActionKinds = 14;    // 0..13 have an effect; 14..21 are empty
constexpr std::uint64_t kTownSettingFlag4 = 0x10;
constexpr std::uint64_t kTownSettingFlag5 = 0x20;

bool TownInRange(std::int32_t v, std::int32_t low, std::int32_t high) { return v >= low && v <= high; }
// The bit must not be negative: -1 would give a negative shift count, so callers check the range
// first.
bool TownTestBit(const std::uint32_t* words, std::int32_t bit) { return (words[bit / 32] >> (bit % 32) & 1u) != 0; }
void TownWriteBit(std::uint32_t* words, std::int32_t bit, bool on) {
    const std::uint32_t mask = 1u << (bit % 32);
    words[bit / 32] = on ? (words[bit / 32] | mask) : (words[bit / 32] & ~mask);
}

// Returns kTownNoUnit when the services are absent. A result below kTownNoUnit thus proves the
// service pointer is set, and the action kinds 8, 10 and 11 rely on that.
std::uint32_t TownNpcUnit(std::int32_t npcSlot) {
    const STownServices* s = GetTownServices();
    if (s == nullptr || s->getTownNpcUnit == nullptr || !TownInRange(npcSlot, 0, 99)) return kTownNoUnit;
    return s->getTownNpcUnit(static_cast<std::uint32_t>(npcSlot));
}

// Answers -1 for no unit, so no family id of 0 or more can match it.
std::int32_t TownUnitFamily(std::uint32_t unitSlot) {
    const STownServices* s = GetTownServices();
    if (s == nullptr || s->getUnitFamilyId == nullptr || unitSlot >= kTownNoUnit) return -1;
    return s->getUnitFamilyId(unitSlot);
}

float TownFieldHeight(float x, float z) {
    const STownServices* s = GetTownServices();
    return s != nullptr && s->getFieldHeight != nullptr ? s->getFieldHeight(x, z) : 0.0f;
}

// Eighths of a turn brought into (-180, 180] degrees.
std::int32_t TownEighthsToDegrees(std::int32_t eighths) {
    // The remainder keeps its sign, hence both corrections: 5 eighths are 225 and become -135,
    // while -4 eighths are -180 and become 180.
    std::int32_t degrees = (eighths * 45) % 360;
    if (degrees > 180) degrees -= 360;
    if (degrees <= -180) degrees += 360;
    return degrees;
}

// Must agree with PlaceOtherProtagonist, which spawns family 11 for choice 0 and family 0
// otherwise.
std::int32_t TownOtherProtagonistFamily(const CGameSaveData& block) { return block.protagonistChoice != 0 ? 0 : 11; }

// Shows or hides a marker and keeps its bit in the saved marker set; a set bit of the
// 1024-bit flag set named by the guard keeps a marker from being shown.
void TownSetMarker(CGameSaveData& block, std::int32_t marker, bool show, std::int32_t guard) {
    const STownServices* s = GetTownServices();
    if (show) {
        // Guard -1 means no guard, and one outside the set is ignored. A set guard bit returns
        // before the write, so the saved marker bit is unchanged too.
        if (guard != -1 && TownInRange(guard, 0, 1023) && TownTestBit(block.words3460, guard)) return;
        if (s != nullptr && s->showMarker != nullptr) s->showMarker(marker);
        // Recorded even when no service can show the marker, so that ApplySavedObjectFlags can
        // show it later.
        TownWriteBit(block.words6204, marker, true);
    } else {
        // Hiding does not consult the guard.
        if (s != nullptr && s->hideMarker != nullptr) s->hideMarker(marker);
        TownWriteBit(block.words6204, marker, false);
    }
}

} // namespace

// Tests one condition row against the context and save data. Several kinds pass when the data they
// need does not exist, so a missing record does not block a rule; each case settles this for
// itself.
bool CTownManager::TestCondition(std::int32_t kind, std::int32_t a, std::int32_t b) {
    // An unknown kind counts as met and leaves the decision to the other rows of the set.
    if (!TownInRange(kind, 0, kTownConditionKinds - 1)) return true;
    CGameSaveData* block = GetCurrentGameData();
    const STownServices* services = GetTownServices();
    const S_BATTLE_SCENARIO_SETUP* record = GetBattleSettingRecord();
    switch (kind) {
    // Without a battle setting the scenario counts as -1, so only a row asking for -1 can match.
    case 0: return (record != nullptr ? record->scenarioId : -1) == a && m_mode == b;
    case 1: return m_modeValue != 0;
    case 2: {
        // With b at 2, a is no family but selects one of two paragraph checks.
        if (b == 2) {
            // The fallback -1 equals neither state asked for below, which leaves the decision to
            // the flag bits.
            const std::int32_t state = services != nullptr && services->getParagraphState != nullptr ? services->getParagraphState() : -1;
            const std::uint32_t word = block != nullptr ? block->flagWords3428[0] : 0;
            if (a == 8) return state == 0 || (word >> 9 & 1u) != 0;
            if (a == 9) return state == 1 || (word >> 10 & 1u) != 0;
            return false;
        }
        if (b != 0 && b != 1) return false;
        if (block == nullptr) return true;
        const CCharacterRecord* c = a >= 0 ? block->GetCharacter(FamilyIdToCharacterIndex(static_cast<std::uint32_t>(a))) : nullptr;
        if (c == nullptr) return false; // a family without a record is not asked about
        // b 1 asks for a joined character, b 0 for one that has not joined.
        return (c->joined != 0) == (b == 1);
    }
    case 3: return TownUnitFamily(m_partner) == a;
    case 4:
        if (a == -1) return true;
        // A slot outside the NPC range asks that there be no partner at all.
        if (!TownInRange(a, 0, 99)) return m_partner == kTownNoUnit;
        return m_partner == TownNpcUnit(a);
    case 5:
        if (a == -1 || block == nullptr) return true;
        return a == (block->protagonistChoice != 0 ? 1 : 0);
    case 6: return m_talkRoute == a && m_choice == b;
    case 7: return m_scriptValue == a && m_choice == b;
    case 8:
        if (a == -1 || block == nullptr) return true;
        // A bit outside the set reads as clear, so it matches b 0 only.
        if (!TownInRange(a, 0, 1023)) return b == 0;
        return (TownTestBit(block->words3460, a) ? 1 : 0) == b;
    case 9: return block != nullptr && TownUnitFamily(m_partner) == TownOtherProtagonistFamily(*block);
    case 10:
        if (block == nullptr) return true;
        // True only for a bit set since TakeFlagSnapshot: snapshot 0 and now 1 passes, snapshot 1
        // fails. The range test comes first because it protects both lookups.
        return m_menuValue == 3 && TownInRange(a, 0, 199) && m_flagSnapshot[a] == 0 && TownTestBit(block->mailRead, a);
    case 11: return m_perLine != 0;
    case 12: return a == (services != nullptr && services->getPlayLogId != nullptr ? services->getPlayLogId() : -1);
    case 13:
        // Values above the ranges pass, while a negative a fails on the next line before it can be
        // cast to unsigned.
        if (a > 499 || b > 3 || block == nullptr) return true;
        return a >= 0 && block->GetScenarioState(static_cast<std::uint32_t>(a)) == b;
    case 14: return block == nullptr || IsStoryFlagSet(13);
    case 15:
        if (record == nullptr) return true;
        if (b == 1) return record->entryMode == a;
        if (b == 0) return record->entryMode != a;
        return false;
    case 16:
        if (block == nullptr) return true;
        // Holds only if the quest entered state b after the snapshot: from 1 to 2 passes for b 2,
        // but 2 in both does not.
        return m_menuValue == 6 && TownInRange(a, 0, 149) && m_questSnapshot[a] != b &&
               block->GetQuestState(static_cast<std::uint32_t>(a)) == b;
    case 17:
        if (block == nullptr) return true;
        // A quest number out of range reads as state -1.
        return TownInRange(a, 0, 149) ? block->GetQuestState(static_cast<std::uint32_t>(a)) == b : b == -1;
    case 18: return m_talkMode == a;
    default: return true;
    }
}

// Spawns the protagonist the player did not choose: family 11 in slot 1 for choice 0, otherwise
// family 0 in slot 0.
void CTownManager::PlaceOtherProtagonist(const CTownEffectData& row) {
    const CGameSaveData* block = GetCurrentGameData();
    if (block == nullptr) return;
    const bool firstChosen = block->protagonistChoice == 0;
    const float x = row.arguments[0];
    const float z = row.arguments[1];
    // The height comes from the field, as the row gives x and z only. The motion is argument 4
    // here but argument 5 in kind 2, which carries a family first.
    SpawnTownCharacter(firstChosen ? 11 : 0, x, TownFieldHeight(x, z), z, TownEighthsToDegrees(row.arguments[2]),
                       firstChosen ? 1 : 0, row.arguments[4]);
}

// Carries out one action row. A missing service skips its call, yet state kept by the manager or
// the save may still be updated.
void CTownManager::RunAction(const CTownEffectData& row) {
    if (!TownInRange(row.kind, 0, kTownActionKinds - 1)) return;
    const std::int32_t p0 = row.arguments[0];
    const std::int32_t p1 = row.arguments[1];
    const std::int32_t p2 = row.arguments[2];
    const STownServices* s = GetTownServices();
    CGameSaveData* block = GetCurrentGameData();
    CBattleEnv* env = CBattleEnv::GetInstance();
    switch (row.kind) {
    case 0:
        if (m_quiet == 0 && TownInRange(p0, 0, 3) && s != nullptr && s->queueTalkChain != nullptr) s->queueTalkChain(p0, p1);
        break;
    case 1:
        // Leaving here also keeps m_talkResult untouched, so a muted or invalid gossip row reports
        // no result.
        if (m_quiet != 0 || !TownInRange(p0, 0, 511)) break;
        if (s != nullptr && s->startGossipEvent != nullptr) s->startGossipEvent(p0, m_mode == 2, p1 == 0 ? 10 : (p1 == 1 ? 11 : -1));
        // Makes ChooseForUnit return 0 instead of -1 once the evaluation reports an event.
        m_talkResult = 0;
        break;
    case 2: {
        const float x = static_cast<float>(p1);
        const float z = static_cast<float>(p2);
        SpawnTownCharacter(p0, x, TownFieldHeight(x, z), z, TownEighthsToDegrees(row.arguments[3]), row.arguments[4],
                           row.arguments[5]);
        break;
    }
    case 3: ExtendTalkList(p0, p1, p2); break;
    case 4:
        if (m_quiet == 0 && env != nullptr) env->MergeFlags(kTownSettingFlag4);
        break;
    case 5:
        if (m_quiet == 0 && env != nullptr) env->MergeFlags(kTownSettingFlag5);
        break;
    case 6: PlaceOtherProtagonist(row); break;
    case 7:
        if (m_quiet == 0 && s != nullptr && s->queueHudNotice != nullptr) s->queueHudNotice(p0);
        break;
    case 8:
        if (!TownInRange(p0, 0, 99)) break;
        if (const std::uint32_t unit = TownNpcUnit(p0); unit < kTownNoUnit && s->setRouteTarget != nullptr)
            s->setRouteTarget(unit, static_cast<std::uint32_t>(p1));
        // Outside the unit check above, so a follower's target is stored even while its NPC slot
        // has no unit.
        if (p0 == 43) m_followA.targetNode = p1;
        if (p0 == 88) m_followB.targetNode = p1;
        break;
    case 9: {
        if (block == nullptr || !TownInRange(p0, 0, 99)) break;
        const std::int32_t ownMarker = block->protagonistChoice != 0 ? 1 : 0;
        // The marker of the chosen protagonist is left alone; with choice 0 that is marker 0.
        if (p0 != ownMarker) TownSetMarker(*block, p0, p1 != 0, p2);
        break;
    }
    case 10: {
        if (block == nullptr) break;
        // NPC slot of the protagonist not chosen, matching the slot used by PlaceOtherProtagonist.
        const std::uint32_t unit = TownNpcUnit(block->protagonistChoice == 0 ? 1 : 0);
        if (unit < kTownNoUnit && s->setRouteTarget != nullptr) s->setRouteTarget(unit, static_cast<std::uint32_t>(p0));
        break;
    }
    case 11: {
        const std::uint32_t unit = TownNpcUnit(p0);
        float position[3] = {};
        // The position is fetched last, once the unit and both services are known to exist; a
        // failed fetch moves nothing.
        if (unit < kTownNoUnit && s->getUnitPosition != nullptr && s->setUnitPosition != nullptr &&
            s->getUnitPosition(unit, position)) {
            // Shifts the height relative to where the unit stands, leaving x and z as they are.
            position[1] += static_cast<float>(p1);
            s->setUnitPosition(unit, position);
        }
        break;
    }
    case 12:
        // Takes effect at once: condition kind 8 and the marker guards of later rows in the same
        // pass already see the bit.
        if (block != nullptr && TownInRange(p0, 0, 1023)) TownWriteBit(block->words3460, p0, true);
        break;
    case 13:
        if (block != nullptr) TownSetMarker(*block, block->protagonistChoice != 0 ? 0 : 1, p0 != 0, p1);
        // Acts on the marker of the protagonist not chosen, the one kind 9 is still allowed to
        // change. Here the first argument is the show switch and the second the guard.
        break;
    default: break;
    }
}
