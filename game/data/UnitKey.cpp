/*
 * Resolves an enemy monster's key to its AI class and that class to a unit limit. The lookup runs
 * from the monster record over its AI type to the AI record. A break in that chain gives -1, which
 * GetAiClassUnitLimit turns into 0, read by HasUnitClassLimit as no limit.
 */
#include "game/data/UnitKey.h"

#include "game/data/AlgoFixData.h"
#include "game/data/MonsterFixData.h"

std::int32_t GetAiClassUnitLimit(std::int32_t aiClass) {
    static constexpr std::int32_t kUnitLimits[kAiClassCount] = {4, 3, 3, 8, 5};
    // The unsigned cast turns -1 into a huge number, so one comparison rejects both ends.
    return static_cast<std::uint32_t>(aiClass) < kAiClassCount ? kUnitLimits[aiClass] : 0;
}

std::int32_t GetUnitAIClass(const CUnitKey& key) {
    if (key.kind != CUnitKey::kEnemyMonster) return -1;
    const CAllMonsterData* monsters = CAllMonsterData::GetInstance();
    const CMonsterData* monster = monsters != nullptr ? monsters->GetById(key.id) : nullptr;
    if (monster == nullptr || static_cast<std::uint32_t>(std::int32_t{monster->id}) >= 200) return -1;
    const std::int32_t algoType = monster->GetAlgoTypeId();
    if (static_cast<std::uint32_t>(algoType) > 149) return -1;
    const CAllAlgoFixData* algos = CAllAlgoFixData::GetInstance();
    const CAlgoFixData* algo = algos != nullptr ? algos->GetById(algoType) : nullptr;
    return algo != nullptr ? algo->aiClass : -1;
}

bool HasUnitClassLimit(const CUnitKey& key) { return GetAiClassUnitLimit(GetUnitAIClass(key)) > 0; }

std::int32_t GetUnitClassLimit(const CUnitKey& key) { return GetAiClassUnitLimit(GetUnitAIClass(key)); }
