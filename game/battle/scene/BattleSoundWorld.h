#pragma once
// What the battle scene tells the sound managers while it is set up: the battle
// environment's flag word, the players and their actors' positions, and the stage's
// time of day, weather, sound points and cells' ambient codes (through the stage's
// accessors), so that the ambience follows the stage, the units a situation voice is
// spoken by, the views' angles and view 0's camera the listener hears from, and the
// paragraphs' flag the music rule reads. The event camera (the event scripts keep no
// camera position), the split screen (the battle has no two-player mode), the battle
// environment's state and counter words and the UI's scene-state checks have no owner
// yet and keep the "none" answers.
#include "game/sound/SoundWorld.h"

class CBattleSoundWorld : public ISoundWorld {
public:
    std::int32_t GetPlayerActor(std::uint32_t player) override;
    bool GetPlayerPosition(std::uint32_t player, Vector4* position, Vector4* reference) override;
    bool GetBattleFlags(std::uint64_t* flags) override;
    bool GetActorPosition(std::uint32_t actor, Vector4* position) override;
    // A situation voice speaks at its unit's actor while the unit is in play (active, on
    // a side); a speaker is the personal id of a unit's type.
    std::int32_t GetUnitActor(std::uint32_t unit) override;
    std::int32_t GetUnitSpeaker(std::uint32_t unit) override;
    // Player 0's side's units that may speak: active, on a side, alive, with a type.
    std::uint32_t GetSideSpeakers(std::uint32_t* units, std::int32_t* speakers, std::uint32_t capacity) override;
    bool IsBattleFrame() override { return true; }
    // The orbit angles the camera modules last wrote into view 0 or 1, once that view is
    // set up.
    bool GetViewAngles(std::uint32_t view, SoundViewAngles* angles) override;
    // The camera manager's eye and look-at of the view (zero for a view without a camera).
    bool GetCameraView(std::uint32_t view, Vector4* position, Vector4* target) override;
    bool IsCameraViewNormal(std::uint32_t view) override;
    // The paragraph manager's opening list is running.
    bool IsParagraphFlag1Set() override;
    std::uint32_t GetPlayerCount() override;
    bool GetFieldAreaCodes(std::int32_t column, std::int32_t row, std::uint8_t* main, std::uint8_t* neighbours) override;
    // The voice bank of the unit an actor's battle entry holds, through its unit type;
    // 0 for an actor without a unit.
    std::uint32_t GetActorVoiceBank(std::uint32_t actor) override;
    std::uint32_t GetStageTimeOfDay() override;
    bool IsStageWeatherHolding() override;
    std::uint32_t GetSoundPointCount() override;
    bool GetSoundPoint(std::uint32_t i, std::uint32_t* id, Vector4* position) override;
    // The k-th (0..3) nearest sound point to the player's actor.
    bool GetNearSoundPoint(std::uint32_t player, std::uint32_t k, std::uint32_t* id, Vector4* position,
                           float* distance) override;
};

// The battle scene's sound: made and reset with the scene's systems, given its area
// table by the scene's second load job; one step per battle step; stopped and taken
// down with the scene.
void BeginBattleSceneSound();
void LoadBattleSceneSoundData();
void StepBattleSceneSound();
void EndBattleSceneSound();
// The scene's character voice banks: the second load job's sound step chooses them from
// the battle's unit types, and the scene's own thread loads them once that job is done
// (the sound-effect manager is called from that thread alone); the scene's sound gives
// them back as it ends.
void ChooseSceneVoiceBanks();
void LoadSceneVoiceBanks();
// One battle scene's sound set-up, step and take-down, as start-up's check that the
// battle's sound data loads.
void CheckBattleSound();
