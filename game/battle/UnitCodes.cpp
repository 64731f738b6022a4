/*
 * Turns numeric unit codes into typed keys, and keys into the unit types the battle holds.
 * Decoding splits a code into category and index and may consult the party or the save, so the
 * same code can give different keys in different battles. Placeholder keys pass through decoding
 * unchanged and need ResolvePlaceholderKey as a separate step, which reads the scenario's random
 * battle or the battle's entry list.
 */
#include "game/battle/UnitCodes.h"

#include "game/battle/BattleEnv.h"
#include "game/data/BattleFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/RandomBattleFixData.h"
#include "game/data/UnitType.h"

// A negative code becomes a large unsigned number and so fails the 49999 limit in
// DecodeUnitTypeCode. The signed view of the id rejects ids from 0x8000 up.
CUnitType* FindUnitTypeByCode(std::int32_t code) {
    CUnitKey key{};
    DecodeUnitTypeCode(&key, static_cast<std::uint32_t>(code));
    const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    if (key.kind == CUnitKey::kNone || static_cast<std::int16_t>(key.id) < 0 || types == nullptr) return nullptr;
    return types->FindUnitType(key);
}

// The key is cleared first, so each early return below leaves the none key.
void DecodeUnitTypeCode(CUnitKey* key, std::uint32_t code) {
    *key = CUnitKey{};
    if (code > 49999) return;
    const std::uint32_t index = code % 10000;
    switch (code / 10000) {
    case 0: {
        const CBattleEnv* env = CBattleEnv::GetInstance();
        if (env != nullptr && index < 4) *key = env->GetPartySlotKey(index);
        return;
    }
    case 1: {
        if (index > 99) return;
        std::uint32_t family = index;
        // Indexes 0 and 11 both stand for the protagonist and give the same key: 0 when the save's
        // choice is nonzero, 11 when it is zero or there is no save. Code 10011 with choice 1
        // therefore yields family member 0.
        if (index == 0 || index == 11) {
            const CGameSaveData* save = GetCurrentGameData();
            family = save != nullptr && save->protagonistChoice != 0 ? 0 : 11;
        }
        *key = CUnitKey::Make(static_cast<std::uint16_t>(family), CUnitKey::kFamilyMember);
        return;
    }
    case 2:
        if (index <= 199) *key = CUnitKey::Make(static_cast<std::uint16_t>(index), CUnitKey::kEnemyMonster);
        return;
    case 3:
        if (index <= 9) *key = CUnitKey::Make(static_cast<std::uint16_t>(index), CUnitKey::kArms);
        return;
    // Only category 4 gets here, as higher codes were turned away above: 40005 gives placeholder
    // 5.
    default:
        if (index <= 5) *key = CUnitKey::Make(static_cast<std::uint16_t>(index), CUnitKey::kPlaceholder);
        return;
    }
}

// Monster numbers start at 100, so 150 becomes monster 50, on the allied or the enemy side as the
// flag says.
void MakeUnitKey(CUnitKey* key, std::int32_t number, bool allied, std::uint8_t partySlot) {
    if (number >= 0 && number <= 99) {
        *key = CUnitKey::Make(static_cast<std::uint16_t>(number), CUnitKey::kFamilyMember, partySlot);
    } else if (number >= 100 && number <= 299) {
        *key = CUnitKey::Make(static_cast<std::uint16_t>(number - 100), allied ? CUnitKey::kAllyMonster : CUnitKey::kEnemyMonster,
                              partySlot);
    } else {
        *key = CUnitKey{};
    }
}

// Ids 0..4 ask the scenario's random battle for a monster; id 5 takes the key of a battle entry.
// The key is written only on success.
bool ResolvePlaceholderKey(CUnitKey* key) {
    if (key->kind != CUnitKey::kPlaceholder) return false;
    if (key->id <= 4) {
        const CBattleEnv* env = CBattleEnv::GetInstance();
        const CAllBtlSnFixData* scenarios = CAllBtlSnFixData::GetInstance();
        const CBtlSnFixData* scenario =
            env != nullptr && scenarios != nullptr ? scenarios->GetById(env->GetScenarioId()) : nullptr;
        // The unsigned view folds the negative case into one test: -1 becomes 65535 and fails.
        if (scenario == nullptr || static_cast<std::uint16_t>(scenario->randomBattleId) >= 100) return false;
        const CAllRandomBattleFixData* battles = CAllRandomBattleFixData::GetInstance();
        const CRandomBattleFixData* battle = battles != nullptr ? battles->GetById(scenario->randomBattleId) : nullptr;
        if (battle == nullptr || static_cast<std::uint16_t>(battle->Id()) >= 100) return false;
        const std::int32_t monster = battle->PickMonster(key->id);
        if (static_cast<std::uint32_t>(monster) >= 200) return false;
        *key = CUnitKey::Make(static_cast<std::uint16_t>(monster), CUnitKey::kEnemyMonster);
        return true;
    }
    if (key->id == 5) {
        const CAllBattleEntryFixData* entries = CAllBattleEntryFixData::GetInstance();
        if (entries == nullptr) return false;
        for (std::int32_t i = 0; i < entries->GetCount(); ++i) {
            const CBattleEntryFixData* entry = entries->GetByIndex(i);
            // The first entry of role 1 decides. If its key is unusable the search ends in failure
            // instead of trying later entries.
            if (entry == nullptr || entry->role != 1) continue;
            const CUnitKey found = entry->GetUnitKey();
            if (found.kind == CUnitKey::kNone || static_cast<std::int16_t>(found.id) < 0) return false;
            *key = found;
            return true;
        }
    }
    return false;
}
