/*
 * Turns a situation kind and speaker, or a pair of speakers, into a voice id through the
 * situation-voice tables and starts it if the moment allows. The request methods choose what is
 * said and who says it, and they end in PlaySituationVoice, which holds the checks on music and
 * battle flags. Random choices draw from the object's own seed. The per-kind switches apply to
 * situation requests but not to pair requests.
 */
#include "game/sound/SituVoiceManager.h"

#include "game/data/VoiceFixData.h"
#include "game/sound/BattleSoundManager.h"
#include "game/sound/BGMManager.h"
#include "game/sound/BGMPlay.h"
#include "game/sound/SoundWorld.h"
#include "game/sound/VoiceManager.h"
#include "game/sound/VoicePlay.h"
#include "source/system/Random.h"

CSituVoiceManager::CSituVoiceManager() { EnableAllSituations(); }

void CSituVoiceManager::EnableAllSituations() {
    for (std::uint8_t& e : m_enabled) e = 1;
}

void CSituVoiceManager::SetSituationEnabled(std::uint32_t kind, bool on) {
    if (kind < kKinds) m_enabled[kind] = on ? 1 : 0;
}

std::int32_t CSituVoiceManager::SituationVoiceOf(std::uint32_t kind, std::uint32_t speaker) {
    const CAllSituationVoiceFixData* table = CAllSituationVoiceFixData::GetInstance();
    // Speakers run from 0 to 99. PlaySituationVoice turns away the -1 given here, so the request
    // methods can pass the result on unchecked.
    if (!table || speaker > 99 || kind >= kKinds) return -1;
    return table->GetSituationVoice(kind, speaker);
}

std::int32_t CSituVoiceManager::PairVoiceOf(std::uint32_t variant, std::uint32_t speakerA, std::uint32_t speakerB) {
    const CAllSituationVoiceFixData* table = CAllSituationVoiceFixData::GetInstance();
    if (!table || variant > 1 || speakerA > 99 || speakerB > 99) return -1;
    return table->GetDuetVoice(variant, speakerA, speakerB);
}

bool CSituVoiceManager::PlaySituationVoice(std::int32_t voice, std::uint32_t unit, bool force) {
    if (voice < 0 || static_cast<std::uint32_t>(voice) > CVoiceManager::kLastVoiceId) return false;
    if (CBGMManager* music = GetBGMManager()) {
        // Special music silences the voice both while it is current and while it is the target,
        // and force does not override this.
        if (IsSpecialBGM(music->GetCurrentId()) || IsSpecialBGM(music->GetTargetId())) return false;
    }
    std::uint64_t flags = 0;
    if (GetSoundWorld().GetBattleFlags(&flags) && (flags & kQuietFlags) && !force) return false;
    // Outside a battle scene a voice speaks on the first free channel without position.
    if (!GetBattleSoundManager()) return PlaySimpleVoice(static_cast<std::uint32_t>(voice)) >= 0;
    std::uint32_t actor = CBattleSoundManager::kNoActor;
    // A unit of kNoUnit or above, or one without an actor, still speaks, but with kNoActor.
    if (unit < kNoUnit) {
        const std::int32_t unitActor = GetSoundWorld().GetUnitActor(unit);
        if (unitActor >= 0) actor = static_cast<std::uint32_t>(unitActor);
    }
    return BattleSoundPlayUnitVoice(static_cast<std::uint32_t>(voice), actor);
}

void CSituVoiceManager::RequestSituationVoice(std::uint32_t kind, std::uint32_t speaker, std::uint32_t unit,
                                              bool force) {
    if (!IsSituationEnabled(kind)) return;
    PlaySituationVoice(SituationVoiceOf(kind, speaker), unit, force);
}

void CSituVoiceManager::RequestRandomSituationVoice(std::uint32_t first, std::uint32_t last, std::uint32_t speaker,
                                                    std::uint32_t unit, bool force) {
    // Both ends belong to the choice: 3 to 5 gives a span of 2 and a count of 3. A reversed range
    // falls back to a count of 1, starting at first.
    const std::uint32_t span = last >= first ? last - first : 0;
    RequestSituationVoice(first + PickVoice(span + 1), speaker, unit, force);
}

void CSituVoiceManager::RequestSideSituationVoice(std::uint32_t kind) {
    constexpr std::uint32_t kAsked = 64;
    std::uint32_t units[kAsked];
    std::int32_t speakers[kAsked];
    const std::uint32_t count = GetSoundWorld().GetSideSpeakers(units, speakers, kAsked);
    std::uint32_t candidates[kMaxSideCandidates];
    std::int32_t voices[kMaxSideCandidates];
    std::uint32_t found = 0;
    // Bounded by the array size as well as by count, so a larger count cannot read past the
    // arrays; it also ends once the candidate arrays are full.
    for (std::uint32_t i = 0; i < count && i < kAsked && found < kMaxSideCandidates; ++i) {
        if (speakers[i] < 0) continue;
        const std::int32_t voice = SituationVoiceOf(kind, static_cast<std::uint32_t>(speakers[i]));
        if (voice < 0 || static_cast<std::uint32_t>(voice) > CVoiceManager::kLastVoiceId) continue;
        bool seen = false;
        // A unit listed twice is kept once, so it gets no double chance in the pick.
        for (std::uint32_t k = 0; k < found; ++k) seen = seen || candidates[k] == units[i];
        if (seen) continue;
        candidates[found] = units[i];
        voices[found++] = voice;
    }
    if (found == 0) return;
    const std::uint32_t pick = PickVoice(found);
    // The switch is tested after the draw, so a disabled kind with candidates advances
    // m_pickRandom just as an enabled one does.
    if (IsSituationEnabled(kind)) PlaySituationVoice(voices[pick], candidates[pick], false);
}

std::uint32_t CSituVoiceManager::PickVoice(std::uint32_t count) {
    // The scope has to be a named object: it must last until RandomInt has run for the draw to
    // come from m_pickRandom.
    const CRandomSequenceScope own(&m_pickRandom);
    return RandomInt(static_cast<std::int32_t>(count));
}

void CSituVoiceManager::RequestRandomSideSituationVoice(std::uint32_t first, std::uint32_t last) {
    const std::uint32_t span = last >= first ? last - first : 0;
    RequestSideSituationVoice(first + PickVoice(span + 1));
}

void CSituVoiceManager::RequestPairVoice(std::uint32_t variant, std::uint32_t speakerA, std::uint32_t speakerB) {
    PlaySituationVoice(PairVoiceOf(variant, speakerA, speakerB), kNoUnit, false);
}

void CSituVoiceManager::RequestUnitPairVoice(std::uint32_t variant, std::uint32_t unitA, std::uint32_t unitB) {
    if (unitA >= kNoUnit || unitB >= kNoUnit) return;
    ISoundWorld& world = GetSoundWorld();
    const std::int32_t a = world.GetUnitSpeaker(unitA), b = world.GetUnitSpeaker(unitB);
    if (a < 0 || b < 0) return;
    // The voice is spoken from unit A; unit B only helps to select the line.
    PlaySituationVoice(PairVoiceOf(variant, static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)), unitA,
                       false);
}
