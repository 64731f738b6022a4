#pragma once
// The HUD's choice of a destination on screen: the field's destination points shown as
// icons, a cursor moved freely over the screen and drawn towards the nearest point, and
// the chosen point handed to the battle, which moves the party there. The destination
// action drives it through begin, selecting, chosen and finish; battle flags 22-24
// carry the phase for the camera, the mini-map and the HUD's screen pass.
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

// What the choice reads and asks of the battle; the battle installs its answers.
class IHudDestinationWorld {
public:
    static constexpr std::uint32_t kPoints = 32;
    struct SPoint {
        std::int32_t id = -1; // below 32: valid
        std::int32_t state = 0; // 2: can be chosen
        float position[3] = {};
        bool used = false;
    };
    virtual ~IHudDestinationWorld() = default;
    // Player 0's current unit's position; false when that unit is not present.
    virtual bool GetPlayerPosition(float out[3]) const = 0;
    virtual bool GetPoint(std::uint32_t index, SPoint& out) const = 0;
    // The point's name (game text row 2430 + its text number); null for none.
    virtual const char* GetPointName(std::uint32_t) const { return nullptr; }
    virtual void MarkPointUsed(std::uint32_t index) = 0;
    // The move list's present units that no player controls take hold bits 13 and 14.
    virtual void HoldMovingUnits() = 0;
    virtual void MovePartyToPoint(std::int32_t point, const float position[4]) = 0;
    virtual std::uint32_t GetStagePointCount() const = 0;
    virtual float GetGroundHeight(float x, float z) const = 0;
    // Bits of the battle paragraphs' state word: 32 as selecting starts, 64 at finish.
    virtual void SetParagraphStateBits(std::uint32_t bits) = 0;
};
void SetHudDestinationWorld(IHudDestinationWorld* world);
IHudDestinationWorld* GetHudDestinationWorld();

class COperationGuide;

class CDestinationSelect {
public:
    static constexpr std::uint32_t kPoints = IHudDestinationWorld::kPoints;
    static constexpr float kSpeed = 20.0f;
    static constexpr float kMargin = 48.0f;
    static constexpr float kSnapDistance = 100.0f;
    static constexpr std::int32_t kHoldFrames = 30;
    static constexpr std::uint32_t kNameGlyphs = 108;

    // One update's input of pad 0.
    struct SInput {
        bool decide = false, cancel = false;
        std::uint32_t held = 0;               // game button word
        std::uint32_t stickX = 127, stickY = 127; // raw left stick
    };

    CDestinationSelect() { Reset(); }
    void Reset();
    void Begin();
    void StartSelecting(COperationGuide& guide);
    bool GetResult(float out[4]) const;
    void Finish();
    // Reads pad 0 and steps.
    void Update(COperationGuide& guide);
    void Step(const SInput& input, COperationGuide& guide);
    void Draw();

    float startPosition[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float resultPosition[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::int32_t selected = -1;
    std::int32_t nearest = -1;
    float cursor[2] = {960.0f, 540.0f};
    std::int32_t holdTimer = 0;
    std::uint32_t elapsed = 0;
    std::uint8_t active = 0;
    std::uint32_t shownPoints = 0;
    CPrimSprt cursorSprite;
    CPrimSprt icons[kPoints];
    CPrimSprt names[kPoints][kNameGlyphs];
    CPrimStretch3 plates[kPoints];
    std::uint32_t nameGlyphs[kPoints] = {};

private:
    void Confirm(COperationGuide& guide);
    void MoveCursor(const SInput& input);
    void PickNearest();
    bool ProjectPoint(std::uint32_t index, float out[2]) const;
};
