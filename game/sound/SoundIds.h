#pragma once
// The game's sound id space: ids 0..1791 are sound effects in 14 categories of 128,
// ids 1792..78591 voices of 300 sound banks of 256, everything above is invalid.
#include <cstdint>

constexpr std::uint32_t kFirstVoiceId = 1792;
constexpr std::uint32_t kLastSoundId = 78591;
constexpr std::uint32_t kVoiceBankCount = 300;
constexpr std::uint32_t kSoundCategoryRows = 16;
constexpr std::uint32_t kNoSoundId = 0xFFFFFFFFu;

struct SoundCategoryRow {
    std::int32_t value;
    std::uint32_t firstId;
    std::int16_t bankSlot;
    std::uint16_t bank;
    std::uint32_t count;
};
const SoundCategoryRow& GetSoundCategoryRow(std::uint32_t row);

// The index is a byte taken unsigned, so an index of 128 or more is never negative.
struct SoundCategoryRef {
    std::int32_t category = -1;
    std::uint8_t index = 0;
};

inline bool IsVoiceSoundId(std::uint32_t id) { return id >= kFirstVoiceId && id <= kLastSoundId; }
void SoundIdToCategory(SoundCategoryRef* out, std::uint32_t id);
std::uint32_t SoundIdFromCategory(SoundCategoryRef ref);
std::uint32_t GetSoundCategorySize(std::uint32_t category);
std::uint32_t MakeVoiceId(std::uint32_t bank, std::uint32_t index);
std::uint32_t VoiceIndexOfId(std::uint32_t id);
std::int32_t VoiceBankOfId(std::uint32_t id);
inline bool IsPartyVoiceBank(std::uint32_t bank) { return bank <= 99; }
