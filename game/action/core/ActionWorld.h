#pragma once
// What the actor layer reads of the layers above it: the battle world (armies, units,
// crowds, the battle environment and its exhibition), the views and the battle sound.
// Those layers sit above this one, so the running battle installs an implementation;
// without one every answer is the neutral one ("no battle").
#include "engine/math/MathTypes.h"
#include "game/data/UnitKey.h"

#include <cstdint>

class CUnitType;

// A condition request of a unit, gathered during the frame and applied at its end.
struct SPendingCondition {
    std::int32_t giverUnitSlot = -1;
    float rate = 1.0f;
    std::int32_t value = 0;
    std::int16_t conditionId = -1;
    std::int16_t conditionArg = -1;
    std::uint8_t remove = 0;
    std::uint8_t used = 0;
};

class IActionWorld {
public:
    virtual ~IActionWorld() = default;

    // --- battle environment, main object and exhibition ---
    virtual bool HasBattleEnv() const { return false; }
    virtual std::uint32_t GetScenarioSetupWord() const { return 0; }
    virtual std::uint8_t GetBattleEnvModeByte() const { return 0; }
    // Bit 0 of the main object's mode byte: the stage world is inactive.
    virtual bool IsMainStageWorldInactive() const { return false; }
    virtual bool IsViewEnabled(std::uint32_t /*view*/) const { return false; }
    // The battle paragraphs' signal word; false when there is no paragraph manager.
    virtual bool GetParagraphSignalWord(std::uint32_t* /*word*/) const { return false; }
    // The exhibition manager: false when absent, else its mode and show flag byte.
    virtual bool GetExhibitionState(std::uint32_t* /*mode*/, std::uint8_t* /*showFlag*/) const { return false; }

    // --- units by actor index (0..315) ---
    // The army slot of the unit entry; 536 when there is no battle or no such unit.
    virtual std::uint32_t GetArmySlotOfUnit(std::uint32_t /*actorIndex*/) const { return 536; }
    // The army's side word (0 or 1); 2 when missing.
    virtual std::int32_t GetSideOfUnit(std::uint32_t /*actorIndex*/) const { return 2; }
    virtual bool GetUnitKeyOfUnit(std::uint32_t /*actorIndex*/, CUnitKey* /*key*/) const { return false; }
    virtual const CUnitType* GetUnitTypeOfUnit(std::uint32_t /*actorIndex*/) const { return nullptr; }
    virtual bool IsUnitPlayerControlled(std::uint32_t /*actorIndex*/) const { return false; }
    virtual bool IsUnitCharacter(std::uint32_t /*actorIndex*/) const { return false; }
    virtual bool IsUnitPartyMember(std::uint32_t /*actorIndex*/) const { return false; }
    virtual bool IsUnitAttrBit3(std::uint32_t /*actorIndex*/) const { return false; }
    virtual std::int32_t GetHpByActorIndex(std::uint32_t /*actorIndex*/) const { return 0; }
    virtual std::int32_t GetMaxHpByActorIndex(std::uint32_t /*actorIndex*/) const { return 0; }
    virtual float GetSecondHpByActorIndex(std::uint32_t /*actorIndex*/) const { return 0.0f; }
    virtual void AddHpByActorIndex(std::uint32_t /*actorIndex*/, std::int32_t /*amount*/) {}
    virtual void SetHpByActorIndex(std::uint32_t /*actorIndex*/, std::int32_t /*value*/) {}
    virtual std::int32_t GetMpByActorIndex(std::uint32_t /*actorIndex*/) const { return 0; }
    virtual std::int32_t GetMaxMpByActorIndex(std::uint32_t /*actorIndex*/) const { return 0; }
    virtual float GetSecondMpByActorIndex(std::uint32_t /*actorIndex*/) const { return 0.0f; }
    virtual void AddMpByActorIndex(std::uint32_t /*actorIndex*/, std::int32_t /*amount*/) {}
    virtual void SetMpByActorIndex(std::uint32_t /*actorIndex*/, std::int32_t /*value*/) {}
    // The battle's handler for the actor entry of a unit slot whose actor ended.
    virtual void OnUnitActorEntry(std::uint32_t /*unitSlot*/) {}
    // A condition request of the unit, applied at its frame end.
    virtual void ApplyConditionRequest(std::uint32_t /*actorIndex*/, const SPendingCondition& /*request*/) {}

    // --- unit keys and types ---
    virtual bool IsPlayerControlledUnitKey(const CUnitKey& /*key*/) const { return false; }
    virtual bool IsActorEnemyOfPlayer(std::uint32_t /*actorId*/) const { return false; }
    // The model resource check: false when the model of the unit type and variant is
    // not available.
    virtual bool IsModelResourceAvailable(const CUnitKey& /*key*/, std::int32_t /*variant*/) const { return true; }
    virtual std::int32_t GetCostumeValue(const CUnitKey& /*key*/) const { return -1; }
    virtual std::int32_t GetMotionCategory(const CUnitKey& /*key*/) const { return -1; }
    // The weapon model a unit type gives its carried weapons; false without one.
    virtual bool GetUnitWeaponModel(const CUnitKey& /*key*/, std::int32_t* /*model*/) const { return false; }
    virtual std::int32_t GetKeyPartId(const CUnitKey& /*key*/, std::uint32_t /*index*/) const { return -1; }

    // Whether the unit may pass between the areas under the two positions.
    virtual bool CanUnitPassBetween(std::int32_t /*id*/, const Vector4& /*from*/, const Vector4& /*to*/) const {
        return true;
    }

    // --- crowd records (index 0..255) ---
    struct SMobState {
        std::int32_t jointCount = 0;
        std::int32_t crowdTypeId = -1;
        Vector4 center = {0.0f, 0.0f, 0.0f, 1.0f};
        float direction = 0.0f;
    };
    virtual bool GetMob(std::uint32_t /*index*/, SMobState* /*state*/) const { return false; }
    virtual Vector4 GetMobJoint(std::uint32_t /*index*/, std::uint32_t /*joint*/) const {
        return {0.0f, 0.0f, 0.0f, 1.0f};
    }

    // --- sound ---
    // A battle sound bound to an actor; false without a battle sound manager.
    virtual bool PlayBattleSound(std::int32_t /*soundKind*/, std::int32_t /*actorId*/, const Vector4& /*position*/) {
        return false;
    }
};

// Null removes the installed world; the neutral one answers then.
void SetActionWorld(IActionWorld* world);
IActionWorld& GetActionWorld();
bool HasActionWorld();
