#pragma once
// The common sound bank of the default archive: a packed container holding a bank
// header file and a bank data file, so the running program has a wave bank to play
// (PCM and MS ADPCM layers, a looping sound, variations, names).
#include <cstdint>

namespace datagen {

class EntrySink;

inline constexpr std::uint32_t kCommonSoundBankId = 125;
inline constexpr std::uint32_t kSoundBankContainerKind = 0;
inline constexpr std::uint32_t kCommonSoundCount = 4;

bool WriteCommonSoundBank(EntrySink& sink);

} // namespace datagen
