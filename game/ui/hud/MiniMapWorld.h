#pragma once
// What the mini-map reads of the battle each time it is drawn: units, crowds, field
// objects, the party, the lock-on target, the camera's fly-through view and the stage's
// points. The battle installs its answers; without them the map shows its picture and
// the markers only.
#include "game/ui/UiNone.h"

#include <cstdint>

class IHudMiniMapWorld {
public:
    static constexpr std::uint32_t kNoUnit = Ui::kNoUnitSlot;

    struct SUnit {
        bool active = false;
        std::uint32_t side = 2;
        bool blocked = false;       // any of main flag bits 0xC062
        std::uint32_t mainFlags = 0;
        std::int32_t hp = 0, maxHp = 0;
        bool stageBound = false;    // its stage-binding index is not negative
        bool partyMember = false;
        std::uint32_t displayFlags = 0;
        std::int32_t roleClass = 0; // outside 0..2 read as 0
        std::uint32_t kind = 0;     // 0 character, 1 and 2 monsters
        std::int32_t typeId = -1;
        bool armsKind = false;      // its damage calculation reports kind 4
        bool allyMonster = false;   // kind 1 of its damage calculation
        bool armsBadge = false;     // its arms flag, or its arms counter full
        bool inActiveArea = false;  // standing in an area of kind below 6 and state 1
        bool engaged = false;       // AI on, and its group leader's target a live unit of another side
        bool targetLive = false;    // its own AI target an active, unblocked unit of another side
        std::int32_t characterId = -1;
        float position[3] = {};
        float facing = 0.0f;
    };
    struct SFieldObject {
        bool inUse = false, shown = false;
        std::uint32_t state = 0;
        std::uint32_t level = 0;
        float position[3] = {};
        float facing = 0.0f;
    };

    virtual ~IHudMiniMapWorld() = default;
    virtual std::uint32_t GetPlayer0Unit() const = 0;
    virtual std::uint32_t GetPlayer0Side() const = 0;
    virtual bool IsPlayerSide(std::uint32_t side) const = 0;
    virtual bool GetUnit(std::uint32_t slot, SUnit& out) const = 0;
    // Party slots 0..3; kNoUnit for an empty one.
    virtual std::uint32_t GetPartyUnit(std::uint32_t partySlot) const = 0;
    // The player side's member list, its first entries (kNoUnit past its end).
    virtual std::uint32_t GetSideMember(std::uint32_t index) const = 0;
    // Crowd units: active with flag bits 2-3 clear; false for any other.
    virtual std::uint32_t GetCrowdCount() const { return 0; }
    virtual bool GetCrowdPosition(std::uint32_t, float[3]) const { return false; }
    virtual bool GetFieldObject(std::uint32_t, SFieldObject&) const { return false; }
    virtual std::uint32_t GetMapRevealMask() const { return 0; }
    virtual std::uint32_t GetMapMode() const { return 0; }
    // Player 0's lock-on target (kNoUnit none).
    virtual std::uint32_t GetLockOnTarget() const { return kNoUnit; }
    // Words 37 of parameter block 61.
    virtual float GetEngagementRadius() const { return 0.0f; }
    // View 0's camera: whether its current module is the fly-through, and its eye and
    // target.
    virtual bool IsFlyThroughView() const { return false; }
    virtual bool GetViewEyeTarget(float[3], float[3]) const { return false; }
    // The battle world's stage-point test and the stage's points.
    virtual bool AreStagePointsShown() const { return false; }
    virtual std::uint32_t GetStagePointCount() const { return 0; }
    virtual bool GetStagePoint(std::uint32_t, float[3]) const { return false; }
};
void SetHudMiniMapWorld(IHudMiniMapWorld* world);
IHudMiniMapWorld* GetHudMiniMapWorld();
