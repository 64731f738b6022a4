/*
 * Maps sound ids to category and index and back, and voice ids to bank and index. Effects go
 * through a table of 128-id rows, voices through arithmetic on 256-id banks. Lookups outside their
 * range answer with a marker value or a default row.
 */
#include "game/sound/SoundIds.h"

#include "sound/SoundId.h"

namespace {

constexpr SoundCategoryRow kSoundCategoryTable[kSoundCategoryRows] = {
    {0, 0, 0, 0, 128},       {1, 128, 0, 1, 128},     {2, 256, 3, 1, 128},     {3, 384, 2, 0, 128},
    {4, 512, 2, 1, 128},     {5, 640, 2, 2, 128},     {6, 768, 1, 0, 128},     {7, 896, 1, 2, 128},
    {8, 1024, 1, 3, 128},    {9, 1152, 1, 4, 128},    {10, 1280, 1, 5, 128},   {11, 1408, 2, 3, 128},
    {12, 1536, 2, 4, 128},   {13, 1664, 2, 5, 128},   {-1, 1792, -1, 32767, 128}, {-1, 1920, -1, 32767, 128},
};

} // namespace

const SoundCategoryRow& GetSoundCategoryRow(std::uint32_t row) {
    return kSoundCategoryTable[row < kSoundCategoryRows ? row : 0];
}

void SoundIdToCategory(SoundCategoryRef* out, std::uint32_t id) {
    *out = SoundCategoryRef{};
    // Must come before the table search, as rows 14 and 15 overlap the first voice ids. Id 2050
    // gives category 14 and index 258 % 256 = 2; the bank is not kept.
    if (IsVoiceSoundId(id)) {
        *out = {14, static_cast<std::uint8_t>((id - kFirstVoiceId) % 256)};
        return;
    }
    for (std::uint32_t row = 0; row < kSoundCategoryRows; ++row) {
        const SoundCategoryRow& r = kSoundCategoryTable[row];
        // Id 1153 lies in row 9, which spans 1152 to 1279, and gets index 1.
        if (r.firstId <= id && id <= r.firstId + r.count - 1) {
            *out = {static_cast<std::int32_t>(row), static_cast<std::uint8_t>(id - r.firstId)};
            return;
        }
    }
}

// Every row holds 128 sounds at 128 x row, so the engine's own conversion is this one.
std::uint32_t SoundIdFromCategory(SoundCategoryRef ref) {
    return SoundIdFromCategory(SoundCategoryIndex{static_cast<std::uint32_t>(ref.category), ref.index});
}

std::uint32_t GetSoundCategorySize(std::uint32_t category) {
    return category < kSoundCategoryRows ? kSoundCategoryTable[category].count : 0;
}

std::uint32_t MakeVoiceId(std::uint32_t bank, std::uint32_t index) {
    if (bank >= kVoiceBankCount || index >= 256) return kNoSoundId;
    // Bank 0 starts at 7 x 256 = 1792, which is kFirstVoiceId; bank 299 with index 255 gives
    // 78591, the last id.
    return (bank + 7) * 256 + index;
}

// 256 marks no voice, since real indices end at 255.
std::uint32_t VoiceIndexOfId(std::uint32_t id) { return IsVoiceSoundId(id) ? (id - kFirstVoiceId) % 256 : 256; }

std::int32_t VoiceBankOfId(std::uint32_t id) {
    return IsVoiceSoundId(id) ? static_cast<std::int32_t>((id - kFirstVoiceId) / 256) : -1;
}
