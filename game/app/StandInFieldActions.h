#pragma once
// The small field actions in the battle scene's stand-in: a cursor marker glides to a
// point beside the enemies, a character-change flight flies to player 0's unit and
// leaves when it arrives, a reward drop is thrown beside the enemies and placed on the
// field grid, and the after-images of defeated units and the crowds are counted as
// their actions run them.
#include "engine/math/MathTypes.h"

#include <cstdint>

class CStandInFieldActions {
public:
    // One step of the scene: the step's number, player 0's army slot and where the
    // cursor goes.
    void Step(std::uint32_t step, std::uint32_t playerSlot, const Vector4& cursorTarget);
    // The log line of what the actions did.
    void Report() const;

    float GetCursorDistance() const { return m_cursorDistance; }
    std::int32_t GetFlightsSeen() const { return m_flightsSeen; }
    std::int32_t GetFlightsArrived() const { return m_flightsArrived; }
    std::int32_t GetCrowdsMost() const { return m_crowdsMost; }
    std::int32_t GetDropsSeen() const { return m_dropsSeen; }
    // How high the last drop seen stands above the ground under it; -1 before one.
    float GetDropLift() const { return m_dropLift; }

private:
    Vector4 m_cursorTarget = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_cursorDistance = -1.0f;
    std::int32_t m_flightsSeen = 0;
    std::int32_t m_flightsArrived = 0;
    std::int32_t m_flightsAlive = 0;
    std::int32_t m_afterImagesMost = 0;
    std::int32_t m_crowdsMost = 0;
    std::int32_t m_dropsSeen = 0;
    std::int32_t m_dropsAlive = 0;
    float m_dropLift = -1.0f;
};
