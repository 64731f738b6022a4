#pragma once
// The attack records a unit without an actor fights with: its type's motion pack, as
// the actor resources hold it. The battle reads it through this seam; whoever holds
// the packs installs an answer, and until then no unit finds a record to attack with.
//
// What the simulation reads of a record: flagsA (bit 18 no effect, bit 21 many
// targets, bit 54 a gauge attack), maxHits as the target count (negative: 16),
// damageValueA the attack power, damageValueB the attack kind (0 physical, 1 spell,
// others none), damageValueC the gauge points it grants and conditionId (below 200:
// a condition).
#include "game/action/AttackRecordView.h"

#include <cstdint>

class CUnitType;

// The pack's draw list: the first 191 attack records with the category bits each may
// be drawn for, and the pack's own category bits.
struct SAbstractAttackPack {
    static constexpr std::uint32_t kEntries = 191;
    std::uint32_t count = 0;
    std::uint32_t packMask = 0;
    const SAttackRecordView* records[kEntries] = {};
    std::uint32_t categoryMasks[kEntries] = {};
};

class IBattleAttackPacks {
public:
    static constexpr std::uint32_t kMaxMotionAttacks = 16;
    virtual ~IBattleAttackPacks() = default;
    virtual const SAbstractAttackPack* GetAttackPack(const CUnitType& /*type*/) const { return nullptr; }
    // The attack records of motion `motion` (below 2000) of the type's pack, at most
    // `capacity` into `out`; 0 without them.
    virtual std::uint32_t GetMotionAttacks(const CUnitType& /*type*/, std::uint32_t /*motion*/,
                                           const SAttackRecordView** /*out*/, std::uint32_t /*capacity*/) const {
        return 0;
    }
};

// Null puts the neutral answers back.
void SetBattleAttackPacks(IBattleAttackPacks* packs);
const IBattleAttackPacks& GetBattleAttackPacks();
