#include "game/data/SaveDataAccessors.h"

#include "game/data/CharacterIndex.h"
#include "game/main/BoundedValues.h"

namespace {

constexpr std::int32_t kMaxItemCount = 99;

std::uint8_t ClampItemCount(std::int64_t count) {
    return static_cast<std::uint8_t>(count < 0 ? 0 : (count > kMaxItemCount ? kMaxItemCount : count));
}

} // namespace

CCharacterRecord* GetCharacterRecord(CGameSaveData* block, std::int32_t index) {
    return block != nullptr ? block->GetCharacter(index) : nullptr;
}

CCharacterRecord* GetCharacterRecord(std::int32_t index) { return GetCharacterRecord(GetCurrentGameData(), index); }

CCharacterRecord* GetCharacterRecordOfFamily(std::uint32_t familyId) {
    const std::int32_t index = FamilyIdToCharacterIndex(familyId);
    return index >= 0 ? GetCharacterRecord(index) : nullptr;
}

CCharacterRecord* GetCharacterRecordOfPartyPosition(std::int32_t position) {
    CGameSaveData* block = GetCurrentGameData();
    return block != nullptr ? GetCharacterRecord(block, block->party.GetMember(position)) : nullptr;
}

CBagSaveData* GetSaveBag(CGameSaveData* block, std::int32_t kind) {
    if (block == nullptr) return nullptr;
    switch (kind) {
    case 0: return &block->materialBag;
    case 1: return &block->equipmentBag;
    case 2: return &block->importantBag;
    default: return nullptr;
    }
}

CBagSaveData* GetSaveBag(std::int32_t kind) { return GetSaveBag(GetCurrentGameData(), kind); }

CWorldProgress* GetWorldProgress() {
    CGameSaveData* block = GetCurrentGameData();
    return block != nullptr ? &block->worldProgress : nullptr;
}

CMailBox* GetMailBox() {
    CGameSaveData* block = GetCurrentGameData();
    return block != nullptr ? &block->mailBox : nullptr;
}

CPartyFormation* GetCurrentPartyFormation() {
    CGameSaveData* block = GetCurrentGameData();
    return block != nullptr ? &block->party : nullptr;
}

void CGameSaveData::AddGold(std::int32_t amount) {
    CMoneyValue value(static_cast<std::int32_t>(gold > kMaxGold ? kMaxGold : gold));
    value.Add(amount);
    gold = value.Get();
}

void CGameSaveData::AddMedal(std::int32_t amount) {
    CMedalValue value(static_cast<std::int32_t>(medals > kMaxMedals ? kMaxMedals : medals));
    value.Add(amount);
    medals = value.Get();
}

bool CGameSaveData::IsRecipeKnown(std::int32_t recipe) const {
    if (recipe < 0 || recipe >= 200) return false;
    return (recipeSet[recipe / 32] >> (recipe % 32)) & 1u;
}

std::int32_t CBagItem::SetNum(std::int32_t value) {
    count = ClampItemCount(value);
    return kMaxItemCount;
}

std::int32_t CBagItem::AddNum(std::int32_t amount) {
    count = ClampItemCount(static_cast<std::int64_t>(count) + amount);
    return count;
}
