#pragma once
// What event scripts reach outside the battle world's units: actors, the stage's
// ground, cameras, the screen fade, sound and music, effects, the battle HUD's parts,
// the story progress, movies, talk texts and the game data they read. The program
// installs the services over the running game (`GetGameEventScriptServices`). A request
// the running game does not answer keeps the neutral answer written here (nothing
// shown, nothing playing, a camera path that ends at once), so a script never waits for
// ever; the game's services say which requests those are.
#include "engine/math/MathTypes.h"

#include <cstdint>

struct CUnitKey;

// One talk record as the scripts read it.
struct SEventTalkRecord {
    std::int32_t speaker = -1;
    std::int32_t nextId = -1;
    std::int32_t voiceId = -1;
    std::int32_t extraId = -1;
};

class IEventScriptServices {
public:
    virtual ~IEventScriptServices() = default;

    // --- time and chance ---
    virtual std::uint32_t GetFrameStep() const { return 1; }
    virtual std::uint32_t RandomInt(std::int32_t n) { return n > 0 ? 0u : 0u; }

    // --- actors (index below 316) ---
    virtual void RequestActorMotion(std::int32_t /*actor*/, std::int32_t /*motion*/) {}
    virtual void SetActorMotionFlag(std::int32_t /*actor*/, bool /*on*/) {}
    // A spawned unit's actor stands once its model is valid; without a model layer an
    // actor counts as ready.
    virtual bool IsActorModelValid(std::int32_t actor) const { return actor >= 0; }
    virtual void SetActorInputAngle(std::int32_t /*actor*/, float /*angle*/) {}
    virtual void SetActorLocation(std::int32_t /*actor*/, const Vector4& /*position*/, float /*yaw*/) {}
    virtual void SetActorActionOption(std::int32_t /*actor*/, std::int32_t /*option*/) {}
    virtual std::int32_t GetActorCurrentNodeId(std::int32_t /*actor*/) const { return -1; }
    // False when the actor has no joint to give: the caller keeps the unit's position.
    virtual bool GetActorJointPosition(std::int32_t /*actor*/, Vector4* /*out*/) const { return false; }
    virtual void MarkActorModelRefresh(std::int32_t /*actor*/) {}
    virtual bool FormActorGroup(std::int32_t /*leader*/, const std::int32_t* /*members*/, std::uint32_t /*count*/) {
        return false;
    }
    virtual bool TestPlayerActionAttr(std::uint32_t /*player*/, std::int32_t /*code*/) const { return false; }

    // --- the battle world's requests ---
    // A unit in the first free event slot 520..535; 536 when none is free.
    virtual std::uint32_t SpawnUnit(std::uint32_t spawnKind, const Vector4& position, float direction, const CUnitKey& key);
    virtual void RemoveArmyUnit(std::uint32_t slot);
    virtual void SpawnCrowdActor(std::uint32_t /*slot*/) {}
    virtual bool IsPlayerSideReadyForEvent() const { return true; }
    // The unit slot player 0 controls (536 none): the battle world's answer.
    virtual std::uint32_t GetControlledUnitSlot() const;
    virtual void SetBattleInputEnabled(bool /*enabled*/) {}
    virtual void SetSpawnPointState(std::uint32_t /*point*/, std::uint32_t /*state*/) {}
    virtual void AddCondition(std::uint32_t /*slot*/, std::int32_t /*conditionId*/) {}
    virtual void RemoveCondition(std::uint32_t /*slot*/, std::int32_t /*conditionId*/) {}
    virtual bool HasConditionManager() const { return false; }
    // Family keys of ids 0..99 and monster keys of ids 0..199; the none key otherwise.
    virtual CUnitKey FindFamilyKey(std::int32_t id) const;
    virtual CUnitKey FindMonsterKey(std::int32_t id) const;
    // The current game data's main-character byte (family unit 11 is the main
    // character when set); false without game data.
    virtual bool GetMainCharacterByte(std::uint8_t* out) const {
        *out = 0;
        return true;
    }

    // --- stage ---
    virtual float GetHeightfieldHeight(float /*x*/, float /*z*/) const { return 0.0f; }
    virtual bool HasGimmickPacks() const { return false; }
    virtual void SetGimmickVector(std::uint32_t /*pack*/, const Vector4& /*vector*/) {}
    virtual void ApplyGimmickPack(std::uint32_t /*pack*/) {}
    virtual bool GetGimmickPosition(std::uint32_t /*pack*/, Vector4* /*out*/) const { return false; }

    // --- camera, view 0 ---
    virtual bool HasCameraManager() const { return false; }
    virtual std::int32_t GetCameraType() const { return 0; }
    virtual std::int32_t GetRequestedCameraType() const { return -1; }
    virtual void RequestCameraType(std::int32_t /*type*/, std::uint8_t /*keepView*/) {}
    virtual void StartCameraPath(std::int32_t /*pathId*/, const Vector4& /*anchor1*/, const Vector4& /*anchor2*/,
                                 std::int32_t /*t1*/, std::int32_t /*t2*/, std::int32_t /*preset*/, std::uint8_t /*flag*/) {}
    virtual void StartCameraTurnPath(std::int32_t /*time*/, float /*yaw*/) {}
    virtual bool IsFlyThroughDone() const { return true; }
    virtual void StartTalkCamera(float /*a*/, float /*b*/, std::uint8_t /*flag*/, std::uint8_t /*keepView*/) {}
    virtual void CloseTalkCamera(std::uint8_t /*closing*/) {}
    virtual void Shake(std::int32_t /*type*/) {}
    virtual bool IsCameraShaking() const { return false; }

    // --- screen fade (channel A frames, channel B seconds) ---
    virtual bool HasScreenFade() const { return false; }
    virtual void StartSubFade(std::uint32_t /*direction*/, float /*seconds*/, std::int32_t /*preset*/) {}
    virtual void StartFadeFrames(std::uint32_t /*direction*/, float /*frames*/, std::int32_t /*preset*/) {}
    virtual bool IsFadeActiveA() const { return false; }
    virtual bool IsFadeActiveB() const { return false; }
    virtual float GetFadeRemainingA() const { return 0.0f; }
    virtual float GetFadeRemainingB() const { return 0.0f; }

    // --- sound and music ---
    virtual std::uint32_t PlaySE(std::uint32_t /*category*/, std::uint32_t /*index*/) { return 0; }
    virtual std::uint32_t PlaySEAt(std::uint32_t /*category*/, std::uint32_t /*index*/, const Vector4& /*position*/) {
        return 0;
    }
    virtual void StopSE(std::uint32_t /*handle*/) {}
    // The music manager's request with its words passed on unchanged.
    virtual void RequestBGM(std::uint32_t /*id*/, float /*volume*/, std::uint8_t /*a*/, std::uint8_t /*b*/,
                            std::uint8_t /*c*/) {}
    virtual void StopBGM(std::uint32_t /*fadeMs*/) {}
    virtual void PauseBGM() {}
    virtual void ResumeBGM() {}
    virtual bool IsBGMPaused() const { return false; }
    virtual std::uint32_t GetTargetBGMId() const { return 0xFFFFFFFFu; }
    virtual std::uint32_t GetRememberedBGMId() const { return 0xFFFFFFFFu; }
    virtual void PlayVoice(std::int32_t /*voiceId*/) {}
    // Record i (0..99) of the music table: its first byte (signed) and its third byte.
    virtual bool GetMusicRecord(std::uint32_t /*index*/, std::int8_t* /*first*/, std::uint8_t* /*third*/) const {
        return false;
    }
    // The music word of a battle scenario's record; -1 without one.
    virtual std::int32_t GetScenarioMusic(std::int32_t /*scenario*/) const { return -1; }
    // The current game data's music number; false without game data.
    virtual bool GetGameMusicNumber(std::uint32_t* /*out*/) const { return false; }

    // --- effects (handles: low 16 bits the effect id) ---
    virtual bool IsPooledEffect(std::int32_t /*effectId*/) const { return false; }
    virtual std::uint32_t PlayEffectAt(std::int32_t /*effectId*/, const Vector4& /*position*/) { return 0xFFFFFFFFu; }
    virtual void PlayPooledEffectAt(std::int32_t /*effectId*/, const Vector4& /*position*/) {}
    virtual std::uint32_t PlayEffectScaled(std::int32_t /*effectId*/, const Vector4& /*position*/, float /*scale*/) {
        return 0xFFFFFFFFu;
    }
    virtual void PlayPooledEffectScaled(std::int32_t /*effectId*/, const Vector4& /*position*/, float /*scale*/) {}
    virtual void StopEffect(std::uint32_t /*handle*/, std::uint8_t /*immediate*/) {}

    // --- the battle HUD ---
    virtual bool IsPopupShown() const { return false; }
    virtual void OpenPopupDialog() {}
    virtual void SetupPopupFromScenario() {}
    virtual void PostNotice(std::int32_t /*kind*/, std::int32_t /*id*/) {}
    virtual bool IsNoticeIdle() const { return true; }
    virtual bool HasMessagePanel() const { return false; }
    virtual void SetMessagePanelText(const char* /*text*/) {}
    virtual bool IsMessagePanelIdle() const { return true; }
    virtual void ResetMessagePanel() {}
    virtual void SetMarker(std::uint32_t /*slot*/, float /*x*/, float /*z*/, std::uint32_t /*unitSlot*/) {}
    virtual void AddFlashMarker(float /*x*/, float /*z*/, std::uint32_t /*unitSlot*/) {}
    virtual void ClearMarker(std::uint32_t /*slot*/) {}
    // Both false without a world-map display (showing also needs its resource).
    virtual bool ShowWorldMap() { return false; }
    virtual bool HideWorldMap() { return false; }
    virtual void SetRealTimeUpdaterRunning(bool /*on*/) {}

    // --- texts ---
    virtual bool GetTalkRecord(std::int32_t /*kind*/, std::int32_t /*id*/, SEventTalkRecord* /*out*/) const { return false; }
    virtual const char* GetExtraText(std::int32_t /*kind*/, std::int32_t /*id*/) const { return ""; }
    virtual const char* GetGameText(std::int32_t /*row*/) const { return ""; }
    // The face byte of an actor record 0..99; 255 without one.
    virtual std::uint8_t GetSpeakerFace(std::int32_t /*speaker*/) const { return 255; }
    virtual const char* GetFamilyName(std::int32_t /*id*/) const { return ""; }
    virtual const char* GetMonsterName(std::int32_t /*id*/) const { return ""; }
    virtual bool IsLatinScriptLanguage() const { return true; }

    // --- story progress and movies ---
    virtual void MarkEventScriptSeen(std::uint32_t /*scriptNo*/) {}
    virtual void ReportEventAnswer(std::uint32_t /*scriptNo*/, bool /*yes*/) {}
    // Up to `capacity` script numbers in use; their count.
    virtual std::uint32_t ListEventScriptsInUse(std::uint32_t* /*out*/, std::uint32_t /*capacity*/) const { return 0; }
    virtual bool IsBackReadActive() const { return false; }
    virtual void PlayMovie(std::int32_t /*movie*/) {}
    virtual void ApplyMovieAftermath(std::int32_t /*movie*/) {}
    virtual void MarkMovieSeen(std::uint32_t /*movie*/) {}
    virtual void MarkNoticeShown(std::uint32_t /*notice*/) {}
    // The paragraph manager's value table (512 entries); false without one.
    virtual bool SetParagraphValue(std::uint32_t /*entry*/, std::int32_t /*value*/) { return false; }
};

// The neutral answers.
IEventScriptServices& GetNeutralEventScriptServices();
