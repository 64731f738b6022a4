// The director's motion sounds: the sounds a node lists start when the actor's action
// time passes their start frame, stop at their end frame and follow the actor meanwhile;
// its voices vary by chance and keep from repeating themselves; a player's camera scene
// keeps the bystanders quiet.
#include "game/render/ViewSceneDirector.h"

#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorQueries.h"
#include "game/data/UnitType.h"
#include "game/render/CameraManager.h"
#include "game/render/ViewSceneDirectorSource.h"
#include "game/sound/BattleSoundManager.h"
#include "game/sound/SoundIds.h"
#include "game/sound/SoundPlay.h"
#include "source/system/Random.h"

namespace {

constexpr std::uint64_t kVoiceVariedBit = 1ull << 37;
constexpr std::uint32_t kVariantSound = 1200;
constexpr std::int32_t kRestVoice = 127;
constexpr float kRestVoiceWait = 30.0f;

float VolumeOf(const SMotionSoundParams& p) { return static_cast<float>(p.volumeTenths) / 10.0f; }
float PitchOf(const SMotionSoundParams& p) { return static_cast<float>(p.pitch) / 1200.0f; }

// Where the sound sounds from: the actor's position, or with a joint its drawn body.
Vector4 SoundPosition(const CVeskModuleStatusBase* source, const SMotionSoundParams& p) {
    const std::int32_t id = source->GetId();
    return p.joint >= 0 ? GetActorDrawPositionById(id) : GetActorPosition(id);
}

// The unit filter: 1..149 plays only for the units whose type has that personal id, 255
// for nobody, anything else for everyone.
bool PassesUnitFilter(const CVeskModuleStatusBase* source, std::uint8_t filter) {
    if (filter == 255) return false;
    if (filter == 0 || filter > 149) return true;
    const std::int32_t unit = source->GetId();
    const CUnitType* type = unit >= 0 ? GetActionWorld().GetUnitTypeOfUnit(static_cast<std::uint32_t>(unit)) : nullptr;
    return type == nullptr || type->GetPersonalId() == filter;
}

} // namespace

bool CViewSceneDirector::IsSilencedByScene(const CVeskModuleStatusBase* source, bool* finishActor) const {
    const CCameraManager* cameras = CCameraManager::Get();
    bool silenced = false;
    for (std::uint32_t view = 0; view < kViewCount; ++view) {
        const ViewState& v = m_views[view];
        if (v.finishActor == source) *finishActor = true;
        if (cameras == nullptr || !cameras->IsMotionView(view) || cameras->GetViewTarget(view) != 0) continue;
        // A player's scene: only its actor and the finish's sound. The scene's actor of
        // this drain may not have posted yet; the scene that goes on names it still.
        const CVeskModuleStatusBase* scene = v.sceneActor != nullptr ? v.sceneActor : v.lastSceneActor;
        if (source != scene && source != v.finishActor) silenced = true;
    }
    return silenced;
}

void CViewSceneDirector::PlayMotionSounds(const CVeskModuleStatusBase* source, const SMotionSoundList* list) {
    if (source == nullptr || list == nullptr || list->entries == nullptr) return;
    bool finishActor = false;
    if (IsSilencedByScene(source, &finishActor)) {
        ++m_figures.silencedSoundLists;
        return;
    }
    const float t = director_source::ActionTimeOf(source);
    const float c = director_source::ReferenceTimeOf(source);
    const float d = GetScaledFrameStep();
    if (t < 0.0f) return;
    // A node's first step may begin past frame 0 (a motion entered part-way): what it
    // skipped over starts with it, so no sound of the node's opening is lost.
    const bool firstStep = c == 0.0f && t != c;
    for (std::uint32_t i = 0; i < list->count; ++i) {
        const SMotionSoundEntry* entry = list->entries[list->first + i];
        if (entry == nullptr || entry->params == nullptr) continue;
        const float s = static_cast<float>(entry->startFrame);
        const float e = static_cast<float>(entry->endFrame);
        if ((t <= s && s < t + d) || (firstStep && (s <= t || (s <= 0.0f && t < s + d)))) {
            StartMotionSound(source, *entry, finishActor);
            continue;
        }
        if (entry->endFrame > 0 && t <= e && e < t + d) {
            if (StopMotionSound(*entry)) ++m_figures.motionSoundsStopped;
            continue;
        }
        const std::uint32_t handle = entry->handle.load(std::memory_order_acquire);
        const std::int8_t channel = entry->params->channel;
        if ((channel == 2 || channel == 3) && handle != 0 && IsSEPlaying(handle))
            (void)SetSEParams(handle, SoundPosition(source, *entry->params));
    }
}

void CViewSceneDirector::StartMotionSound(const CVeskModuleStatusBase* source, const SMotionSoundEntry& entry,
                                          bool finishActor) {
    const SMotionSoundParams& p = *entry.params;
    SoundCategoryRef ref;
    ref.category = p.category;
    ref.index = p.index;
    std::uint32_t id = SoundIdFromCategory(ref);
    if (id > kLastSoundId || !PassesUnitFilter(source, p.unitFilter)) return;
    const Vector4 position = SoundPosition(source, p);
    const std::int32_t unit = source->GetId();
    const std::uint32_t actor = unit >= 0 ? static_cast<std::uint32_t>(unit) : 0u;
    const float volume = VolumeOf(p), pitch = PitchOf(p);
    if (IsVoiceSoundId(id)) {
        std::uint32_t handle = 0;
        if (PlayVoice(source, (id - kFirstVoiceId) % 256u, volume, pitch, position, &handle) >= 0)
            entry.handle.store(handle, std::memory_order_release);
        return;
    }
    // The ground under the actor varies a footstep once the stage answers its ground
    // kind (issue 150): until then every ground is kind 0, which keeps the sound.
    if (id == kVariantSound) {
        CVeskDataBase* body = source->GetActor();
        const CVeskModuleActionBase* action = body != nullptr ? body->GetActionModule() : nullptr;
        const std::int32_t node = action != nullptr ? action->GetCurrentNodeVariant() : 0;
        if (node == 1) id = 1202;
        else if (node == 2) id = 1201;
    }
    const std::int8_t channel = finishActor ? 4 : p.channel;
    if (channel < 0 || channel > 4) return;
    // The unit's hit set names no set yet (kind 0): a placed sound keeps no handle, a
    // plain one is placed at the unit and kept to be stopped or moved.
    if (channel == 4) {
        std::uint32_t handle = 0;
        (void)BattleSoundPlaySEAt(id, position, actor, nullptr, &handle, volume, pitch);
        entry.handle.store(handle, std::memory_order_release);
    } else {
        (void)BattleSoundPlaySEAtPosition(id, position, 0, nullptr, nullptr, volume, pitch);
    }
    ++m_figures.motionSounds;
    std::uint32_t extra[2] = {kNoSoundId, kNoSoundId};
    m_tables.GetHitSetSounds(id, -1, SHitSetRef{}, &extra[0], &extra[1]);
    for (const std::uint32_t more : extra)
        if (more <= kLastSoundId) (void)BattleSoundPlaySEAt(more, position, actor, nullptr, nullptr, volume, pitch);
}

std::int32_t CViewSceneDirector::PlayVoice(const CVeskModuleStatusBase* source, std::uint32_t kind, float volume,
                                           float pitch, const Vector4& position, std::uint32_t* handle) {
    const std::int32_t unit = source != nullptr ? source->GetId() : -1;
    if (unit < 0 || static_cast<std::uint32_t>(unit) >= kUnitIds || kind > 255) return -1;
    SVoiceState& voice = m_voices[unit];
    voice.asked[kind / 32] |= 1u << (kind % 32);
    CRandomSequenceScope own(&m_voiceRandom);
    const std::uint32_t r = RandomInt(100);
    std::int32_t chosen = static_cast<std::int32_t>(kind);
    if (!source->TestState(kVoiceVariedBit)) {
        switch (kind) {
        case 0: chosen = r < 10 ? 1 : (r < 60 ? 0 : -1); break;
        case 1: chosen = r < 50 ? 1 : (r < 60 ? 0 : -1); break;
        case 2: chosen = RandomChance(80) ? (voice.lastKind == 2 ? 3 : 2) : 1; break;
        case 3: chosen = voice.lastKind == 3 ? 2 : 3; break;
        case 19: chosen = r < 33 ? 20 : (r < 66 ? 21 : 19); break;
        default: break;
        }
    } else if (kind == 0 && !RandomChance(80)) {
        chosen = -1;
    }
    if (chosen < 0) return -1;
    const std::int32_t base = chosen;
    const CVeskDataBase* body = source->GetActor();
    const CVeskModuleActionBase* action = body != nullptr ? body->GetActionModule() : nullptr;
    if (chosen > 7 && (action == nullptr || !action->QueryNodeAttribute(18)) && chosen == voice.lastBaseKind) {
        // The alternatives of the kind, then as many copies of it: half the time it is
        // varied.
        std::int32_t choices[8];
        std::uint32_t n = 0;
        for (std::uint32_t a = 0; a < CViewSceneTables::kVoiceAlternatives; ++a)
            if (const std::int32_t alt = m_tables.GetVoiceAlternative(static_cast<std::uint32_t>(chosen), a); alt >= 0)
                choices[n++] = alt;
        if (n != 0) {
            for (std::uint32_t a = 0; a < n; ++a) choices[n + a] = chosen;
            const std::uint32_t pick = RandomInt(static_cast<std::int32_t>(2 * n));
            if (pick < 8) chosen = choices[pick];
        }
    }
    if (chosen == kRestVoice && m_soundClock - voice.lastVoiceTime < kRestVoiceWait) return -1;
    (void)BattleSoundPlaySEEx(static_cast<std::uint32_t>(chosen), static_cast<std::uint32_t>(unit), 0, nullptr, handle,
                              volume, pitch, &position);
    ++m_figures.motionSounds;
    ++m_figures.motionVoices;
    if (base > 7) {
        voice.lastKind = chosen;
        voice.lastBaseKind = base;
        voice.lastVoiceTime = m_soundClock;
    }
    return chosen;
}
