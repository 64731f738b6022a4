#pragma once
// Sound ids: 16 categories of 128 sounds each.
#include <cstdint>

struct SoundCategoryIndex {
    std::uint32_t category;
    std::uint32_t index;
};

// category x 128 + index; all ones for a category above 15 or an index of 128 or more.
inline std::uint32_t SoundIdFromCategory(SoundCategoryIndex sound) {
    if (sound.category > 15 || sound.index >= 128) return 0xFFFFFFFFu;
    return sound.category * 128 + sound.index;
}
