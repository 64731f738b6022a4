#pragma once
// Which effect resources the coming scene needs: one flag per flat effect-resource index.
// Loaders mark what their data uses; the effect manager loads the marked resources.
#include "game/main/EffectResourceIndex.h"

#include <cstdint>

inline std::uint8_t* EffectResourceNeededTable() {
    static std::uint8_t needed[kEffectResourceCount] = {};
    return needed;
}

// An index of 2,860 or more is ignored.
inline void MarkEffectResourceNeeded(std::uint32_t index) {
    if (index < kEffectResourceCount) EffectResourceNeededTable()[index] = 1;
}

inline bool IsEffectResourceNeeded(std::uint32_t index) {
    return index < kEffectResourceCount && EffectResourceNeededTable()[index] != 0;
}

inline void ClearEffectResourcesNeeded() {
    for (std::uint32_t i = 0; i < kEffectResourceCount; ++i) EffectResourceNeededTable()[i] = 0;
}
