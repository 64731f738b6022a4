#pragma once
// The field's markers, 32 of each family: stone markers a unit activates by standing at
// one for three seconds (an activated stone stays so for the stage), and warp gates
// that move a unit reaching the entrance to the exit. Both follow the state of the
// area they stand in. Until the stage's tables place them every record stays empty.
// The stones are also the field's destination points the HUD's destination choice
// offers: an activated stone can be chosen, and a chosen one is marked used.
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace Effect {
struct EffectHandle;
}

struct CStoneMarker {
    static constexpr std::uint32_t kCount = 32;
    // Sixtieths of a second a unit stands at a stone to activate it.
    static constexpr std::uint32_t kContactTime = 180;
    enum State : std::uint32_t { kOff = 0, kAvailable = 1, kActivated = 2 };

    // Stops the effects and empties the record.
    void Reset();
    // Index 0..31 at a ground point facing its yaw; false for another index.
    bool Place(std::int32_t markerIndex, const Vector4& at, float yaw, std::uint32_t areaIndex) {
        if (markerIndex < 0 || markerIndex >= static_cast<std::int32_t>(kCount)) return false;
        index = markerIndex;
        position = at;
        position.w = 1.0f;
        angle = yaw;
        area = areaIndex;
        state = kAvailable;
        used = 0;
        // The stage's tables give a stone no name of its own: each takes the row of its
        // index in the 32-entry name table.
        textNumber = markerIndex;
        return true;
    }
    bool IsPlaced() const { return index >= 0 && index < static_cast<std::int32_t>(kCount); }

    // Nothing when unchanged; an activation counts once and shows its effect.
    void SetState(std::uint32_t next);
    // Slot 0 shows the available look, slot 1 the activated one (none while battle
    // flag 0 holds).
    void RefreshEffects();
    // The stone's field object stands (none while battle flag 0 holds).
    void EnsureObject();
    // A stone of the area: taken makes it available, or activated at once when the
    // stage's save bit (or player 0's flag) already records it, except in scenario 69.
    void OnAreaChanged(std::uint32_t areaIndex, bool taken);
    // Runs for stone i only on frames whose counter is i modulo 32: the stone keeps
    // to the ground under it.
    void Update(std::uint32_t frameCounter);
    // A unit stands at the stone for a frame step; true once it is activated.
    bool TouchByUnit(std::uint32_t frameStep);

    std::int32_t index = -1;
    Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
    float angle = 0.0f;
    std::uint32_t area = 160;
    std::uint32_t state = kOff;
    std::uint32_t contactTime = 0;
    std::uint32_t objectPlaced = 0;
    std::uint8_t used = 0;
    std::int32_t textNumber = -1; // into the 32-entry destination name table
    Effect::EffectHandle* effects[2] = {nullptr, nullptr};
};

// The name of destination point i: game text row 2430 + its text number; the empty
// text for an index above 31, a point not placed or a text number outside 0..31.
const char* GetDestinationName(std::uint32_t point);

// The stones' shared counts: the last placed index and how many are activated.
struct SStoneMarkerCounts {
    std::int32_t lastIndex = -1;
    std::uint32_t placed = 0;
    std::uint32_t activated = 0;
};

struct CWarpGate {
    static constexpr std::uint32_t kCount = 32;
    // A unit this near the entrance in x and z warps; it may warp again only once it
    // is farther than the leave distance from the exit.
    static constexpr float kEnterDistance = 200.0f;
    static constexpr float kLeaveDistance = 250.0f;

    void Reset();
    // Placed disabled; an area taken enables it.
    bool Place(std::int32_t gateIndex, const Vector4& entranceAt, const Vector4& exitAt, float yaw, std::uint32_t areaIndex,
               std::uint32_t gateKind);
    bool IsPlaced() const { return index >= 0 && index < static_cast<std::int32_t>(kCount); }
    void OnAreaChanged(std::uint32_t areaIndex, bool taken);
    bool CheckUnit(std::uint32_t slot);
    bool Use(std::uint32_t slot);

    std::int32_t index = -1;
    Vector4 entrance = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 exit = {0.0f, 0.0f, 0.0f, 1.0f};
    float angle = 0.0f;
    std::uint32_t area = 160;
    std::uint32_t kind = 0;
    std::uint8_t enabled = 0;
    Effect::EffectHandle* effect = nullptr;
};

// Each unit's step: the enabled gates up to the last placed one, until one takes it.
void CheckWarpGatesForUnit(std::uint32_t slot);
