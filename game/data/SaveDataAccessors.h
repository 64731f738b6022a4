#pragma once
// Null-safe ways into the block in play: no save data, or no slot selected, gives null
// (never a failure), and every change keeps the fields within their limits.
#include "game/data/GameSaveData.h"

#include <cstdint>

// Record 0..15 of the current block; null for any other index or without a block.
CCharacterRecord* GetCharacterRecord(std::int32_t index);
CCharacterRecord* GetCharacterRecord(CGameSaveData* block, std::int32_t index);
// The record of a playable family id; null for the ids without one.
CCharacterRecord* GetCharacterRecordOfFamily(std::uint32_t familyId);
// The record of the member at a party position.
CCharacterRecord* GetCharacterRecordOfPartyPosition(std::int32_t position);

// Bag kind 0 is the block's first bag, 1 its third, 2 its second; null for other
// kinds or without a block.
CBagSaveData* GetSaveBag(std::int32_t kind);
CBagSaveData* GetSaveBag(CGameSaveData* block, std::int32_t kind);

CWorldProgress* GetWorldProgress();
CMailBox* GetMailBox();
CPartyFormation* GetCurrentPartyFormation();


// The story's progress byte, which only rises: the highest shop rank on sale and the
// bound of the recovery stones a shop offers; 0 without a block.
std::int32_t GetStoryProgress(const CGameSaveData* block);
