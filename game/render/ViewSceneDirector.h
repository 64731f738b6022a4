#pragma once
// The view scene director: actors and gimmicks post small events during their update and
// once per battle step the director drains them onto the poster's view (camera scenes,
// the finish, scene lights, motion sounds, spot blur, shakes, the rumble); the record
// step hands each view's results on. It also keeps, per view, the camera motions the
// units' motion sets name (at most 16 distinct ids a view), the actor data of
// scene-director ids (each item `id` of archive file 3438 in one of 16 slots while a
// unit uses it) and the battle's data tables. Loads come from "BackRead" while the views
// read on the main thread: one lock, never held across a file read. The ring's lock is
// its own, as the actor jobs post from several workers at once.
#include "engine/math/MathTypes.h"
#include "engine/shader/EngineFogRecord.h"
#include "game/action/model/MotionRscPack.h"
#include "game/action/model/MotionSoundList.h"
#include "game/action/model/SceneLightList.h"
#include "game/data/CurveSet.h"
#include "game/main/Singleton.h"
#include "game/render/CameraShake.h"
#include "game/render/ViewSceneTables.h"
#include "platform/Sync.h"

#include <atomic>
#include <cstdint>

class CLightManager;
class CVeskModuleStatusBase;
struct CVeskMotionEntry;

// One posted event: the posting actor's status (null for a gimmick), kind-dependent data
// (an event list of the motion node, an action module) and the kind 1..12.
struct SDirectorEvent {
    const CVeskModuleStatusBase* source = nullptr;
    const void* data = nullptr;
    std::uint32_t kind = 0xFFFFFFFFu;
};

class CViewSceneDirector final : public ISingleton<CViewSceneDirector> {
public:
    static constexpr std::uint32_t kViewCount = 2;
    static constexpr std::uint32_t kCameraMotionsPerView = 16;
    static constexpr std::uint32_t kActorDataSlots = 16;
    static constexpr std::int32_t kActorDataFile = 3438;
    static constexpr std::int32_t kSharedCameraMotionFile = 4367;
    static constexpr std::int32_t kCameraMotionFile = 4368;
    static constexpr std::uint32_t kSharedCameraMotions = 4;

    static constexpr std::uint32_t kRingCapacity = 4108;
    // Unit ids (the battle's actor entries) and army slots the director looks up.
    static constexpr std::uint32_t kUnitIds = 316;
    static constexpr std::uint32_t kUnitSlots = 536;
    static constexpr std::uint32_t kEventKinds = 13; // counted by kind 0..12; others as 0

    enum EEventKind : std::uint32_t {
        kCameraMotion = 1,
        kSceneLight = 2,
        kSceneLightEnd = 3,
        kMotionSounds = 4,
        kFinish = 5,
        kEffectBlur = 6,
        kTargetBlur = 7,
        kTag = 10,
        kEffectShake = 9,
        kRumbleStart = 11,
        kRumbleStop = 12,
    };

    CViewSceneDirector();
    ~CViewSceneDirector() override;
    CViewSceneDirector(const CViewSceneDirector&) = delete;
    CViewSceneDirector& operator=(const CViewSceneDirector&) = delete;

    // An id the view already keeps counts once; false when the view is full or out
    // of range.
    bool AddCameraMotion(std::uint32_t id, std::uint32_t view);
    std::uint32_t GetCameraMotionCount(std::uint32_t view) const;
    // 0xFFFFFFFF past the count.
    std::uint32_t GetCameraMotion(std::uint32_t view, std::uint32_t i) const;
    void ClearCameraMotions(std::uint32_t view);

    // One more user of the director id's actor data; false when the file has no such
    // item, it cannot be read or every slot is taken.
    bool LoadActorData(std::int32_t directorId);
    // One user less; the slot is freed with the last.
    void UnloadActorData(std::int32_t directorId);
    // The bytes of a loaded id; null otherwise.
    const std::uint8_t* FindActorData(std::int32_t directorId, std::uint32_t* size) const;
    std::uint32_t GetActorDataUsers(std::int32_t directorId) const;

    // Battle loading: the ring, the per-view state and the voice alternatives; the four
    // table loads follow. Terminate refuses posts first, then frees the ring.
    void Initialize();
    void Terminate();
    bool IsInitialized() const { return m_initialised.load(std::memory_order_acquire); }
    bool LoadHitSets() { return m_tables.LoadHitSets(); }
    bool LoadEffectVariants() { return m_tables.LoadEffectVariants(); }
    bool LoadCameraTables() { return m_tables.LoadCameraTables(); }
    bool LoadUnitTables() { return m_tables.LoadUnitTables(); }
    void UnloadHitSets() { m_tables.UnloadHitSets(); }
    void UnloadEffectVariants() { m_tables.UnloadEffectVariants(); }
    void UnloadCameraTables() { m_tables.UnloadCameraTables(); }
    void UnloadUnitTables() { m_tables.UnloadUnitTables(); }

    // From any actor job: false when the ring is full or the director not initialised.
    bool PostEvent(const CVeskModuleStatusBase* source, const void* data, std::uint32_t kind);
    // The battle step's drain, after the actor jobs; no lock.
    void ProcessEvents();
    // The record step of one view: its spot blur, then its rumble hand-over.
    void RecordView(std::uint32_t view);
    // Empties the ring and returns both views to idle (the finish is kept).
    void Reset();
    // Clears every actor slot of both views that holds the unit.
    void ForgetActor(std::uint32_t unitId);

    std::uint32_t GetPendingEvents() const { return m_count; }
    const CVeskModuleStatusBase* GetCameraSceneActor(std::uint32_t view) const;
    const CVeskModuleStatusBase* GetSceneLightActor(std::uint32_t view) const;
    const CVeskModuleStatusBase* GetFinishActor(std::uint32_t view) const;
    bool HasSceneActor(std::uint32_t view) const { return GetCameraSceneActor(view) != nullptr; }
    bool HasFinishActor(std::uint32_t view) const { return GetFinishActor(view) != nullptr; }
    bool IsRumbling(std::uint32_t view) const { return view < kViewCount && m_views[view].rumble; }
    // The finish: 0 idle; 1 dim start, 2 dimmed, 3 brightening, 4 frozen; 5 and 6 while
    // the view's motion camera plays; 7 while its vanish camera does; 8 the wait for the
    // actor's end.
    std::uint32_t GetFinishState(std::uint32_t view) const { return view < kViewCount ? m_views[view].finishState : 0; }
    float GetFinishTimer(std::uint32_t view) const { return view < kViewCount ? m_views[view].finishTimer : 0.0f; }
    bool IsSceneActive(std::uint32_t view) const { return GetFinishState(view) != 0; }
    bool IsFinishFrozen(std::uint32_t view) const { return GetFinishState(view) == 4; }
    // The finish's camera phase (states 7 and 8 with a finish actor), toward which the
    // field camera turns; never while battle flag 14 is set.
    bool IsFinishCameraPhase(std::uint32_t view) const;
    // The army slot of the finish actor's unit while a finish runs; kUnitSlots without one.
    std::uint32_t GetFinishUnit(std::uint32_t view) const;
    static constexpr float GetFinishFadeSeconds() { return 8.0f / 3.0f; }

    // The camera tables (the shake presets by shake type are the 14-byte records) and
    // the other lookups.
    const CViewSceneTables& GetTables() const { return m_tables; }
    CViewSceneTables& GetTables() { return m_tables; }
    const SCameraRecord24* GetCameraRecord24(std::int32_t index) const { return m_tables.GetCameraRecord24(index); }
    const SShakePreset* GetCameraRecord14(std::int32_t index) const { return m_tables.GetCameraRecord14(index); }
    // Variant v of an effect id: the caller's variant outside the band the environment
    // chooses (1940..2419), the environment's inside it; without the unconditional flag
    // a band candidate is taken only when the effect system holds it loaded.
    void SelectEffectVariant(std::uint32_t variant, std::uint32_t* effectId, bool unconditional) const;

    // The view's scenes: the shared camera motions (file 4367, once), the camera motions
    // the view's units asked for since the last load (items of file 4368 by number) and
    // the scene lighting's curves (file 3438, each item one curve, read whole). False when
    // the curves are missing or damaged; a camera motion that fails stays out of the pack.
    bool LoadViewScenes(std::uint32_t view);
    void ReleaseViewScenes();
    std::uint32_t GetLoadedCameraMotionCount(std::uint32_t view) const {
        return view < kViewCount ? m_cameraLoaded[view] : 0;
    }
    // A camera motion's file bytes built into the view's pack under its number; false
    // when the pack is full or the bytes are not a motion. The bytes stay the caller's.
    bool AddCameraMotionData(std::uint32_t view, std::uint32_t number, const void* bytes, std::uint32_t size);
    // The built camera motion of a number in the view's pack (the shared pack's with
    // `shared`); null when absent.
    const fzgl::CMotionData2* FindCameraMotion(std::uint32_t view, std::uint32_t number, bool shared = false) const;

    // The camera-motion scene of a view, as the motion camera reads it: the motion the
    // scene plays (null: nothing to play), the scene's mode (0 a player's, 1 another
    // unit's, 2 a special monster's; -1 once the motion camera took it), the scene
    // actor's action time and time step, and its placement.
    const fzgl::CMotionData2* GetCurrentCameraMotion(std::uint32_t view) const {
        return view < kViewCount ? m_views[view].cameraMotion : nullptr;
    }
    std::int32_t GetPendingSceneMode(std::uint32_t view) const { return view < kViewCount ? m_views[view].pendingMode : -1; }
    // The motion camera takes the pending mode as it starts.
    std::int32_t TakePendingSceneMode(std::uint32_t view);
    float GetSceneActionTime(std::uint32_t view) const { return view < kViewCount ? m_views[view].sceneTime : 0.0f; }
    float GetSceneActionStep(std::uint32_t view) const { return view < kViewCount ? m_views[view].sceneStep : 1.0f; }
    Vector4 GetSceneActorPosition(std::uint32_t view) const;
    Vector4 GetSceneActorDrawPosition(std::uint32_t view) const;
    // A player's scene the motion camera plays (its mode 0) whose actor's node does not
    // keep the camera where it is (attribute 90): the shot's look-at point is pulled out of
    // the geometry toward the actor.
    bool IsPlayerScene(std::uint32_t view) const;
    // Euler angles: the actor's yaw about y.
    Vector4 GetSceneActorRotation(std::uint32_t view) const;
    // The model's scale is not kept by the actor layer: 1.
    float GetSceneActorScale(std::uint32_t /*view*/) const { return 1.0f; }
    bool IsSceneActorUnit(std::uint32_t view, std::int32_t unitId) const;
    bool HidesStage(std::uint32_t /*view*/) const { return false; }
    const CCurveSet& GetLightCurves(std::uint32_t view) const { return m_curves[view % kViewCount]; }
    // The manager whose directional lights 0 and 1, fog record 2 and one spot light the
    // scene lighting writes; null while there is no scene. The spot light is taken here.
    void SetLightManager(CLightManager* lights);
    // A scene light of a player's motion at action time t with step d: the first time
    // the base lights are captured, and an item due in [t, t + d) sets up the spot light.
    void BeginSceneLight(std::uint32_t view, const CVeskModuleStatusBase* actor, const SSceneLightList* list, float t,
                         float d);
    // The motion ended: the lighting fades back.
    void EndSceneLight(std::uint32_t view);
    // 0 off, 1 fading in, 2 in, 3 spot light fading, 4 spot light out, 5 fading back,
    // 6 finished.
    std::uint32_t GetSceneLightState(std::uint32_t view) const { return m_views[view % kViewCount].lightState; }
    float GetSceneLightBlendA(std::uint32_t view) const { return m_views[view % kViewCount].blendA; }
    float GetSceneLightBlendB(std::uint32_t view) const { return m_views[view % kViewCount].blendB; }
    bool IsSceneLightOn(std::uint32_t view) const { return m_views[view % kViewCount].lightOn; }
    // The actor layer's brightness, the stage environment's and whether shadows are kept.
    float GetSceneDim(std::uint32_t view) const;
    float GetEnvironmentDim(std::uint32_t view) const;
    // As the last step left it: the shadow system asks from its own jobs.
    bool KeepsShadows(std::uint32_t view) const {
        return m_keepsShadows[view % kViewCount].load(std::memory_order_acquire);
    }
    // The spot light's record as set up (position offset, direction, colour,
    // attenuation, cone) and its pool index (-1 none).
    const Vector4* GetSceneSpotParameters() const { return m_spot.vectors; }
    std::int32_t GetSceneSpotIndex() const { return m_spotIndex; }

    // What the battle's closing log line counts.
    struct SFigures {
        std::uint64_t posted = 0;
        std::uint64_t dropped = 0;
        std::uint64_t skipped = 0;
        std::uint64_t byKind[kEventKinds] = {};
        std::uint64_t rumbleStarts = 0;
        std::uint64_t rumbleSounds = 0;  // times the rumble loop was asked for
        std::uint64_t finishes = 0;
        std::uint64_t blurredFrames = 0;
        // Frames a motion's own blur set the spot blur, and the shakes its effect list gave.
        std::uint64_t effectBlurFrames = 0;
        std::uint64_t effectShakes = 0;
        // Frames an attack object's window centred the blur on its target.
        std::uint64_t targetBlurFrames = 0;
        std::uint64_t cameraScenes = 0;
        std::uint64_t cameraSceneSteps = 0;
        std::uint64_t sceneLights = 0;
        std::uint64_t litSteps = 0;
        std::uint64_t sceneLightsArmed = 0;
        std::uint64_t fullyLitSteps = 0;
        // The motion sounds: started, of them voices, stopped at their end frame, and the
        // lists a player's camera scene kept silent.
        std::uint64_t motionSounds = 0;
        std::uint64_t motionVoices = 0;
        std::uint64_t motionSoundsStopped = 0;
        std::uint64_t silencedSoundLists = 0;
    };
    const SFigures& GetFigures() const { return m_figures; }

    // A battle voice of the kind (0..255) for the source's unit, chosen by chance and
    // kept from repeating itself; answers the kind played, or -1 for none. The draws come
    // from the director's own sequence, so what sounds never changes the course of a fight.
    std::int32_t PlayVoice(const CVeskModuleStatusBase* source, std::uint32_t kind, float volume, float pitch,
                           const Vector4& position, std::uint32_t* handle);
    void ClearFigures() { m_figures = SFigures{}; }

private:
    struct Slot {
        std::int32_t id = -1;
        std::uint32_t users = 0;
        std::uint8_t* bytes = nullptr;
        std::uint32_t size = 0;
    };
    Slot* FindSlotLocked(std::int32_t directorId);
    const Slot* FindSlotLocked(std::int32_t directorId) const;

    std::uint32_t m_cameras[kViewCount][kCameraMotionsPerView] = {};
    std::uint32_t m_cameraCounts[kViewCount] = {};
    struct ViewState {
        const CVeskModuleStatusBase* sceneActor = nullptr;
        // The camera scene: the last step's scene actor (a scene that goes on is not
        // asked for again), the motion it plays, the pending mode, the action time and
        // step.
        const CVeskModuleStatusBase* lastSceneActor = nullptr;
        const fzgl::CMotionData2* cameraMotion = nullptr;
        std::int32_t pendingMode = -1;
        float sceneTime = 0.0f;
        float sceneStep = 1.0f;
        const CVeskModuleStatusBase* lightActor = nullptr;
        const CVeskModuleStatusBase* finishActor = nullptr;
        std::uint32_t finishState = 0;
        float finishTimer = 0.0f;
        std::uint32_t savedMaxAlpha = 255;
        bool rumble = false;
        std::uint32_t rumbleSteps = 0;
        std::uint32_t rumbleSound = 0;
        bool rumbleLoopAsked = false;
        // The spot blur of this frame, on the 1920 x 1080 screen; consumed and reset by
        // the record step.
        float blurWeight = 0.0f;
        std::int32_t blurMode = 0;
        float blurSpot[4] = {};
        float blurScaleA = 1.0f;
        float blurScaleB = 1.0f;
        // The scene lighting: its state, the blends of the lighting (A) and of the return
        // (B), its on flag, the base lights captured when it began (the first one's colour
        // at 0.02), and the saved and current copies of directional lights 0 and 1
        // (direction, colour).
        std::uint32_t lightState = 0;
        float blendA = 0.0f;
        float blendB = 0.0f;
        bool lightOn = false;
        Vector4 base[2][2] = {};
        Vector4 saved[2][2] = {};
        Vector4 current[2][2] = {};
        EngineFogRecord savedFog;
        bool fogHeld = false;
    };
    // The spot light's parameter record: offset, direction, colour, attenuation, cone.
    struct SSpotParameters {
        Vector4 vectors[5] = {};
        std::int32_t joint = 0;
    };
    void Dispatch(const SDirectorEvent& event);
    // Kind 1: the due entries of the node's camera list start the view's camera scene.
    void PlayCameraMotion(std::uint32_t view, const CVeskModuleStatusBase* source, const CVeskMotionEntry* node);
    // Kind 4: which of the list's sounds start, stop or move this step.
    void PlayMotionSounds(const CVeskModuleStatusBase* source, const SMotionSoundList* list);
    void StartMotionSound(const CVeskModuleStatusBase* source, const SMotionSoundEntry& entry, bool finishActor);
    // Kind 6: the first reserved blur of the source's effect list sets view 0's spot blur.
    void PlayEffectBlur(const CVeskModuleStatusBase* source);
    // Kind 7: an attack object's window centres view 0's blur on what it is aimed at,
    // unless a blur of this frame is already set.
    void PlayTargetBlur(const CVeskModuleStatusBase* source);
    // Kind 9: the reserved shakes of the source's effect list due this step shake view 0.
    void PlayEffectShake(const CVeskModuleStatusBase* source);
    bool IsSilencedByScene(const CVeskModuleStatusBase* source, bool* finishActor) const;
    void StepCameraScenes();
    bool LoadCameraMotions(std::uint32_t view);
    bool GetSceneActorPlacement(std::uint32_t view, Vector4* position, float* yaw) const;
    void StepFinish(std::uint32_t view);
    // The finish actor's unit is the special kind: key id 140 of a monster, or its
    // second flag word's bit 6 (bit 7 too when asked).
    bool IsSpecialFinish(const CVeskModuleStatusBase* actor, bool withBit7) const;
    // The record step's spot blur of one view: the finish's centred blur, handed to the
    // post effects of the view's final package.
    void RecordSpotBlur(std::uint32_t view);
    bool IsSkipped(const CVeskModuleStatusBase* source) const;
    void ResetViews();
    void CaptureBaseLights(std::uint32_t view);
    void SetUpSceneSpot(std::uint32_t view, const SSceneLightEntry& entry);
    void StepSceneLight(std::uint32_t view);
    void RecordSceneLight(std::uint32_t view);
    void GiveBackSceneFog(std::uint32_t view);
    // Shadows are let go only while the scene lighting is fully in.
    bool ComputeKeepsShadows(std::uint32_t view) const;
    void PublishKeepsShadows();

    Slot m_slots[kActorDataSlots];
    mutable plat::CriticalSection m_lock;

    SDirectorEvent* m_ring = nullptr;
    std::uint32_t m_capacity = 0;
    std::uint32_t m_count = 0;
    std::uint32_t m_head = 0;
    plat::CriticalSection m_ringLock;
    std::atomic<bool> m_initialised{false};
    ViewState m_views[kViewCount];
    CViewSceneTables m_tables;
    SFigures m_figures;
    // Per unit: the voice kinds asked for, the last kind played and the kind chosen
    // before it was varied, and when the last voice sounded (on the sound clock, the
    // steps' time summed).
    struct SVoiceState {
        std::uint32_t asked[8] = {};
        std::int32_t lastKind = -1;
        std::int32_t lastBaseKind = -1;
        float lastVoiceTime = -1.0e9f;
    };
    SVoiceState m_voices[kUnitIds];
    float m_soundClock = 0.0f;
    std::uint32_t m_voiceRandom = 0x2545F491u;
    CCurveSet m_curves[kViewCount];
    CVeskMotionRscPack m_sharedMotions;
    CVeskMotionRscPack m_viewMotions[kViewCount];
    std::uint32_t m_cameraLoaded[kViewCount] = {};
    CLightManager* m_lights = nullptr;
    SSpotParameters m_spot;
    std::int32_t m_spotIndex = -1;
    std::atomic<bool> m_keepsShadows[kViewCount] = {true, true};
};
