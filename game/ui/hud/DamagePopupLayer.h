#pragma once
// The HUD's damage and recovery numbers: a ring of 64 popups, each up to four digits
// that bounce into place (or rise, over the player's side) with a label, a scatter and
// a fade. Hits on one enemy, and recoveries of one ally, are summed while they keep
// coming and shown as one number once they stop or the hold runs out.
#include "game/ui/UiNone.h"
#include "game/ui/prim/Prim.h"

#include <cstdint>

// What the HUD's world-anchored parts ask of the battle's units and ground; the battle
// installs it (none: no unit is present, so every number stays where it was posted,
// and the ground lies at height 0).
class IHudUnits {
public:
    virtual ~IHudUnits() = default;
    // Active with a side below 2.
    virtual bool IsPresent(std::uint32_t slot) const = 0;
    // Field-state word 1 and an actor.
    virtual bool IsDisplayable(std::uint32_t slot) const = 0;
    virtual std::uint32_t GetSide(std::uint32_t slot) const = 0;
    // The actor's reference joint in world units; false without an actor.
    virtual bool GetReferenceJoint(std::uint32_t slot, float out[3]) const = 0;
    // The unit's monster id (its type's), -1 for a unit that is no monster. A monster
    // with a personal record places its numbers where it was hit.
    virtual std::int32_t GetMonsterId(std::uint32_t slot) const = 0;
    // A character whose key is of kind 1 or 2 and id 144: its numbers keep their depth.
    virtual bool KeepsPopupDepth(std::uint32_t slot) const = 0;
    // Player 0's current unit (536: none).
    virtual std::uint32_t GetPlayerUnit() const = 0;
    // The unit in party place 0..3 (536: none).
    virtual std::uint32_t GetPartyUnit(std::uint32_t partySlot) const = 0;
    // Where the unit stands, in world units; false for no unit.
    virtual bool GetPosition(std::uint32_t slot, float out[3]) const = 0;
    // Player 0's lock-on target (536: none).
    virtual std::uint32_t GetLockOnUnit() const = 0;
    // The player can switch to the unit (its switchable flag).
    virtual bool IsSwitchable(std::uint32_t slot) const = 0;
    // The stage's ground height under (x, z).
    virtual float GetGroundHeight(float x, float z) const = 0;
};
void SetHudUnits(IHudUnits* units);
IHudUnits* GetHudUnits();

// A world-anchored HUD mark's depth pulled in front of the scene; false at 0.995 or
// deeper, where a mark is not drawn.
bool LowerHudMarkDepth(float depth, float* lowered);

class CDamagePopupLayer {
public:
    static constexpr std::uint32_t kRing = 64;
    static constexpr std::uint32_t kUnits = 536;
    static constexpr std::uint32_t kNoUnit = Ui::kNoUnitSlot;

    struct SPopup {
        float position[4];
        std::uint32_t age;
        std::uint32_t launched;
        std::uint32_t digitCount;
        std::uint32_t digits[4];
        float velocity[4];
        float xOffset[4];
        float height[4];
        std::uint32_t unit;
        float screen[2];
        float scatter[2];
        float depth;
        float scale;
        float gravity;
        float tilt;
        std::uint32_t launchSpeed;
        std::uint8_t emphasised, recovery, mp, allied, strong, zero;
        std::uint8_t active, visible;
        std::uint8_t keepDepth;
    };
    struct SEnemyStack {
        std::int16_t value; // -1 none
        std::int16_t quiet, hold;
        std::int16_t offset[3];
        std::int16_t magnitude;
        std::uint8_t hasOffset, noUnit, emphasised, strong;
    };
    struct SRecoveryStack {
        std::int16_t value; // -1 none
        std::int16_t quiet, hold;
    };
    struct SFlags {
        std::uint8_t emphasised, recovery, mp, strong;
    };
    // One popup's sprites, filled when drawn.
    struct SDrawSet {
        CPrimSprt labels[3];
        CPrimSprt digits[4];
        CPrimSprt glows[4];
    };

    CDamagePopupLayer() { Reset(); }

    void AddDamage(std::int32_t value, const float position[3], float magnitude, std::uint32_t unit,
                   std::uint8_t emphasised, std::uint8_t recovery, std::uint8_t mp, std::uint8_t strong,
                   std::uint8_t immediate);
    void SetHitPosition(const float position[3], std::uint32_t unit);
    void AddPopup(std::int32_t value, const float position[3], float magnitude, std::uint32_t unit, SFlags flags,
                  bool scatter, bool keepDepth);
    bool HasRecoveryPopup(std::uint32_t unit) const;
    void Reset();
    void Update();
    void Draw();

    // Whether the arms operation view is up (launch speeds, distances); set by the HUD.
    bool armsShown = false;
    // The scenario whose enemy numbers stay visible far away.
    bool farEnemyScenario = false;

    SPopup popups[kRing];
    SEnemyStack enemyStacks[kUnits];
    SRecoveryStack recoveryStacks[kUnits];
    std::uint32_t ringIndex = 0;
    std::uint32_t drawSetsUsed = 0;
    float playerDepth = 0.01f;
    // Base, emphasised enemy, strong enemy, allied, emphasised allied.
    std::uint32_t lifetimes[5] = {75, 90, 90, 75, 75};
    float sizeFactor = 1.0f;
    std::uint8_t lastTick[kUnits];
    std::uint8_t tick = 0;
    SDrawSet drawSets[kRing];
    // Ring indices of the visible popups, farthest first.
    std::uint8_t order[kRing];

private:
    void ReadParameters();
    std::uint32_t LifetimeOf(const SPopup& p) const;
    void EmitStacks();
    void StepPopup(SPopup& p);
    bool ProjectPopup(SPopup& p, const float matrix[16], const float bounds[4], const float eye[4]);
    void FillDrawSet(SDrawSet& set, const SPopup& p) const;
};
