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
// The other common banks (files 127..135: effect categories 2..10), a few short tones
// each, so every category the game loads at start-up has sounds.
inline constexpr std::uint32_t kEffectBankFirstId = 127;
inline constexpr std::uint32_t kEffectBankLastId = 135;
inline constexpr std::uint32_t kEffectBankSounds = 4;
bool WriteEffectSoundBanks(EntrySink& sink);
// The elevator rumble's sounds 273 (a low loop) and 274 (its end) are indices 17 and 18
// of category 2, the first of those banks.
inline constexpr std::uint32_t kRumbleBankId = 127;
inline constexpr std::uint32_t kRumbleLoopIndex = 17;
inline constexpr std::uint32_t kRumbleEndIndex = 18;
// A footstep: index 19 of the same bank (sound 275), which the walk and the run list.
inline constexpr std::uint32_t kFootstepIndex = 19;
// The sound-effect priority bytes (file 75), the music volume factors (file 124) and
// the battle area sound table (file 6032).
bool WriteSoundTables(EntrySink& sink);

} // namespace datagen
