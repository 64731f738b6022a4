// The director's event ring, its drain onto the views and the record step's hand-over.
#include "game/render/ViewSceneDirector.h"

#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/battle/BattleEnv.h"
#include "game/data/GameOptions.h"
#include "game/data/SaveDataManager.h"
#include "game/render/CameraManager.h"
#include "game/render/CameraModuleBase.h"
#include "game/render/PostEffectManager.h"
#include "game/render/ViewManager.h"
#include "game/render/ViewSceneDirectorSource.h"
#include "game/sound/SoundPlay.h"
#include "source/system/LogFile.h"
#include "source/system/PadManager.h"
#include "source/system/SystemHeap.h"

#include <cstring>

namespace {

using director_source::ActionTimeOf;
using director_source::IsPlayerControlled;
using director_source::kPlayerTwoBit;
using director_source::ViewOf;

// Bit of the source's own state; IsSkipped drops events whose source has it set.
constexpr std::uint64_t kRemovingBit = 1ull << 2;
// Bit of the flags of the unit's army slot, a different word from the source state above.
constexpr std::uint64_t kArmyExcludedBit = 1ull << 5;
constexpr std::uint32_t kRumbleLoopSound = 273;
constexpr std::uint32_t kRumbleEndSound = 274;
// Used at both ends of a rumble; kRumbleShake is the one repeated in between.
constexpr std::int32_t kRumbleStartShake = 5;
constexpr std::int32_t kRumbleShake = 9;
constexpr std::uint32_t kVibrationOption = 16;

// Missing option settings count as vibration on.
bool VibrationOff() {
    const CGameOptions* options = GetOptionSettings();
    return options != nullptr && options->GetFlagOption(kVibrationOption) == 1;
}

void Vibrate(std::uint32_t view, std::uint32_t frames, std::uint32_t level) {
    if (VibrationOff()) return;
    if (CPadManager* pads = CPadManager::Instance()) pads->SetVibration(view, 1, frames, level);
}

} // namespace

// Runs once until Terminate: a second call returns before it can replace the ring. The ready flag
// is set last, so no event is accepted while the ring, views or tables are half built.
void CViewSceneDirector::Initialize() {
    plat::Lock lock(m_ringLock);
    if (m_initialised.load(std::memory_order_relaxed)) return;
    m_ring = static_cast<SDirectorEvent*>(SystemHeap::Alloc(16, kRingCapacity * sizeof(SDirectorEvent), true));
    // A failed allocation leaves capacity 0: every event is then dropped.
    m_capacity = m_ring != nullptr ? kRingCapacity : 0;
    // The heap hands back raw memory, so the slots are given their empty value here.
    for (std::uint32_t i = 0; i < m_capacity; ++i) m_ring[i] = SDirectorEvent{};
    m_count = 0;
    m_head = 0;
    ResetViews();
    // ResetViews leaves the finish state and timer alone, so they get their first values here.
    for (ViewState& v : m_views) v.finishState = 0, v.finishTimer = 0.0f, v.finishActor = nullptr;
    m_tables.LoadVoiceAlternatives();
    m_initialised.store(true, std::memory_order_release);
}

// Detaches the ring under the lock, frees it outside, then clears the views and voices.
void CViewSceneDirector::Terminate() {
    SDirectorEvent* ring = nullptr;
    {
        // Refused before anything is freed: a late post of the last actor jobs or of an
        // elevator must not write into the freed array.
        plat::Lock lock(m_ringLock);
        m_initialised.store(false, std::memory_order_release);
        // The pointer is kept in a local so the member can be nulled under the lock and the array
        // freed after it.
        ring = m_ring;
        m_capacity = 0;
        m_count = 0;
        m_head = 0;
        m_ring = nullptr;
    }
    if (ring != nullptr) SystemHeap::Free(ring, true);
    for (ViewState& v : m_views) {
        // Must come before the state is wiped, because the handle is the only means here of
        // stopping the loop sound.
        if (v.rumbleSound != 0) StopSE(v.rumbleSound);
        v = ViewState{};
    }
    for (SVoiceState& voice : m_voices) voice = SVoiceState{};
    m_soundClock = 0.0f;
    m_tables.UnloadAll();
    ReleaseViewScenes();
}

// Queues an event for ProcessEvents and may be called from several threads. The source and data
// are kept as bare pointers, so both must stay valid until the drain. When the ring is full the
// new event is refused and the older ones stay.
bool CViewSceneDirector::PostEvent(const CVeskModuleStatusBase* source, const void* data, std::uint32_t kind) {
    plat::Lock lock(m_ringLock);
    // With capacity 0 the count equals it at once, so this test also keeps the modulo below from
    // dividing by zero.
    if (!m_initialised.load(std::memory_order_relaxed) || m_count == m_capacity) {
        ++m_figures.dropped;
        return false;
    }
    // The free slot lies count places after the head and wraps: with the head on the last slot and
    // one event queued, the new one goes to slot 0.
    m_ring[(m_head + m_count) % m_capacity] = SDirectorEvent{source, data, kind};
    ++m_count;
    ++m_figures.posted;
    return true;
}

// An event without a source is let through, and so is one whose unit id is outside the range,
// since no army slot can be looked up for it.
bool CViewSceneDirector::IsSkipped(const CVeskModuleStatusBase* source) const {
    if (source == nullptr) return false;
    if (source->TestState(kRemovingBit) || source->GetActor() == nullptr) return true;
    const std::int32_t unit = source->GetId();
    if (unit < 0 || static_cast<std::uint32_t>(unit) >= kUnitIds) return false;
    const IActionWorld& world = GetActionWorld();
    const std::uint32_t slot = world.GetArmySlotOfUnit(static_cast<std::uint32_t>(unit));
    std::uint64_t flags = 0;
    // A failed flag lookup counts as not excluded.
    return slot < kUnitSlots && world.GetArmyFlags(slot, &flags) && (flags & kArmyExcludedBit) != 0;
}

// One step of the director: clear the per-step actors, drain the ring in posting order, then
// advance cameras, lights and finishes. The stepping comes last so that it sees what this step's
// events have set.
void CViewSceneDirector::ProcessEvents() {
    for (ViewState& v : m_views) {
        // The scene actor is handed to lastSceneActor before it is cleared, so the previous step's
        // actor can still be compared with the new one.
        v.lastSceneActor = v.sceneActor;
        v.sceneActor = nullptr;
        v.lightActor = nullptr;
    }
    // The voices' clock: the time of the steps summed.
    m_soundClock += GetScaledFrameStep();
    // Single consumer after the actor jobs: the ring is read without its lock.
    while (m_count != 0) {
        // The event is copied and its slot released before it is handled, so the handler never
        // depends on the ring's contents.
        const SDirectorEvent event = m_ring[m_head];
        m_head = (m_head + 1) % m_capacity;
        --m_count;
        if (IsSkipped(event.source)) {
            ++m_figures.skipped;
            continue;
        }
        // Kinds beyond the table are counted under entry 0, which keeps the index in range.
        ++m_figures.byKind[event.kind < kEventKinds ? event.kind : 0];
        Dispatch(event);
    }
    StepCameraScenes();
    // A player's scene light lets its spot light go once the camera leaves the motion
    // view.
    const CCameraManager* cameras = CCameraManager::Get();
    for (std::uint32_t view = 0; view < kViewCount; ++view) {
        ViewState& v = m_views[view];
        const bool motion = cameras != nullptr && cameras->IsMotionView(view);
        // This check covers disabled views too; the stepping loop below passes over them.
        if (v.lightOn && (v.lightState == 1 || v.lightState == 2) && !motion) v.lightState = 3;
    }
    for (std::uint32_t view = 0; view < kViewCount; ++view) {
        if (!CViewManager::IsViewEnabled(view)) continue;
        StepSceneLight(view);
        StepFinish(view);
    }
    PublishKeepsShadows();
}

// The kind alone decides what the untyped data pointer is cast to, so a poster must pair each kind
// with its matching data type.
void CViewSceneDirector::Dispatch(const SDirectorEvent& event) {
    ViewState& view = m_views[ViewOf(event.source)];
    switch (event.kind) {
    case kFinish:
        // A new finish on the same view replaces the running one and starts its timer again from
        // 0.
        view.finishActor = event.source;
        view.finishState = 1;
        view.finishTimer = 0.0f;
        LogPrintf(GetLog(), "Scene Director : finish begun on view %u for unit %d (%s)\n", ViewOf(event.source),
                  event.source != nullptr ? event.source->GetId() : -1,
                  IsSpecialFinish(event.source, true) ? "the longer finish of a marked unit" : "an ordinary finish");
        break;
    case kCameraMotion:
        PlayCameraMotion(ViewOf(event.source), event.source, static_cast<const CVeskMotionEntry*>(event.data));
        break;
    case kSceneLight:
        // Scene lights, both begun and ended, are taken from player-controlled sources only.
        if (IsPlayerControlled(event.source))
            BeginSceneLight(ViewOf(event.source), event.source, static_cast<const SSceneLightList*>(event.data),
                            ActionTimeOf(event.source), GetScaledFrameStep());
        break;
    case kSceneLightEnd:
        if (IsPlayerControlled(event.source)) EndSceneLight(ViewOf(event.source));
        break;
    case kMotionSounds: PlayMotionSounds(event.source, static_cast<const SMotionSoundList*>(event.data)); break;
    case kEffectBlur: PlayEffectBlur(event.source); break;
    case kTargetBlur: PlayTargetBlur(event.source); break;
    case kEffectShake: PlayEffectShake(event.source); break;
    // Only the wish is stored; RecordView starts and ends the rumble. A start and a stop in the
    // same drain therefore leave an idle view idle.
    case kRumbleStart: view.rumble = true; break;
    case kRumbleStop: view.rumble = false; break;
    // Kinds 8, 10 and unknown kinds are taken off with no effect.
    default: break;
    }
}

// Records the view's light and blur, then drives its rumble. The step count tells the phases
// apart: rumble set with count 0 is the start, rumble clear with a count above 0 is the end.
void CViewSceneDirector::RecordView(std::uint32_t view) {
    if (view >= kViewCount) return;
    RecordSceneLight(view);
    RecordSpotBlur(view);
    ViewState& v = m_views[view];
    CCameraManager* cameras = CCameraManager::Get();
    const Vector4* eye = cameras != nullptr ? cameras->GetViewEye(view) : nullptr;
    // Shakes are centred on the view's eye, or on the world origin when there is none.
    const Vector4 at = eye != nullptr ? *eye : Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    if (v.rumble) {
        if (v.rumbleSteps == 0) {
            if (cameras != nullptr) cameras->Shake(view, kRumbleStartShake, at, 0.0f, 1);
            Vibrate(view, 60, 100);
            ++m_figures.rumbleStarts;
        }
        const CViewModuleBase* module = cameras != nullptr ? cameras->GetModule(view) : nullptr;
        // The running shake is renewed only after the last one has died down; a view without a
        // module counts as not shaking.
        if (cameras != nullptr && (module == nullptr || !module->IsShaking())) cameras->Shake(view, kRumbleShake, at, 30.0f, 1);
        // The loop is asked for once per rumble and again only when the sound it gave
        // has stopped: a refused or silent play hands back no handle, and asking again
        // every step would restart the loop's head in every frame.
        const bool loopGone = v.rumbleSound != 0 && !IsSEPlaying(v.rumbleSound);
        if (!v.rumbleLoopAsked || loopGone) {
            std::uint32_t handle = 0;
            PlaySE(kRumbleLoopSound, 0, &handle, 1.0f, 0.0f, 60, 0.0f);
            LogPrintf(GetLog(), "Scene Director : rumble loop %u on view %u %s\n", kRumbleLoopSound, view,
                      handle != 0 ? "playing" : "not playing");
            ++m_figures.rumbleSounds;
            // The handle may be 0. In that case loopGone stays false and the asked flag alone
            // prevents another request.
            v.rumbleSound = handle;
            v.rumbleLoopAsked = true;
        }
        ++v.rumbleSteps;
        return;
    }
    // Runs in the first step after the rumble was cleared; the count is set to 0 below, so the
    // closing shake, sound and vibration come once per rumble.
    if (v.rumbleSteps != 0) {
        if (cameras != nullptr) cameras->Shake(view, kRumbleStartShake, at, 0.0f, 1);
        PlaySE(kRumbleEndSound, 0, nullptr, 1.0f, 0.0f, 60, 0.0f);
        Vibrate(view, 30, 200);
    }
    if (v.rumbleSound != 0) StopSE(v.rumbleSound);
    v.rumbleSound = 0;
    v.rumbleLoopAsked = false;
    v.rumbleSteps = 0;
}

// Returns the views to idle. The finish state and timer are not touched, although the finish actor
// is dropped.
void CViewSceneDirector::ResetViews() {
    for (ViewState& v : m_views) {
        v.sceneActor = nullptr;
        v.lastSceneActor = nullptr;
        v.cameraMotion = nullptr;
        v.pendingMode = -1;
        v.sceneTime = 0.0f;
        v.sceneStep = GetFrameStepAsFloat();
        v.lightActor = nullptr;
        v.finishActor = nullptr;
        v.rumble = false;
        v.rumbleSteps = 0;
        // A playing rumble sound is not stopped: its handle is only forgotten.
        v.rumbleSound = 0;
        v.rumbleLoopAsked = false;
        v.blurWeight = 0.0f;
    }
    // The fog is given back while the light fields still hold their old values; the loop after it
    // clears them.
    for (std::uint32_t view = 0; view < kViewCount; ++view) GiveBackSceneFog(view);
    for (ViewState& v : m_views) {
        v.lightState = 0;
        v.blendA = v.blendB = 0.0f;
        v.lightOn = false;
    }
    PublishKeepsShadows();
}

// Empties the director but keeps it usable: the ring's memory and the ready flag stay. The head
// may remain where it is, since any position is valid for an empty ring.
void CViewSceneDirector::Reset() {
    {
        plat::Lock lock(m_ringLock);
        for (std::uint32_t i = 0; i < m_capacity; ++i) m_ring[i] = SDirectorEvent{};
        m_count = 0;
    }
    ResetViews();
    // The views' radial blur is switched off with the scenes.
    if (CPostEffectManager* post = GetPostEffectManager()) {
        for (std::uint32_t view = 0; view < kViewCount; ++view) {
            post->Pfx().SetTechnique(0, 0, view);
            post->Pfx().SetBlurWeight(0.0f, 0, view);
        }
    }
}

// Drops a unit's status pointers from the views. It reads the id through each stored pointer, so
// it must be called while those objects still exist.
void CViewSceneDirector::ForgetActor(std::uint32_t unitId) {
    // The pointer is taken by reference so that the view's own field is nulled, not a copy.
    const auto forget = [unitId](const CVeskModuleStatusBase*& slot) {
        if (slot != nullptr && static_cast<std::uint32_t>(slot->GetId()) == unitId) slot = nullptr;
    };
    for (ViewState& v : m_views) {
        forget(v.sceneActor);
        forget(v.lastSceneActor);
        forget(v.lightActor);
        forget(v.finishActor);
    }
}

// ProcessEvents clears this at the start of each step, so the answer is null until an event of
// that step sets it again. A view out of range also gives null.
const CVeskModuleStatusBase* CViewSceneDirector::GetCameraSceneActor(std::uint32_t view) const {
    return view < kViewCount ? m_views[view].sceneActor : nullptr;
}

const CVeskModuleStatusBase* CViewSceneDirector::GetSceneLightActor(std::uint32_t view) const {
    return view < kViewCount ? m_views[view].lightActor : nullptr;
}

// Unlike the scene and light actors, this one is not cleared when ProcessEvents begins, so a
// finish can last over many steps.
const CVeskModuleStatusBase* CViewSceneDirector::GetFinishActor(std::uint32_t view) const {
    return view < kViewCount ? m_views[view].finishActor : nullptr;
}

// Replaces the effect id in place; the pointer must not be null. Ids inside the band are worked
// out in groups of six, the others come from the tables whatever the unconditional flag says.
void CViewSceneDirector::SelectEffectVariant(std::uint32_t variant, std::uint32_t* effectId, bool unconditional) const {
    static constexpr std::uint32_t kBandFirst = 1940;
    static constexpr std::uint32_t kBandLast = 2419;
    // Maps a variant to its place in the group of six: variant 4 takes place 2, variants 8 and 9
    // share place 3.
    static constexpr std::uint32_t kBandVariant[16] = {0, 1, 0, 0, 2, 0, 0, 0, 3, 3, 1, 0, 0, 0, 0, 0};
    const std::uint32_t id = *effectId;
    if (id < kBandFirst || id > kBandLast) {
        *effectId = m_tables.GetEffectVariant(id, variant);
        return;
    }
    // The stage's view-0 condition code answers 0 until the stage environment gives it.
    const std::int32_t condition = 0;
    const CBattleEnv* env = CBattleEnv::GetInstance();
    std::uint32_t s = 0;
    if (condition == 1 || condition == 2) s = 3;
    else if (env != nullptr && env->GetScenarioSetupWord() == 1) s = 4;
    else s = variant < 16 ? kBandVariant[variant] : 0;
    // The division finds the group and drops the id's own place in it. Id 1950 with variant 4
    // gives 1940 + 6 * 1 + 2 = 1948, as does any id from 1946 to 1951.
    const std::uint32_t candidate = kBandFirst + 6 * ((id - kBandFirst) / 6) + s;
    // The effect system's loaded test answers false until it is given: only the
    // unconditional ask takes a band candidate.
    const bool loaded = false;
    if (unconditional || loaded) *effectId = candidate;
}
