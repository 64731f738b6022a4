#pragma once
// What the actor layer reads of the layers above it: the battle world (armies, units,
// crowds, the battle environment and its exhibition), the views and the battle sound.
// Those layers sit above this one, so the running battle installs an implementation;
// without one every answer is the neutral one ("no battle").
#include "engine/math/MathTypes.h"
#include "game/data/UnitKey.h"

#include <cmath>
#include <cstdint>

class CUnitType;
struct CConditionData;
struct CVeskMotionEntry;
class ICollisionObjectVisitor;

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

// A hit's damage and its parameters as the damage collision hands them to the unit
// attack: the amount, four values, value A and the seven switches 8..14.
struct SUnitAttack {
    std::int32_t amount = 0;
    std::int32_t values[4] = {};
    std::int32_t valueA = 0;
    bool switches[7] = {};
    bool Switch(std::uint32_t n) const { return n >= 8 && n <= 14 && switches[n - 8]; }
};

// The unit type's answers the actor resource loader resolves sub-resources by.
struct SUnitTypeRscValues {
    std::int32_t modelResourceId = -1;  // the body model (slot 40)
    std::int32_t billboardModelId = -1; // slot 41
    std::int32_t extraModelId = -1;     // slot 42
    std::int32_t sceneDirectorId = -1;  // slot 43
    std::int32_t weaponValue = -1;      // weapon 0's type (slot 35)
    std::int32_t weaponIds[2] = {-1, -1};
    std::int32_t variantNumber = -1;    // slot 39
    std::int32_t soundBankId = -1;      // slot 56
    std::int32_t carriedItemId = -1;    // the allied-monster record's item
    std::int32_t appearance = -1;       // the equipment record's appearance value
    std::int32_t comboSetId = -1;       // the AI record's combo set
};

// An AI combo set: its combos, each a record whose u16 at 10 counts its steps (112
// bytes each from byte 20) and whose u16 at 12 holds its excluded variant bits.
struct SAiComboSetView {
    const std::uint8_t* const* combos = nullptr;
    const std::uint32_t* sizes = nullptr;
    std::uint32_t count = 0;
};

// What a hit's condition did: the damage it dealt, the damage shown and the condition
// that took hold (-1 none).
struct SHitConditionAnswer {
    std::int32_t damage = 0;
    std::int32_t shown = 0;
    std::int32_t conditionId = -1;
};
// The defeat report's record of the finishing hit.
struct SDefeatInfo {
    std::uint8_t valid = 0;
    std::uint8_t reserved = 0;
    std::uint8_t finisherNode = 0;
    std::uint8_t masterParamFlag = 0;
    std::uint8_t masterLow = 0;
    std::uint8_t near300 = 0;
    std::uint8_t near600 = 0;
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
    virtual bool IsUnitGaugeFullAndFlag30(std::uint32_t /*actorIndex*/) const { return false; }
    virtual bool IsArmyGaugeFull(std::uint32_t /*armySlot*/) const { return false; }
    virtual bool IsUnitFlag42Countdown(std::uint32_t /*actorIndex*/) const { return false; }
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

    // --- army records by army slot (0..535; 536 none) ---
    // The army's 64-bit flag word; false without the army.
    virtual bool GetArmyFlags(std::uint32_t /*armySlot*/, std::uint64_t* /*flags*/) const { return false; }
    // Job-time writes: the words are atomic in the battle world.
    virtual void SetArmyFlags(std::uint32_t /*armySlot*/, std::uint64_t /*mask*/) {}
    virtual void ClearArmyFlags(std::uint32_t /*armySlot*/, std::uint64_t /*mask*/) {}
    // Clears the bits and answers whether any of them was set, in one step.
    virtual bool TakeArmyFlags(std::uint32_t /*armySlot*/, std::uint64_t /*mask*/) { return false; }
    // The army's 32-bit second flag word.
    virtual bool GetArmySecondFlags(std::uint32_t /*armySlot*/, std::uint32_t* /*flags*/) const { return false; }
    virtual std::uint32_t GetArmyIndexOfSlot(std::uint32_t /*armySlot*/) const { return 536; }
    virtual std::int32_t GetArmyActorId(std::uint32_t /*armySlot*/) const { return -1; }
    virtual std::int32_t GetArmySide(std::uint32_t /*armySlot*/) const { return 2; }
    virtual bool GetArmyUnitKey(std::uint32_t /*armySlot*/, CUnitKey* /*key*/) const { return false; }
    virtual std::uint32_t GetLinkedArmySlot(std::uint32_t /*armySlot*/) const { return 536; }
    virtual std::uint16_t GetArmyChargeCounter(std::uint32_t /*armySlot*/) const { return 0; }
    virtual void SetArmyValueA(std::uint32_t /*armySlot*/, std::int32_t /*value*/) {}
    virtual std::int32_t GetArmyAreaIndex(std::uint32_t /*armySlot*/) const { return 160; }
    // The army's action speed factor, which scales its unit's action step; false
    // without the army. Until the battle answers its own, an existing army runs at 1.0.
    virtual bool GetArmyActionSpeed(std::uint32_t armySlot, float* factor) const {
        std::uint64_t flags = 0;
        if (!GetArmyFlags(armySlot, &flags)) return false;
        *factor = 1.0f;
        return true;
    }
    // The motion node a unit starts in when it spawns or restarts; 0 (the neutral node)
    // until the battle picks one.
    virtual std::int32_t GetUnitSpawnNode(std::uint32_t /*actorIndex*/) const { return 0; }
    // The army's navigation mode (its mover's).
    virtual std::int32_t GetArmyNavMode(std::uint32_t /*armySlot*/) const { return 0; }
    // The army's unit type answer to the flag-28 query; -1 without one.
    virtual std::int32_t GetArmyFlag28Answer(std::uint32_t /*armySlot*/) const { return -1; }
    // The army condition manager's answers.
    virtual bool HasArmyCondition(std::uint32_t /*armySlot*/, std::int32_t /*kind*/) const { return false; }
    virtual const CConditionData* FindArmyConditionData(std::uint32_t /*armySlot*/, std::int32_t /*kind*/) const {
        return nullptr;
    }
    virtual std::int32_t GetMaxArmyConditionValue(std::uint32_t /*armySlot*/, std::int32_t /*kind*/) const { return 0; }
    // An active condition matching the condition table's record of the id.
    virtual bool HasArmyConditionMatching(std::uint32_t /*armySlot*/, std::int32_t /*conditionId*/) const {
        return false;
    }
    // The army's ground state code: 1 and 2 for the two marked ground classes, else 0.
    virtual std::int32_t GetArmyGroundStateCode(std::uint32_t /*armySlot*/) const { return 0; }

    // The army's timer and the group it belongs to.
    struct SArmyTimer {
        float seconds = 0.0f;
        std::uint8_t set = 0;
        std::uint32_t groupSlot = 64;
        std::uint32_t groupState = 0;
        std::uint32_t secondGroupIndex = 64;
    };
    virtual bool GetArmyTimer(std::uint32_t /*armySlot*/, SArmyTimer* /*timer*/) const { return false; }

    // --- the view scene director (the rendering side, above this layer) ---
    // The period of the director's item 7 (its word 8 x 0.1); false while the director
    // is inactive.
    virtual bool GetDirectorItem7Period(float* /*period*/) const { return false; }
    // The director's row (a personal byte 13) at column 0..2; -1 while the director is
    // inactive or without the row.
    virtual std::int32_t GetDirectorRowValue(std::int32_t /*row*/, std::int32_t /*column*/) const { return -1; }
    // The army condition manager's display column of the army; -1 without one.
    virtual std::int32_t GetArmyDisplayColumn(std::uint32_t /*armySlot*/) const { return -1; }
    // The unit's state column of the kind (4 and 6 are read by the display queries);
    // -1 without one.
    virtual std::int32_t GetUnitStateColumnOfKind(std::uint32_t /*actorIndex*/, std::uint32_t /*kind*/) const {
        return -1;
    }
    // The fade length of the scene's fade record; 0 without a scene.
    virtual float GetSceneFadeLength(std::uint32_t /*record*/) const { return 0.0f; }
    // The director's cycle pulse of the item at the time: a vector and two values;
    // false while the director is inactive.
    virtual bool GetDirectorCyclePulse(std::uint32_t /*item*/, float /*time*/, Vector4* /*vector*/, float* /*a*/,
                                       float* /*b*/) const {
        return false;
    }
    // The column (0..2) the actor's state handler picks for the value; -1 none.
    virtual std::int32_t QueryActorStateHandler(std::int32_t /*actorId*/, std::int32_t /*value*/) const { return -1; }
    // The condition manager's per-state column read (which 0..2) of the army; -1 none.
    virtual std::int32_t GetArmyStateColumn(std::uint32_t /*armySlot*/, std::uint32_t /*which*/,
                                            std::int32_t /*column*/) const {
        return -1;
    }

    // --- sides, battle environment and players ---
    // Side 0 or 1: its identifying word and hostility mask; false without the record.
    virtual bool GetSideRecord(std::uint32_t /*side*/, std::uint32_t* /*id*/, std::uint32_t* /*hostileMask*/) const {
        return false;
    }
    // The battle environment's 64-bit flag word; false without the environment.
    virtual bool GetBattleEnvFlags(std::uint64_t* /*flags*/) const { return false; }
    virtual std::int32_t GetScenarioId() const { return -1; }
    // The player manager: false without one.
    virtual bool GetPlayerCount(std::uint32_t* /*count*/) const { return false; }
    virtual bool GetPlayerUnitSlot(std::uint32_t /*player*/, std::uint32_t* /*unitSlot*/) const { return false; }
    // The player (0, 1) whose controlled party slot is the key's; -1 none.
    virtual std::int32_t GetControllingPlayerIndex(const CUnitKey& /*key*/) const { return -1; }
    // The two army fields of a player's record; false without the manager.
    // The place and value of the player record that holds the army; false without one.
    virtual bool GetPlayerPlaceOfArmy(std::uint32_t /*armySlot*/, Vector4* /*position*/,
                                      std::int32_t* /*value*/) const {
        return false;
    }
    virtual bool GetPlayerArmyFields(std::uint32_t /*player*/, std::uint32_t* /*first*/, std::uint32_t* /*second*/) const {
        return false;
    }
    // The battle-entry class of a unit's army (its battle entry record).
    virtual std::int32_t GetArmyBattleEntryClass(std::uint32_t /*armySlot*/) const { return 0; }

    // --- areas (0..159) ---
    struct SAreaRecord {
        std::uint8_t state = 0;
        std::int8_t kind = 0;
        // Per link: the neighbour area (160 none) and two pass bytes per navigation mode.
        std::uint8_t neighbours[8] = {160, 160, 160, 160, 160, 160, 160, 160};
        std::uint8_t passBytes[8][2][2] = {};
    };
    virtual bool GetArea(std::uint32_t /*area*/, SAreaRecord* /*record*/) const { return false; }
    virtual std::uint32_t GetAreaIndexAt(const Vector4& /*position*/) const { return 160; }

    // --- the AI army records, by army index ---
    struct SAlgArmyView {
        std::uint32_t leaderTargetSlot = 536;
        std::uint8_t grouped = 0;
        std::int32_t engagement = 0;
        std::uint64_t flags = 0;
        std::int32_t leaderCommand = 0;
        Vector4 leaderPoint = {0.0f, 0.0f, 0.0f, 1.0f};
        std::int32_t commandValue = 0;
        Vector4 commandPoint = {0.0f, 0.0f, 0.0f, 1.0f};
    };
    virtual bool GetAlgArmy(std::uint32_t /*armyIndex*/, SAlgArmyView* /*view*/) const { return false; }
    // Gives the AI army the order with its target unit slot.
    virtual void SetAlgArmyOrder(std::uint32_t /*armyIndex*/, std::int32_t /*order*/, std::uint32_t /*targetSlot*/,
                                 bool /*now*/) {}
    // A random active unit of the unit-type id: its unit slot, 536 or more for none.
    virtual std::uint32_t PickRandomUnitOfType(std::int32_t /*unitTypeId*/) { return 536; }
    // The AI fixed record's byte 17 of a unit key's type; 0 without one.
    virtual std::int32_t GetAlgoFixPriority(const CUnitKey& /*key*/) const { return 0; }
    // Byte 10 of the unit key's type (its base flag); -1 without one.
    virtual std::int32_t GetUnitTypeBaseFlag(const CUnitKey& /*key*/) const { return -1; }
    // The unit type's class byte (0 family, 1 and 2 monsters, 4 arms); -1 without one.
    virtual std::int32_t GetUnitTypeClass(const CUnitKey& /*key*/) const { return -1; }
    // The unit type's personal id; -1 without one.
    virtual std::int32_t GetUnitTypePersonalId(const CUnitKey& /*key*/) const { return -1; }

    // --- the battle collision world (object ids 0..1023) ---
    struct SCollisionHitInfo {
        Vector4 normal = {0.0f, 1.0f, 0.0f, 0.0f};
        std::uint32_t objectId = 1024;
        std::int32_t surfaceKind = -1;
    };
    // The first object along the ray accepted by the visitor; above 1023 for none or
    // without a collision world. Made under the world's lock.
    virtual std::uint32_t CastCollisionRay(Vector4* /*hit*/, SCollisionHitInfo* /*info*/, const Vector4& /*start*/,
                                           const Vector4& /*direction*/, float /*length*/, std::uint64_t /*groupMask*/,
                                           ICollisionObjectVisitor* /*visitor*/) {
        return 1024;
    }
    // Leaves the object's centre in the vector; unchanged for a missing object.
    virtual void GetCollisionObjectCentre(std::uint32_t /*objectId*/, Vector4* /*inOut*/) const {}
    // The object's extent by shape type (half sizes, w 0); zero for a missing object.
    virtual Vector4 GetCollisionObjectExtent(std::uint32_t /*objectId*/) const { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    virtual Vector4 GetCollisionObjectPosition(std::uint32_t /*objectId*/) const { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    // 1 for a body; 0 for a missing object.
    virtual std::int32_t GetCollisionObjectKind(std::uint32_t /*objectId*/) const { return 0; }
    virtual std::uint16_t GetCollisionObjectTagValue(std::uint32_t /*objectId*/) const { return 0xFFFF; }
    // Queues an event of the kind (1..12) for the actor in the view scene director; a
    // talker's event 4 carries its current node, whose lists after the links are the
    // talk block the director reads (null for none); events 1 and 2 carry the motion
    // node, whose camera list and scene-light list the director reads.
    virtual void PostDirectorEvent(std::int32_t /*actorId*/, std::int32_t /*kind*/,
                                   const CVeskMotionEntry* /*node*/ = nullptr) {}
    // The actor is being freed: the scene director lets go of it wherever it holds it.
    virtual void ForgetDirectorActor(std::int32_t /*actorId*/) {}
    // Whether camera view 0 or 1 runs the motion view.
    virtual bool IsMotionView(std::uint32_t /*view*/) const { return false; }

    // --- crowd records (index 0..255) ---
    struct SMobState {
        std::int32_t jointCount = 0;
        std::int32_t crowdTypeId = -1;
        Vector4 center = {0.0f, 0.0f, 0.0f, 1.0f};
        float direction = 0.0f;
        // Bit 0: active; bits 2 and 3 keep the unit without an actor.
        std::uint8_t state = 0;
        CUnitKey unitKey;
    };
    virtual bool GetMob(std::uint32_t /*index*/, SMobState* /*state*/) const { return false; }
    virtual Vector4 GetMobJoint(std::uint32_t /*index*/, std::uint32_t /*joint*/) const {
        return {0.0f, 0.0f, 0.0f, 1.0f};
    }

    // Whether the unit behind the actor (below 316) has learned the skill; the
    // character records sit with the user interface, above this layer.
    virtual bool IsSkillLearnedByActor(std::int32_t /*skillId*/, std::uint32_t /*actorIndex*/) const { return false; }

    // --- what the attack spawns ask ---
    // The battle's 16-bit condition serial, raised by one before each use; every
    // caller gets its own value. 0 without a battle.
    virtual std::uint16_t NextConditionSerial() { return 0; }
    // The camera position of view 0 or 1; false without the view. By default the render
    // manager's camera of the view.
    virtual bool GetViewCameraPosition(std::uint32_t view, Vector4* position) const;
    // The view's current camera module's cull and hide answers for an actor's test
    // point and size; false without a module.
    virtual bool IsCulledByView(std::uint32_t /*view*/, const Vector4& /*point*/, float /*size*/, std::int32_t /*actor*/) const {
        return false;
    }
    virtual bool IsHiddenByView(std::uint32_t /*view*/, const Vector4& /*point*/, float /*size*/, std::int32_t /*actor*/) const {
        return false;
    }
    // The camera's fade answer for the actor: 0 fade out, 1 fade in, 2 no change, 3 hide
    // at once.
    virtual std::int32_t GetViewFadeRequest(std::uint32_t /*view*/, const Vector4& /*point*/, float /*size*/,
                                            std::int32_t /*actor*/) const {
        return 2;
    }
    // The army's target: its unit slot (536 none) and its target point; false without
    // the army.
    virtual bool GetArmyTarget(std::uint32_t /*armySlot*/, std::uint32_t* /*unitSlot*/, Vector4* /*point*/) const {
        return false;
    }
    // The army's order state word; -1 without the army.
    virtual std::int32_t GetArmyOrderState(std::uint32_t /*armySlot*/) const { return -1; }
    // Adds a condition to the army through the condition manager; its answer (0 when
    // nothing was added).
    virtual std::int32_t AddArmyCondition(std::uint32_t /*armySlot*/, std::int32_t /*conditionId*/,
                                          std::uint32_t /*giverSlot*/, float /*rate*/, std::int32_t /*value*/) {
        return 0;
    }

    // The battle item list's record of an accepted item slot; false otherwise.
    virtual bool GetBattleItemRecord(std::uint32_t /*itemSlot*/, std::int32_t* /*kind*/,
                                     std::int32_t* /*conditionId*/) const {
        return false;
    }
    // A random army slot among the armies of unit type 141; 536 or more for none.
    virtual std::uint32_t PickArmyOfUnitType141() { return 536; }

    // The received values of the army the attack sets before the damage: A (the
    // current of a current/maximum pair), A filled to its maximum, and B.
    virtual void SetArmyReceivedValueA(std::uint32_t /*armySlot*/, std::int32_t /*value*/) {}
    virtual void FillArmyReceivedValueA(std::uint32_t /*armySlot*/) {}
    virtual void SetArmyReceivedValueB(std::uint32_t /*armySlot*/, std::int32_t /*value*/) {}
    // Applies the damage of the attacker's army to the target's; the result code, 0
    // when either army is missing or the amount is 0.
    virtual std::int32_t CalculateUnitDamage(std::uint32_t /*attackerSlot*/, std::uint32_t /*targetSlot*/,
                                             const SUnitAttack& /*attack*/, std::int32_t* /*extra*/) {
        return 0;
    }

    // --- notifications into the battle, the player manager and the AI ---
    // The battle 2D layer, while it exists, hears of a unit by its army index (536
    // none); the HUD sits above this layer.
    virtual void NotifyBattle2DUnit(std::uint32_t /*armyIndex*/) {}
    // The AI learns that the army's unit used an item.
    virtual void NotifyAlgItemUse(std::uint32_t /*armySlot*/) {}
    // The battle actor entry of the unit receives a link from the actor id.
    virtual void NotifyUnitEntryLinked(std::uint32_t /*actorIndex*/, std::int32_t /*linkedId*/) {}
    virtual void NotifyPlayerOrder(std::int32_t /*id*/, std::int32_t /*order*/, std::int32_t /*flag*/) {}
    virtual void NotifyAlgOrder(std::int32_t /*id*/, std::int32_t /*order*/, std::int32_t /*flag*/, bool /*mount*/,
                                bool /*attribute12*/) {}
    virtual void NotifyAlgTarget(std::int32_t /*id*/, std::int32_t /*targetId*/) {}
    virtual void AddAlgUnitEvent(std::uint32_t /*armySlot*/, const Vector4& /*vector*/, std::int32_t /*kind*/) {}
    // Bit 0..15 of player 0 or 1's record flag word.
    virtual void SetPlayerRecordFlag(std::uint32_t /*player*/, std::uint32_t /*bit*/) {}
    // One monster less counted in its group (or, without a group, its area).
    virtual void ReleaseMonsterSlotCount(std::uint32_t /*actorIndex*/) {}

    // The state byte of the battle world's environment object; false without it.
    virtual bool GetBattleWorldStateByte(std::uint8_t* /*value*/) const { return false; }

    // --- what the damage-collision predicates ask ---
    // The battle actor entry of a unit: its position and facing yaw; false without it.
    virtual bool GetUnitEntry(std::uint32_t /*actorIndex*/, Vector4* /*position*/, float* /*yaw*/) const {
        return false;
    }
    // The nav point nearest the position for the unit slot; false when none is found.
    virtual bool PickNearestNavPoint(std::uint32_t /*unitSlot*/, const Vector4& /*position*/, float /*radius*/,
                                     float /*value*/, Vector4* /*point*/) const {
        return false;
    }
    // The AI manager's ground-grid value (0..255) at the point; false without the AI manager.
    virtual bool GetAlgGroundValue(const Vector4& /*point*/, std::uint32_t* /*value*/) const { return false; }
    // Units of a unit-grid group within radius of the centre, as actor indices; at most max.
    virtual std::uint32_t CollectGroupUnits(std::uint32_t /*group*/, const Vector4& /*centre*/, float /*radius*/,
                                            std::uint32_t* /*actorIndices*/, std::uint32_t /*max*/) const {
        return 0;
    }
    // A condition of a flagged condition type running for at least 0 frames.
    virtual bool HasExpiringConditionOfType(std::uint32_t /*armySlot*/) const { return false; }
    // The actor index of party member 0..3; false for an empty party slot.
    virtual bool GetPartyMemberUnit(std::uint32_t /*member*/, std::uint32_t* /*actorIndex*/) const { return false; }

    // --- the render manager, for the actors' drawing passes ---
    // The render buffer slot (0..2) being filled.
    // Both answer the installed render manager's (ActionRenderManager.h), 0 without one.
    virtual std::uint32_t GetRenderUpdateIndex() const;
    // The render buffer the drawing thread reads.
    virtual std::uint32_t GetRenderDrawIndex() const;
    // List 0 of the view draws with these techniques.
    virtual void SetRenderTechniques(std::uint32_t view, const char* const* names, std::uint32_t count);

    // --- sound ---
    // A battle sound bound to an actor; false without a battle sound manager.
    virtual bool PlayBattleSound(std::int32_t /*soundKind*/, std::int32_t /*actorId*/, const Vector4& /*position*/) {
        return false;
    }

    // --- what the motion-node controller's node entry and attack spawning ask of the
    // armies, the player records, the paragraphs, the AI and the HUD ---
    virtual void EndArmyCategory6Mode(std::uint32_t /*armySlot*/) {}
    virtual void BeginArmyCategory14Mode(std::uint32_t /*armySlot*/) {}
    virtual void EndArmyCategory14Mode(std::uint32_t /*armySlot*/) {}
    virtual void SetArmyFlag31AndClearCounter(std::uint32_t /*armySlot*/) {}
    // The three hit counters to 0 and the last-hit time to the largest integer.
    virtual void ResetArmyHitCounters(std::uint32_t /*armySlot*/) {}
    virtual void SetArmyLastAttackNode(std::uint32_t /*armySlot*/, std::int32_t /*nodeId*/) {}
    // The army hears that its unit attacked; false without an army record value.
    virtual bool NotifyArmyAttack(std::uint32_t /*armySlot*/) { return false; }
    // The party member near the army's unit as an army slot; 536 for none.
    virtual std::uint32_t FindNearbyPartyMember(std::uint32_t /*armySlot*/) const { return 536; }
    virtual void LinkUnitToPartyMember(std::uint32_t /*actorIndex*/, std::uint32_t /*armySlot*/) {}
    // The army slot that player record 0 or 1 holds; 536 for none.
    virtual std::uint32_t GetPlayerArmySlot(std::uint32_t /*player*/) const { return 536; }
    virtual void ShowSkillName(std::int32_t /*skillId*/) {}
    // Flag bit 26 of the unit's AI army record.
    virtual void FlagAlgArmyRecord(std::uint32_t /*armySlot*/) {}
    // The mount record of the unit type behind a mount actor: its turn speed (tenths of
    // a degree a frame) and arc byte (steps of 5 degrees); false without one.
    virtual bool GetMountTurnRecord(std::uint32_t /*actorIndex*/, std::int16_t* /*turnSpeed*/,
                                    std::int8_t* /*arcByte*/) const {
        return false;
    }
    // The player's inverted-steering option (player 0 or 1).
    virtual bool IsSteeringInverted(std::uint32_t /*player*/) const { return false; }
    // --- what a motion node's frame asks: defeat, timed events, after-input steps ---
    // The paragraph manager (signal bits 0-6 above): bit of its record flag word, set
    // atomically; flag 0..8 of a unit type's paragraph record; bit of word 101 of it.
    virtual void SetParagraphRecordFlag(std::uint32_t /*bit*/) {}
    virtual void SetParagraphUnitFlag(const CUnitKey& /*key*/, std::int32_t /*flag*/, std::int32_t /*value*/) {}
    virtual void SetParagraphUnitWordBit(const CUnitKey& /*key*/, std::uint32_t /*word*/, std::uint32_t /*bit*/) {}
    // The army's active part-swap entries of the kind (ids, at most max) and one
    // entry's record: the two part ids and its flags.
    struct SPartSwapRecord {
        std::int32_t from = -1;
        std::int32_t to = -1;
        std::uint32_t flags = 0;
    };
    virtual std::uint32_t GetActivePartSwaps(std::uint32_t /*armySlot*/, std::int32_t /*kind*/,
                                             std::int32_t* /*ids*/, std::uint32_t /*max*/) const {
        return 0;
    }
    virtual bool GetPartSwapRecord(std::int32_t /*id*/, SPartSwapRecord* /*record*/) const { return false; }
    // The battle AI hears a node cue of the unit; a battle object is queued at the
    // position (unit slot 536 none), under the queue's lock.
    virtual void NotifyAiCue(std::uint32_t /*actorIndex*/, std::int32_t /*cueType*/) {}
    virtual void QueueBattleObject(std::uint32_t /*unitSlot*/, const Vector4& /*position*/, std::int32_t /*objectId*/) {}
    // The battle's drop-point ids (at most max).
    virtual std::uint32_t GetDropPoints(std::int32_t* /*ids*/, std::uint32_t /*max*/) const { return 0; }
    // Defeat: may the unit be defeated now, its report, whether it is kept afterwards,
    // and its idle battle entry.
    virtual bool MayDefeatUnitNow(std::uint32_t /*actorIndex*/) const { return false; }
    virtual void ReportUnitDefeat(std::uint32_t /*actorIndex*/, std::int32_t /*hp*/) {}
    virtual bool IsUnitKeptAfterDefeat(std::uint32_t /*actorIndex*/) const { return false; }
    virtual void UpdateIdleUnitEntry(std::uint32_t /*actorIndex*/) {}
    // Army operations: the node counters, gauge points, the oldest condition of a kind
    // (frames; 0 none) and the army's place ((0, 0, 0, 1) and false without it).
    virtual void ResetNodeCounters(std::uint32_t /*armySlot*/) {}
    virtual void AddGaugePoints(std::uint32_t /*armySlot*/, std::int32_t /*points*/) {}
    virtual float GetMaxArmyConditionAge(std::uint32_t /*armySlot*/, std::int32_t /*kind*/) const { return 0.0f; }
    virtual bool GetArmyPosition(std::uint32_t /*armySlot*/, Vector4* /*position*/) const { return false; }
    virtual void AddGaugePercentOfLevel(std::uint32_t /*actorIndex*/, std::int32_t /*percent*/, bool /*toOwner*/) {}
    // The battle environment: bit of its first (0) or second (1) request word, and its
    // flag word, written atomically.
    virtual void SetBattleEnvRequestBit(std::uint32_t /*word*/, std::uint32_t /*bit*/) {}
    virtual void SetBattleEnvFlags(std::uint64_t /*mask*/) {}
    virtual void ClearBattleEnvFlags(std::uint64_t /*mask*/) {}
    // The play record's paid skill uses (raised by one, never above 9,999) and a trophy.
    virtual void AddPlayRecordSkillUse() {}
    virtual void RequestTrophyUnlock(std::int32_t /*trophy*/) {}
    // The HUD and the talk window (the user interface sits above this layer).
    virtual void PostPlayerNoticeA() {}
    virtual void PostPlayerNoticeB() {}
    virtual void ShortenHudTimerA() {}
    virtual void ShortenHudTimerB() {}
    virtual void RestartHudBlink() {}
    virtual void SetHudTargetPosition(const Vector4& /*position*/) {}
    virtual void ShowMessage(std::int32_t /*speaker*/, std::int32_t /*textId*/, bool /*flag*/, float /*time*/) {}
    virtual void CloseTalkWindow() {}
    virtual void ShowTextId(std::int32_t /*textId*/) {}
    virtual bool IsScreenFadeRunning() const { return false; }
    virtual void StartFade(std::int32_t /*kind*/, float /*seconds*/, std::int32_t /*preset*/) {}
    // Rendering: a defeated unit's actor leaves; the director's tint entry (below 32)
    // while the director exists and is on.
    virtual void NotifyUnitDisplayLeave(std::int32_t /*actorId*/) {}
    struct STintEntry {
        std::int16_t colour[3] = {10, 10, 10};
        std::int16_t duration = 0;
        std::int16_t hold = 0;
        std::int16_t pingPong = 0;
    };
    virtual bool GetDirectorTintEntry(std::uint32_t /*id*/, STintEntry* /*entry*/) const { return false; }
    // The cameras: a shake, the view's target (-1 without a camera), the normal view
    // and the view module's timer.
    virtual void Shake(std::uint32_t /*view*/, std::int32_t /*type*/, const Vector4& /*position*/, float /*strength*/,
                       bool /*attenuate*/) {}
    virtual std::int32_t GetViewTarget(std::uint32_t /*view*/) const { return -1; }
    virtual void ResetToNormalView(std::uint32_t /*view*/) {}
    virtual void ResetViewModuleTimer(std::uint32_t /*view*/) {}
    // --- what the input modules, the command assist and the effect modules ask ---
    // The battle environment's scene mode word (the face buttons swap in mode 0) and
    // its stick-blocking state.
    virtual std::uint32_t GetSceneModeWord() const { return 0; }
    virtual bool IsBattleEnvStickBlocked() const { return false; }
    // The scene's input filter of a player's action word.
    virtual std::uint64_t FilterSceneInput(std::uint64_t word, std::uint32_t /*actorIndex*/) const { return word; }
    // The camp screen's stick: true when it replaces x and y.
    virtual bool GetCampStickOverride(float* /*x*/, float* /*y*/) const { return false; }
    // Whether the running scenario is a combat scenario (the command assist works
    // only there): one whose set-up type is not 0. And whether the position lies in an
    // area without assist.
    virtual bool IsCombatScenario() const { return HasBattleEnv() && GetScenarioSetupWord() != 0; }
    virtual bool IsNoAssistArea(const Vector4& /*position*/) const { return false; }
    // The battle world's target candidates, as unit slots; at most max. Until the
    // battle keeps its list: the units with an actor on a side hostile to player 0's.
    virtual std::uint32_t GetTargetCandidates(std::uint32_t* slots, std::uint32_t max) const;
    // What the assist weighs of a candidate unit; false without the unit.
    struct SAssistTarget {
        bool active = false;
        std::int32_t state = 0;
        std::uint64_t flags = 0;
        float hp = 0.0f;
        float hpRatio = 0.0f;
        std::int32_t actorIndex = 316;
        Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
        std::uint32_t area = 160;
        std::uint8_t areaState = 0;
        std::int32_t priority = 0;
        std::int32_t role = 0;
        bool busy = false;
    };
    // Until the battle answers it: from the army's flags, hit points, area and actor.
    virtual bool GetAssistTarget(std::uint32_t unitSlot, SAssistTarget* target) const;
    // The bearing from view 0's eye to its point of interest; false without a camera.
    virtual bool GetViewBearing(std::uint32_t /*view*/, float* /*bearing*/) const { return false; }
    // The unit's body-part point nearest to the position; false keeps its position.
    virtual bool PickNearestUnitPartPoint(std::uint32_t /*unitSlot*/, const Vector4& /*from*/, float /*a*/,
                                          float /*b*/, Vector4* /*point*/) const {
        return false;
    }
    // The AI's crowd value at the position.
    virtual std::int32_t GetThreatLevel(const Vector4& /*position*/) const { return 0; }
    // The nearest point around the unit's actor within the radius whose direction
    // faces the unit (an attack on its way to it), with that direction's yaw and the
    // point's flag byte; the battle answers it, nothing does without one.
    virtual bool PickNavPointFacingUnit(std::uint32_t /*unitSlot*/, float /*radius*/, Vector4* /*position*/,
                                        float* /*yaw*/, std::uint8_t* /*flag*/) const {
        return false;
    }
    // The heading the battle's probe picks around the bearing from the position to the
    // point, given a heading (value) and the approach flag (mode); without a battle the
    // plain bearing (0 when they coincide).
    virtual float ProbeHeading(const Vector4& from, const Vector4& point, float /*value*/, bool /*mode*/) const {
        const float dx = point.x - from.x;
        const float dz = point.z - from.z;
        return (dx == 0.0f && dz == 0.0f) ? 0.0f : std::atan2(dx, dz);
    }
    // Starts the skill for the actor (the first or second form).
    virtual void RequestSkill(std::uint32_t /*actorIndex*/, std::int32_t /*skill*/, bool /*second*/) {}
    virtual std::int32_t GetSkillMpCost(std::int32_t /*skill*/) const { return 0; }
    // The scene director's 64-byte effect-set entry; false while no table is loaded.
    virtual bool GetEffectSetEntry(std::uint32_t /*table*/, std::uint32_t /*index*/, std::uint8_t* /*entry*/) const {
        return false;
    }
    // The ground kind under a position and the director's variant of an effect on it.
    virtual std::int32_t GetGroundKind(const Vector4& /*position*/) const { return 0; }
    virtual std::int32_t MapGroundEffect(std::int32_t id, std::int32_t /*groundKind*/) const { return id; }
    // The switch and condition managers' entry effects of a unit: each request names a
    // 26-byte attach record and what of it to start; the handles go back by token.
    struct SEntryEffectRequest {
        const std::uint8_t* record = nullptr;
        bool playEffect = false;
        bool playSound = false;
        std::uint32_t token = 0;
    };
    virtual std::uint32_t CollectUnitEntryEffects(std::uint32_t /*actorIndex*/, SEntryEffectRequest* /*out*/,
                                                  std::uint32_t /*max*/) {
        return 0;
    }
    virtual void ReportUnitEntryEffect(std::uint32_t /*token*/, const void* /*handle*/, std::uint32_t /*sound*/) {}
    virtual void StopUnitEntryEffects(std::uint32_t /*actorIndex*/) {}
    // The palette position of the skill the HUD's palette has selected for the actor.
    virtual std::int32_t GetSelectedSkillRank(std::uint32_t /*actorIndex*/) const { return 0; }
    virtual bool IsPlayerWarpingOut(std::uint32_t /*player*/) const { return false; }
    // Clears the AI army's flag bits; answers whether any was set.
    virtual bool TakeAlgArmyFlags(std::uint32_t /*armyIndex*/, std::uint64_t /*mask*/) { return false; }

    // Actor pairs: riding views and panel, the event bit, fusion's summon and unit flags.
    virtual void RequestRidingView(std::uint32_t /*player*/) {}
    virtual void RequestNormalView(std::uint32_t /*player*/, std::int32_t /*mode*/) {}
    // The mount panel of the unit slot (536 none), its timer restarted.
    virtual void ShowMountPanel(std::uint32_t /*unitSlot*/) {}
    virtual void HideMountPanel() {}
    virtual void SetParagraphEventBit(std::uint32_t /*bit*/) {}
    // The battle's summon request for the unit: the monster 0..199 at the point.
    virtual void PushSummonRequest(std::uint32_t /*actorIndex*/, std::int32_t /*monster*/, const Vector4& /*point*/) {}
    // The monster a fusion of the unit turns into (signed word at byte 68 of its
    // monster record); -1 for other units.
    virtual std::int32_t GetFusionMonsterId(std::uint32_t /*actorIndex*/) const { return -1; }
    virtual bool TestUnitFlag(std::uint32_t /*actorIndex*/, std::uint32_t /*bit*/) const { return false; }
    virtual void SetUnitFlag(std::uint32_t /*actorIndex*/, std::uint32_t /*bit*/) {}
    // A status request joins the unit's request entries when one is free.
    virtual void QueueUnitStatusRequest(std::uint32_t /*actorIndex*/, std::int32_t /*request*/, float /*rate*/,
                                        std::int32_t /*a*/, std::int32_t /*b*/) {}
    // The seat offset of a mount: its personal data's first flagged attach point.
    virtual bool GetMountSeatOffset(std::uint32_t /*actorIndex*/, Vector4* /*offset*/) const { return false; }
    // How the unit is shown (0-3; 1 the state the human effects wait for).
    virtual std::int32_t GetUnitDisplayState(std::uint32_t /*actorIndex*/) const { return 0; }
    // True without a unit type, else whether its family record's kind is not 5.
    virtual bool IsFamilyKindNot5(std::uint32_t /*actorIndex*/) const { return true; }
    // --- actor bodies in the battle collision world (object ids 0..1023; above for none) ---
    // A shape centred at the origin, axis along +y: kind 0 box (half extents x, y, z),
    // 1 sphere (radius x), 2 cylinder and 3 capsule (radius x, half length y). The group
    // field is 1 << group. Made under the world's lock, from any job thread.
    virtual std::uint32_t RegisterCollisionBody(std::int32_t /*shapeKind*/, const Vector4& /*sizes*/,
                                                std::uint32_t /*group*/) {
        return 1024;
    }
    // A triangle (w 0 points) with its plane from the vertices.
    virtual std::uint32_t RegisterCollisionTriangle(const Vector4& /*a*/, const Vector4& /*b*/, const Vector4& /*c*/,
                                                    std::uint32_t /*group*/) {
        return 1024;
    }
    // The object leaves the world at its next update.
    virtual void QueueCollisionObject(std::uint32_t /*objectId*/) {}
    virtual void SetCollisionObjectTag(std::uint32_t /*objectId*/, std::uint16_t /*value*/) {}
    // The groups the object is left out of (the world's exclusion bits).
    virtual void SetCollisionObjectMask(std::uint32_t /*objectId*/, std::uint16_t /*mask*/) {}
    virtual std::uint16_t GetCollisionObjectMask(std::uint32_t /*objectId*/) const { return 0; }
    virtual void SetCollisionObjectPosition(std::uint32_t /*objectId*/, const Vector4& /*position*/) {}
    // Euler angles (x, y, z) in the engine's order.
    virtual void SetCollisionObjectRotation(std::uint32_t /*objectId*/, const Vector4& /*angles*/) {}
    virtual void SetCollisionObjectExtents(std::uint32_t /*objectId*/, const Vector4& /*extents*/) {}
    // A sphere swept from one point to another against the groups: the first hit's
    // point (pulled back along the path by the radius), normal and object.
    virtual bool SweepWorld(const Vector4& /*from*/, const Vector4& /*to*/, float /*radius*/,
                                     std::uint64_t /*groups*/, Vector4* /*hit*/, Vector4* /*normal*/,
                                     std::uint32_t* /*objectId*/) {
        return false;
    }
    // The battle HUD's prompts of actors meeting things: a mount to ride, a stone
    // marker, a stage part to act on, a party member to switch to.
    enum class EActorPrompt : std::int32_t { kRide = 0, kMarker = 1, kStagePart = 2, kPartySwitch = 3 };
    virtual void RequestActorPrompt(EActorPrompt /*prompt*/, std::uint32_t /*a*/, std::uint32_t /*b*/,
                                    std::int32_t /*value*/) {}
    virtual bool IsHudBusy() const { return false; }
    // The unit is hostile to the first player's side.
    virtual bool IsHostileToFirstPlayer(std::uint32_t /*actorIndex*/) const { return false; }
    // An area's owner byte (1: the actor's own side may stand there); -1 for none.
    virtual std::int32_t GetAreaOwnerByte(std::uint32_t /*area*/) const { return -1; }
    // Stone markers 0..31: their state (1 usable) and a unit's touch.
    virtual std::int32_t GetStoneMarkerState(std::int32_t /*marker*/) const { return 0; }
    virtual void TouchStoneMarker(std::int32_t /*marker*/, std::uint32_t /*actorIndex*/) {}
    // The battle environment's story mode C.
    virtual bool IsStoryModeC() const { return false; }
    // The 32-byte arms record of an arms unit's type; false without one.
    virtual bool GetArmsRecord(std::uint32_t /*actorIndex*/, std::uint8_t* /*record32*/) const { return false; }
    // The army record's value of the unit behind an actor (an arms unit's remaining
    // charges); 0 without a unit or its army.
    virtual std::uint32_t GetArmyRecordValue(std::uint32_t /*actorIndex*/) const { return 0; }
    // What the fields reach: the army slots of side 0 or 1's unit list (at most max;
    // the count), an army's mover mode (2: moved through its mover alone, having no
    // actor; 0 without the army) and a move through its mover.
    virtual std::uint32_t GetSideUnitSlots(std::uint32_t /*side*/, std::uint32_t* /*slots*/,
                                           std::uint32_t /*max*/) const {
        return 0;
    }
    virtual std::int32_t GetArmyMoverMode(std::uint32_t /*armySlot*/) const { return 0; }
    virtual void ApplyArmyMove(std::uint32_t /*armySlot*/, const Vector4& /*position*/) {}
    // The battle HUD's lock-on part: whether it exists, and its marker over a place.
    virtual bool GetHudBlinkPart() const { return false; }
    virtual void SetHudLockMarker(std::uint32_t /*marker*/, const Vector4& /*position*/) {}

    // --- what the actor resource loader and the motion cartridges ask of unit types ---
    // The unit type's answers the loader resolves sub-resources by; false without a
    // unit type of the key (the fields then keep their none values).
    virtual bool GetUnitTypeRscValues(const CUnitKey& /*key*/, SUnitTypeRscValues* /*values*/) const { return false; }
    // Exchanges the two unit types' equipment appearance values; false (nothing
    // changed) when either type or its equipment is missing.
    virtual bool SwapEquipmentAppearance(const CUnitKey& /*a*/, const CUnitKey& /*b*/) { return false; }
    // --- what the motion-node conditions ask of a unit's army (slot 0..535) and the battle ---
    virtual bool HasArmyUsableCharge(std::uint32_t /*armySlot*/) const { return false; }
    virtual bool IsArmyBroken(std::uint32_t /*armySlot*/) const { return false; }
    virtual float GetArmyBreakRatio(std::uint32_t /*armySlot*/) const { return 0.0f; }
    virtual float GetArmyPreviousBreakRatio(std::uint32_t /*armySlot*/) const { return 0.0f; }
    // The level the current gauge fills (0 when it is not full).
    virtual std::int32_t GetArmyFullGaugeLevel(std::uint32_t /*armySlot*/) const { return 0; }
    // The slot of a fallen party member the army may revive; 536 without one.
    virtual std::uint32_t FindArmyRevivablePartyMember(std::uint32_t /*armySlot*/) const { return 536; }
    virtual std::int32_t GetArmyComboCount(std::uint32_t /*armySlot*/) const { return 0; }
    virtual std::int32_t GetMaxGaugeLevel() const { return 0; }
    virtual bool IsStoryModeB() const { return false; }
    // The unit type's height limit of the airborne nodes; false without the unit type.
    virtual bool GetUnitTypeValue30(const CUnitKey& /*key*/, float* /*value*/) const { return false; }
    // The unit's pending UI request, reset to -1 as it is taken; -1 without one.
    virtual std::int32_t TakeUnitUiRequest(std::uint32_t /*unitSlot*/) { return -1; }
    virtual bool HasHudTargetGimmick() const { return false; }
    virtual std::int32_t GetHudTargetGimmick() const { return -1; }
    // -1 none, else how many of the panel row's three columns are set (0-2).
    virtual std::int32_t GetSkillPanelStage(std::uint32_t /*unitSlot*/, std::uint32_t /*row*/) const { return -1; }
    virtual bool IsDungeonRecordMarked() const { return false; }
    // An AI combo set by its id; false without one.
    virtual bool GetAiComboSet(std::int32_t /*comboSetId*/, SAiComboSetView* /*view*/) const { return false; }

    // --- what the small field actions ask of the battle ---
    // Ruler-stone record 0..31: its active value (0: the place is free) and spawned
    // flag; false without a battle or a record.
    virtual bool GetRulerStoneRecord(std::uint32_t /*index*/, std::int32_t* /*active*/,
                                     std::uint8_t* /*spawned*/) const {
        return false;
    }
    virtual void ClearRulerStoneSpawned(std::uint32_t /*index*/) {}
    // Starts the real-time update of the army's unit (a curve flight arrived).
    virtual void StartArmyRealTimeUpdate(std::uint32_t /*armySlot*/) {}
    // The flying height of the unit's type (CUnitType's height value); 0 without one.
    virtual float GetUnitTypeHeightOfUnit(std::uint32_t /*actorIndex*/) const { return 0.0f; }
    // A drop's place on the battle field's 500-unit grid for the movement class: the
    // position itself off the field, on a usable area or without a battle, else the
    // centre of a cell the field's crossing search finds.
    virtual Vector4 PlaceOnFieldGrid(const Vector4& position, std::uint32_t /*moveClass*/) const { return position; }
    // The camp menu's unit and the camp's selected unit (army indices; 536 none), and
    // the party slot that holds the army (-1 without the party-slot table or the unit).
    virtual std::uint32_t GetCampMenuUnit() const { return 536; }
    virtual std::uint32_t GetCampSelectedUnit() const { return 536; }
    virtual std::int32_t FindPartySlotOfUnit(std::uint32_t /*armyIndex*/) const { return -1; }
    // The actor a selected talker looks at (-1 none); false without the battle data.
    virtual bool GetTalkPartnerActor(std::int32_t* /*actorId*/) const { return false; }

    // --- the ruler trip of a party character ---
    // The view's ruler camera module (and its state flag 0), the miss-trip module, and
    // the requests that show or end them.
    virtual bool IsRulerView(std::uint32_t /*view*/) const { return false; }
    virtual bool IsRulerViewFlagged(std::uint32_t /*view*/) const { return false; }
    virtual bool IsRulerMissView(std::uint32_t /*view*/) const { return false; }
    virtual void RequestRulerView(std::uint32_t /*view*/) {}
    virtual void RequestRulerMissView(std::uint32_t /*view*/) {}
    virtual void EndRulerView(std::uint32_t /*view*/) {}
    // The battle HUD's ruler panel: false without one; the chosen destination.
    virtual bool HasRulerPanel() const { return false; }
    virtual bool IsRulerPanelOpen() const { return false; }
    virtual void OpenRulerPanel() {}
    virtual void CloseRulerPanel() {}
    virtual void StartRulerDestinationChoice() {}
    virtual bool GetRulerDestination(Vector4* /*destination*/) const { return false; }
    // The panel's reference yaw and whether the trip only rises and comes back down.
    virtual float GetRulerPanelYaw() const { return 0.0f; }
    virtual bool IsRulerMissMode() const { return false; }
    // The light manager's global light scale and the stage's ruler display.
    virtual void SetGlobalLightScale(float /*scale*/) {}
    virtual void SetStageRulerDisplay(bool /*on*/) {}
    // The stage's ruler data: the travel height and the stone point; false without it.
    virtual bool GetStageRulerData(float* /*height*/, Vector4* /*stone*/) const { return false; }

    // --- what a hit of the damage collision asks of the battle, by army slot ---
    // The damage calculation's critical test (weak: the hit's body part is weak).
    virtual bool CriticalTest(std::uint32_t /*attackerSlot*/, std::uint32_t /*targetSlot*/, std::int32_t /*roll*/,
                              std::int32_t /*divisor*/, float /*extra*/, bool /*weak*/) {
        return false;
    }
    virtual std::int32_t GetArmyResistance(std::uint32_t /*armySlot*/, std::uint32_t /*index*/) const { return 0; }
    // Bonus 70 as the unit's condition 52 scales it.
    virtual std::int32_t GetArmyEvadeChance(std::uint32_t /*armySlot*/) const { return 0; }
    // The unit type's shrug-off chance in percent.
    virtual std::int32_t GetArmyShrugOffChance(std::uint32_t /*armySlot*/) const { return 0; }
    virtual std::int32_t GetArmyBreakThreshold(std::uint32_t /*armySlot*/) const { return 0; }
    // The unit's second flag word (bit 1: a guard role).
    virtual std::uint32_t GetArmyRoleFlags(std::uint32_t /*armySlot*/) const { return 0; }
    // A hit's condition through the condition manager (source 536: none); false when
    // nothing took hold.
    virtual bool AddHitCondition(std::uint32_t /*targetSlot*/, std::int32_t /*conditionId*/,
                                 std::uint32_t /*sourceSlot*/, float /*rate*/, bool /*guarded*/,
                                 bool /*guardFailed*/, SHitConditionAnswer* /*answer*/) {
        return false;
    }
    // A hit defeated the target (killer -1: nobody).
    virtual void ReportDefeat(std::int32_t /*killer*/, std::int32_t /*target*/, const SDefeatInfo& /*info*/) {}
    virtual void CountGaugeActivation(std::uint32_t /*armySlot*/) {}
    // The AI hears of a hit (heavy: reactions 1, 5, 7, 8 and 9) and of a condition of kind 18.
    virtual void NotifyUnitAttacked(std::int32_t /*master*/, std::int32_t /*target*/, bool /*heavy*/) {}
    virtual void NotifyConditionKind18(std::int32_t /*master*/, std::int32_t /*target*/) {}
    // The AI marks the unit a record of flag 54 struck.
    virtual void MarkUnitHitByBit54(std::uint32_t /*actorIndex*/) {}
    // A unit touching a drop item: whether it took the item (its reward and pick-up
    // effect are the battle's); and whether view 0's camera is in its event state.
    virtual bool TryPickUpItem(std::uint32_t /*itemActor*/, std::uint32_t /*unitIndex*/) { return false; }
    virtual bool IsEventCameraActive(std::uint32_t /*view*/) const { return false; }
    // A hit's presentation: its damage number over the unit (army slot), the mark of a
    // blow that did nothing, and a hit sound at a point for a listener's actor index.
    virtual void AddDamagePopup(std::int32_t /*shown*/, const Vector4& /*position*/, float /*size*/,
                                std::uint32_t /*armySlot*/, bool /*critical*/, bool /*emphasis*/, bool /*tagged*/) {}
    virtual void AddNoDamagePopup(const Vector4& /*position*/, std::uint32_t /*armySlot*/) {}
    virtual void PlayHitSoundAt(std::uint32_t /*sound*/, const Vector4& /*position*/, std::int32_t /*listener*/,
                                float /*volume*/) {}
    // A unit's voice of the kind (7 its defeat) on its status's voice channel.
    virtual void PlayUnitVoice(std::uint32_t /*voiceState*/, std::uint32_t /*kind*/, std::uint32_t /*actorIndex*/) {}
    // A player's hit lights its target up at the point (the character shaders').
    virtual void BeginHitHighlight(std::uint32_t /*targetIndex*/, const Vector4& /*position*/) {}
};

// Null removes the installed world; the neutral one answers then.
void SetActionWorld(IActionWorld* world);
IActionWorld& GetActionWorld();
bool HasActionWorld();
