#pragma once
// The two card strips at the lower left, of which a display option shows one: the
// monster cards (each a monster, some on the field with their health) and the command
// list. While shown the player moves the cursor with left and right (held stops at the
// ends, a fresh press wraps) and uses the card with up; the monster strip marks with
// down. Input is taken only within two updates of a draw, so a hidden strip never takes
// any, and a used card blocks further use for 300 frames.
#include "game/ui/hud/CommandBarSlots.h"
#include "game/ui/hud/WorldPlateLayer.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

class CMonsterCardList {
public:
    static constexpr std::uint32_t kCards = 24;
    static constexpr std::uint32_t kCells = 48;
    static constexpr std::uint32_t kSparks = 32;
    static constexpr std::int32_t kDefeatFrames = 120;
    static constexpr std::int32_t kUseCoolDown = 300;

    struct SDefeat {
        std::int32_t timer = 0;
        std::uint32_t unit = 536;
    };
    struct SSpark {
        float position[2] = {0.0f, 0.0f};
        std::int32_t timer = -1;
    };

    void Init();
    void AddDefeatedUnit(std::uint32_t unit);
    void SetAllowed(bool flag) { allowed = flag ? 1 : 0; }
    // Shown, and neither the battle nor the player's record blocks its input.
    bool IsMonsterCardListUsable() const;
    void Update();
    // One update with pad 0's repeating and newly pressed buttons.
    void Step(std::uint32_t repeat, std::uint32_t pressed);
    void Draw();

    float position[2] = {92.0f, 900.0f};
    SlotRowFrame frame{};
    SlotBackground cells[kCells]{};
    MonsterSlotIcon cards[kCards]{};
    CPrimStretch9 cursor{};
    SPlateGauge gauges[kCards]{};
    CPrimSprt defeatMarks[kCards]{};
    CPrimSprt sparkSprites[kSparks]{};
    SDefeat defeats[kCards];
    std::uint32_t defeatIndex = 0;
    SSpark sparks[kSparks];
    std::uint32_t sparkCount = 0;
    std::int32_t selected = 0;
    std::uint32_t frameCounter = 0;
    std::uint8_t allowed = 0;
    std::uint8_t shown = 0;
    std::int32_t keepAlive = 0;
    std::int32_t coolDown = 0;

private:
    void HandleMonsterCardInput(std::uint32_t repeat, std::uint32_t pressed);
    void DrawSparks();
};

class CCommandCardList {
public:
    static constexpr std::uint32_t kSlots = 9;
    static constexpr std::uint32_t kCells = 18;
    static constexpr std::int32_t kUseCoolDown = 300;

    void Init();
    void SetAllowed(bool flag) { allowed = flag ? 1 : 0; }
    bool IsCommandCardListUsable() const;
    void Update();
    void Step(std::uint32_t repeat, std::uint32_t pressed);
    void Draw();
    // The leading entries with ids up to 9.
    static std::uint32_t CountUsable();

    float position[2] = {92.0f, 900.0f};
    CPrimQuad slots[kSlots]{};
    SlotRowFrame frame{};
    SlotBackground cells[kCells]{};
    CPrimStretch9 highlight{};
    std::int32_t shownCursor = -1;
    std::uint32_t frameCounter = 0;
    std::uint8_t allowed = 0;
    std::uint8_t shown = 0;
    std::int32_t coolDown = 0;
    std::int32_t keepAlive = 0;

private:
    void HandleCommandCardInput(std::uint32_t repeat, std::uint32_t pressed);
};
