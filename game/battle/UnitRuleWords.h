#pragma once
// What a unit's rules read every step: a word of the parameter blocks (0 without them)
// and a frame counter that saturates at 16 bits.
#include "game/data/GameParameterBlocks.h"

#include <cstdint>

inline std::int32_t UnitRuleWord(std::uint32_t block, std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr ? blocks->Get(block, word) : 0;
}

inline std::uint16_t CountUpFrames(std::uint16_t counter, std::uint32_t step) {
    const std::uint32_t sum = counter + step;
    return static_cast<std::uint16_t>(sum > 0xFFFFu ? 0xFFFFu : sum);
}
