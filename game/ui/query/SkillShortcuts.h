#pragma once
// The per-frame step that turns the four skill shortcut buttons into skill requests for
// the player's actor: charged rows charge while held and fire on release, the others
// fire on the press; only the first firing row counts.
#include <cstdint>

// What the step asks of the battle above it and tells it; the battle installs it.
struct SSkillShortcutServices {
    // A scene is shown, the unit's flag 48 is set or the player is in a special state.
    bool (*isBlocked)(std::uint32_t actor);
    // The player manager holds a pending state of kind 3.
    bool (*isLocked)();
    bool (*acceptsSkillRequest)(std::uint32_t actor);
    void (*requestCharge)(std::uint32_t actor, std::int32_t skill);
    void (*requestUse)(std::uint32_t actor, std::int32_t skill, std::int32_t row);
    void (*cancelCharge)(std::uint32_t actor);
    // The battle message log: a game text row, -1 clears; the row shown now.
    void (*showMessage)(std::int32_t row);
    std::int32_t (*shownMessage)();
    void (*playSound)(std::uint32_t id);
    // The current dungeon's kind byte, -1 without a dungeon; the gate-point counts.
    std::int32_t (*dungeonKind)();
    std::int32_t (*gatePoints)(bool active);
    // The two-unit prompt's confirm step (its message when unit b counts).
    void (*confirmTwoUnitPrompt)();
};

// Null uninstalls; the step then does nothing.
void SetSkillShortcutServices(const SSkillShortcutServices* services);
std::uint64_t HandleSkillShortcuts(std::uint64_t buttons, std::uint32_t actor);
// The step's front: no shortcuts while the battle's flag 16 holds or outside combat (no
// buttons at all while the camp's walk-in runs); the two-unit prompt's confirm first.
std::uint64_t FilterSkillShortcutInput(std::uint64_t buttons, std::uint32_t actor);
// The current scenario's dungeon (0..49) is of kind 1.
bool IsCurrentDungeonKindOne();
// The camp's walk-in: mode 5, step 5, the player's unit more than 50 units from the
// point (9600, 15000) in the horizontal plane.
bool IsCampWalkInRunning();
void NotifyPaletteSkillUsed(std::uint32_t unitSlot, std::int32_t skillId);
