#pragma once
// The battle-wide AI director: what every army shares of the battle's pace. So far the
// once-a-step threat query mark and the reference distance with its two limits that
// the armies' order-distance measurement compares against.
#include <cstdint>

class CAlgDirector {
public:
    // Ends by clearing the threat query mark, so the next step may query again.
    void Update(float dt);

    // Set by the player's threat query or one army's own query in a step.
    bool m_threatQueryDone = false;
    float m_meanDistance = 0.0f;
    float m_limitA = 0.0f;
    float m_limitB = 0.0f;
    // Read by the keep-target test; written nowhere in the AI yet.
    std::uint8_t m_holdTargets = 0;
};
