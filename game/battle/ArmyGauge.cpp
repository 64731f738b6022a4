/*
 * Tests a unit's gauge against the full mark, alone or with a flag, and its countdown.
 */
#include "game/battle/Battle.h"
#include "game/data/GameParameterBlocks.h"

#include <cmath>

bool CArmy::IsGaugeFull() const {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    const std::int32_t full = blocks != nullptr ? blocks->Get(2, 112) : 0;
    return GetGauge() >= full;
}

bool CArmy::IsGaugeFullAndFlag30() const { return IsGaugeFull() && (GetFlags() & (std::uint64_t{1} << 30)) != 0; }

bool CArmy::IsFlag42Countdown() const {
    if ((GetFlags() & (std::uint64_t{1} << 42)) == 0) return false;
    // A NaN fails the comparison with 0.3, so it is tested apart and also answers true.
    return std::isnan(m_countdownValue) || m_countdownValue < 0.3f;
}
