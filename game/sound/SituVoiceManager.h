#pragma once
// Spoken reactions asked for by situation rather than by voice: a situation kind and
// a speaker become a streamed voice through the situation-voice tables; each of the
// 26 kinds can be switched off.
#include "game/main/Singleton.h"

#include <cstdint>

class CSituVoiceManager : public ISingleton<CSituVoiceManager> {
public:
    static constexpr std::uint32_t kKinds = 26;
    static constexpr std::uint32_t kNoUnit = 536;
    static constexpr std::uint32_t kMaxSideCandidates = 13;
    // Battle flags that keep situation voices quiet unless forced.
    static constexpr std::uint64_t kQuietFlags = 0x18017800D80000ull;

    CSituVoiceManager();

    void RequestSituationVoice(std::uint32_t kind, std::uint32_t speaker, std::uint32_t unit, bool force);
    void RequestRandomSituationVoice(std::uint32_t first, std::uint32_t last, std::uint32_t speaker,
                                     std::uint32_t unit, bool force);
    void RequestSideSituationVoice(std::uint32_t kind);
    void RequestRandomSideSituationVoice(std::uint32_t first, std::uint32_t last);
    void RequestPairVoice(std::uint32_t variant, std::uint32_t speakerA, std::uint32_t speakerB);
    void RequestUnitPairVoice(std::uint32_t variant, std::uint32_t unitA, std::uint32_t unitB);
    void SetSituationEnabled(std::uint32_t kind, bool on);
    void EnableAllSituations();
    bool IsSituationEnabled(std::uint32_t kind) const { return kind < kKinds && m_enabled[kind] != 0; }
    // The voice of (kind, speaker); -1 for none.
    static std::int32_t SituationVoiceOf(std::uint32_t kind, std::uint32_t speaker);
    static std::int32_t PairVoiceOf(std::uint32_t variant, std::uint32_t speakerA, std::uint32_t speakerB);
    // Answers whether a voice was started.
    bool PlaySituationVoice(std::int32_t voice, std::uint32_t unit, bool force);

private:
    // Which voice of a choice is heard. The card and the talk that ask for one run for as
    // long as their texts take, which is not the same in every language; drawn from the
    // shared sequence, the pick would shift every draw the fight makes after it.
    std::uint32_t PickVoice(std::uint32_t count);

    std::uint8_t m_enabled[kKinds];
    std::uint32_t m_pickRandom = 0x6A09E667u;
};
