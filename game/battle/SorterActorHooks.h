#pragma once
// What the army-unit sorter's full treatment means in a battle: a near unit without an
// actor gets one from the battle's actor pool at a spawn place by its own (its place,
// facing and vitals kept, the vitals living on the unit), and a far actor goes back
// to the pool while its unit goes on without one. A player's unit keeps its actor
// wherever it stands.
#include "game/battle/ArmyUnitSorter.h"

#include <cstdint>

class CSorterActorHooks final : public IArmyUnitSorterHooks {
public:
    void ReleaseCrowdActor(std::uint32_t actorIndex) override;
    std::int32_t SpawnCrowdActor(CArmy& unit, const Vector4& position, float facing) override;

    // Since the last reset, for the battle's closing line.
    std::uint32_t GetGivenCount() const { return m_given; }
    std::uint32_t GetReleasedCount() const { return m_released; }
    void ResetCounts() { m_given = m_released = 0; }

private:
    std::uint32_t m_given = 0;
    std::uint32_t m_released = 0;
};
