#pragma once
// The reward item every reward travels as, and the two reward operations of the battle
// world the save data calls. The battle world registers its roll and grant; without
// them a roll yields nothing.
#include "game/data/UnitKey.h"

#include <cstdint>

struct CRewardItem {
    std::uint32_t unitSlot;
    std::int32_t amount;
    std::int32_t sourceValue;
    CUnitKey unitKey;
    std::int16_t unitNameIndex;
    std::uint16_t id;
    std::int16_t dropLook;
    std::uint16_t dropSlot;
    std::uint16_t dropLifetime;
    std::uint16_t extraValue;
    std::uint8_t kind; // 0..17; above 17 none
    std::uint8_t noticeFlag;
    std::int8_t pieces;
    std::uint8_t forcedFlag;
    std::int8_t managerFlagIndex;

    void Init();
};

struct SRewardHooks {
    // Results written into out (room for kMaxRewardResults); the count.
    std::uint32_t (*rollRewardTable)(std::int32_t tableId, CRewardItem* out, const std::int32_t* bonusRates);
    std::int32_t (*grantRewardItem)(CRewardItem& item);
};

constexpr std::uint32_t kMaxRewardResults = 8;

// Null unregisters; the hooks must outlive their registration.
void SetRewardHooks(const SRewardHooks* hooks);
// 0 for ids of 500 or more and without a registered roll.
std::uint32_t RollRewardTable(std::int32_t tableId, CRewardItem* out, const std::int32_t* bonusRates);
// 0 for a kind above 17 or without a registered grant.
std::int32_t GrantRewardItem(CRewardItem& item);
