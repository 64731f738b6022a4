#pragma once
// Name plates over the battle's units and destination points in the 3D view: a kind
// icon and the name, and for the units that matter a health gauge, at the unit's
// projected point and depth. Everything is rebuilt each frame from a fixed pool of 32
// gauges and 1,280 text sprites; what does not fit is left out (a 33rd gauge, a whole
// plate past the pool).
#include "game/ui/prim/Prim.h"

#include <cstdint>

// What the plates read of the battle; the battle installs its answers.
class IHudPlateWorld {
public:
    virtual ~IHudPlateWorld() = default;
    struct SPlateUnit {
        std::uint32_t side = 0;
        bool stageBound = false;       // bound to a stage object
        bool hasActor = false;         // a valid actor, whose anchor is below
        float anchor[3] = {};
        float position[3] = {};
        std::uint32_t displayFlags = 0;
        bool partyMember = false, arms = false, armsFlag = false, allyMonster = false;
        std::int32_t allyMonsterParam = 0;
        bool kindNone = false, character = false;
        std::uint32_t keyKind = 0;
        std::int32_t typeId = -1;
        std::int32_t monsterId = -1;   // -1: not a monster
        std::int32_t hp = 0, maxHp = 0;
        char displayName[64] = {};
    };
    // Player 0's unit when active on side 0 or 1, else 536.
    virtual std::uint32_t GetPlayer0Unit() const = 0;
    virtual std::uint32_t GetSideUnitCount(std::uint32_t side) const = 0;
    virtual std::uint32_t GetSideUnit(std::uint32_t side, std::uint32_t index) const = 0;
    // False unless active, on side 0 or 1 and not blocked.
    virtual bool GetPlateUnit(std::uint32_t slot, SPlateUnit& out) const = 0;
    // Destination point 0..31 in state 1 or 2, with its position and name.
    virtual bool GetDestinationPoint(std::uint32_t index, float position[3], const char** name) const = 0;
};
void SetHudPlateWorld(IHudPlateWorld* world);
IHudPlateWorld* GetHudPlateWorld();

struct SPlateGauge {
    CPrimSprt border, background, fill;
};
// A gauge w x h centred on x with its top at y and a one-pixel border; colours above
// 87 take the gauge colour of value over maximum; a maximum of 0 draws it full.
void DrawPlateGauge(SPlateGauge& gauge, PrimVec2 at, float depth, std::int32_t maximum, std::int32_t value,
                    std::uint8_t alpha, float width, float height, std::uint32_t colour);

class CWorldPlateLayer {
public:
    static constexpr std::uint32_t kGauges = 32;
    static constexpr std::uint32_t kSprites = 1280;
    static constexpr std::uint32_t kNameGlyphs = 40;
    static constexpr std::uint32_t kDestinationPoints = 32;
    static constexpr std::uint32_t kNoIcon = 6;

    CWorldPlateLayer() { Reset(); }
    void Reset();
    void Draw();
    // point: x, y on the virtual screen and depth.
    void AddLabel(const float point[3], const char* text, std::uint8_t alpha, float ratio, std::int32_t value,
                  bool valueColourOff, std::uint32_t colour, const float* glyphSize, std::uint32_t kind);
    void AddGauge(const float point[3], std::int32_t maximum, std::int32_t value, std::uint8_t alpha,
                  std::uint32_t colour);

    SPlateGauge gauges[kGauges];
    CPrimSprt sprites[kSprites];
    std::uint32_t gaugeCount = 0;
    std::uint32_t spriteCount = 0;
};
