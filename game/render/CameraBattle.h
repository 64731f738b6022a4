#pragma once
// What the field camera asks of the battle to aim at enemies and to tell the actor draw
// which actors to cull, hide or fade: the player's lock state and its changes, the
// armies by slot with the facts the camera tests, the sides' army lists, the player's
// buttons and the two lock sounds. The battle's own answers are installed by default;
// a test installs its own battle.
#include "engine/math/MathTypes.h"

#include <cstdint>

// One army as the camera sees it.
struct SCameraArmy {
    Vector4 position{0, 0, 0, 1};     // the mover's position
    Vector4 drawPosition{0, 0, 0, 1}; // where its actor is drawn
    std::uint64_t flags = 0;          // army flags: bit 0 active, 0x6A blocking, bit 1 always drawn
    std::int32_t side = 2;            // below 2: on a side
    std::int32_t actorState = 0;      // 1: its actor is spawned
    std::uint32_t linkedSlot = 536;
    std::int32_t actor = -1;          // its actor index, -1 none
    std::int32_t lockRange = 0;       // the body model's lock range; valid with hasBody
    std::int32_t personalId = -1;     // valid with hasPersonal
    std::int32_t extraDistance = 0;   // the personal record's extra camera distance
    bool hasBody = false;
    bool hasPersonal = false;
    bool playerControlled = false;
    bool character = false;
    bool kind4 = false;
};

class ICameraBattle {
public:
    static constexpr std::uint32_t kNoSlot = 536;
    static constexpr std::uint32_t kSearchedPerSide = 6;
    virtual ~ICameraBattle() = default;

    virtual bool HasPlayer(std::uint32_t player) const = 0;
    // The player record's lock-on target, kNoSlot for none.
    virtual std::uint32_t GetLockTarget(std::uint32_t player) const = 0;
    virtual bool AcquireLockOn(std::uint32_t player) = 0;
    // Refused while the battle is stopped.
    virtual bool ReleaseLockOn(std::uint32_t player) = 0;
    virtual void SetLockTarget(std::uint32_t player, std::uint32_t slot) = 0;
    virtual void ClearLockTarget(std::uint32_t player) = 0;
    virtual std::uint32_t GetPlayerArmySlot(std::uint32_t player) const = 0;
    virtual std::int32_t GetPlayerSide(std::uint32_t player) const = 0;
    virtual bool GetArmy(std::uint32_t slot, SCameraArmy* out) const = 0;
    // The army slot of an actor index; kNoSlot without one.
    virtual std::uint32_t GetArmySlotOfActor(std::uint32_t actor) const = 0;
    // Side 0 or 1: its id (-1 without one) and the first `max` armies it lists.
    virtual std::int32_t GetSideId(std::uint32_t side) const = 0;
    virtual std::uint32_t GetSideArmies(std::uint32_t side, std::uint32_t* slots, std::uint32_t max) const = 0;
    // The action word of the player's actor (0x8000 camera reset, 0x10000 lock-on).
    virtual std::uint64_t GetPlayerButtons(std::uint32_t player) const = 0;
    virtual void PlaySE(std::int32_t id) = 0;
};

// A bit of the battle environment's flag word (false, or nothing, without one).
bool IsCameraBattleFlagSet(std::uint32_t bit);
void SetCameraBattleFlag(std::uint32_t bit, bool on);

// The installed battle (the battle's own when nothing else is installed); null restores
// the battle's own.
ICameraBattle& GetCameraBattle();
void SetCameraBattle(ICameraBattle* battle);

// What the cameras ask of the screens above them, which install these while they run:
// the camp's menu is open (the player's own character is hidden at once); the army the
// camp's selection shows (the one the leader talks to) and the one its menu shows with
// the menu's sub-screen (1..5, 0 none), which the field camera hands to the talk camera;
// the conversation's speaker and listener. Armies are slots, 536 none.
struct SCameraCampQueries {
    bool (*isMenuOpen)() = nullptr;
    std::uint32_t (*selectedUnit)() = nullptr;
    std::uint32_t (*menuUnit)() = nullptr;
    std::int32_t (*menuSubScreen)() = nullptr;
    std::uint32_t (*conversationSpeaker)() = nullptr;
    std::uint32_t (*conversationListener)() = nullptr;
};
// The queries' answers, 536 (or 0) where nothing is installed.
std::uint32_t GetCampSelectedUnit();
std::uint32_t GetCampMenuUnit();
bool IsCampMenuOpen();
void SetCameraCampQueries(const SCameraCampQueries& queries);
const SCameraCampQueries& GetCameraCampQueries();

// What the exhibition camera asks of the showcase, which installs these while it exists:
// the camera distance of a view, the look-at's side offset and height at a zoom ratio
// (0..1), and the actor the view exhibits (316 none).
struct SCameraExhibitionQueries {
    float (*distance)(std::uint32_t view) = nullptr;
    float (*sideOffset)(std::uint32_t view, float t) = nullptr;
    float (*height)(std::uint32_t view, float t) = nullptr;
    std::int32_t (*actor)(std::uint32_t view) = nullptr;
};
void SetCameraExhibitionQueries(const SCameraExhibitionQueries& queries);
const SCameraExhibitionQueries& GetCameraExhibitionQueries();
