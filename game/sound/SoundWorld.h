#pragma once
// What the sound managers ask of the game world: players, their actors, views,
// cameras and the event camera. Until their owners install answers of their own
// there is no battle and no view: every question answers "none".
#include "engine/math/MathTypes.h"

#include <cstdint>

struct SoundViewAngles {
    float yaw, pitch, roll;
};

class ISoundWorld {
public:
    virtual ~ISoundWorld() = default;
    // The player's actor index, or -1 (no such player, or not in play).
    virtual std::int32_t GetPlayerActor(std::uint32_t) { return -1; }
    // A player's actor position and the reference point its velocity is measured from.
    virtual bool GetPlayerPosition(std::uint32_t, Vector4*, Vector4*) { return false; }
    virtual bool IsTwoPlayer() { return false; }
    virtual bool GetViewAngles(std::uint32_t, SoundViewAngles*) { return false; }
    // A camera view's position and target.
    virtual bool GetCameraView(std::uint32_t, Vector4*, Vector4*) { return false; }
    // The camera of the view follows its player as usual.
    virtual bool IsCameraViewNormal(std::uint32_t) { return true; }
    // The event camera's position while one is active.
    virtual bool GetEventCamera(Vector4*) { return false; }
    // The battle environment's flag word; false outside a battle.
    virtual bool GetBattleFlags(std::uint64_t*) { return false; }
    // The actor of a unit slot whose army is in play; -1 otherwise.
    virtual std::int32_t GetUnitActor(std::uint32_t) { return -1; }
    // The personal id (speaker) of a unit slot; -1 without one.
    virtual std::int32_t GetUnitSpeaker(std::uint32_t) { return -1; }
    // The current side's units that may speak (in play, not kept silent, with a
    // personal record), in list order: their slots and speakers; answers the count.
    virtual std::uint32_t GetSideSpeakers(std::uint32_t*, std::int32_t*, std::uint32_t) { return 0; }

    // The battle's own sound rules ask these while a battle scene exists.
    // An actor's battle position; false when the actor no longer exists.
    virtual bool GetActorPosition(std::uint32_t, Vector4*) { return false; }
    // The voice bank of an actor's character; 300 and above = none.
    virtual std::uint32_t GetActorVoiceBank(std::uint32_t) { return 0xFFFFFFFFu; }
    // The current frame is a battle frame (frame flag 2).
    virtual bool IsBattleFrame() { return false; }
    virtual std::uint32_t GetPlayerCount() { return 1; }
    // The battle environment's state word and counter word.
    virtual bool GetBattleState(std::uint32_t* state, std::uint32_t* counter) {
        *state = 0;
        *counter = 0;
        return false;
    }
    // The scene-state checks that hold the battle music back.
    virtual bool SceneStateCheckA() { return false; }
    virtual bool SceneStateCheckB() { return false; }
    // The paragraph manager's flag bit 1.
    virtual bool IsParagraphFlag1Set() { return false; }
    // The field area cell's main code and its four neighbour codes (255: none).
    virtual bool GetFieldAreaCodes(std::int32_t, std::int32_t, std::uint8_t* main, std::uint8_t* neighbours) {
        *main = 255;
        for (int i = 0; i < 4; ++i) neighbours[i] = 255;
        return false;
    }
    // The stage environment: time of day (0..3, other values: any) and whether the
    // weather condition holds.
    virtual std::uint32_t GetStageTimeOfDay() { return 0xFFFFFFFFu; }
    virtual bool IsStageWeatherHolding() { return false; }
    // The stage's sound points, and the k-th point near a player's actor.
    virtual std::uint32_t GetSoundPointCount() { return 0; }
    virtual bool GetSoundPoint(std::uint32_t, std::uint32_t*, Vector4*) { return false; }
    virtual bool GetNearSoundPoint(std::uint32_t, std::uint32_t, std::uint32_t*, Vector4*, float*) { return false; }
};

// Null puts the answer-nothing world back.
void SetSoundWorld(ISoundWorld* world);
ISoundWorld& GetSoundWorld();
