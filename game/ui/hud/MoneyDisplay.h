#pragma once
// The money at the upper right (the saved gold plus what player 0 earned in this battle)
// counting toward its new value with a glow while it changes, and the controlled unit's
// hit chain above its panel, its changed digits popping for 8 frames.
#include "game/ui/hud/BattleCounters.h"
#include "game/ui/hud/PointerEffects.h"
#include "game/ui/prim/Prim.h"

#include <cstdint>

class CMoneyDisplay {
public:
    static constexpr std::int32_t kMaxMoney = 999999;
    static constexpr std::int32_t kMaxChain = 999;

    void Reset();
    void Update();
    void Draw(bool combat);

    GoldCounterPrims box{};
    PulseRingPrims ring{}; // the change ring, growing in with the panel's fade
    CPrimSprt glow{};
    std::int32_t shownMoney = -1; // negative: not yet set
    std::int32_t targetMoney = 0;
    std::uint32_t glowCounter = 0;
    std::int32_t animation = 0; // 1..130 fading in and held, below 0 fading out
    std::uint8_t panelActive = 0;
    std::int32_t popTimer = 0;
    ComboCounterPrims chain{};
    std::int32_t shownChain = 0;
    std::int32_t changedDigits = 0;
};

// How many of the three digits, from the lowest, differ between two chain counts.
std::int32_t ChangedChainDigits(std::int32_t before, std::int32_t after);
