#pragma once
// The battle AI's army records, by army index: the group leader's target and command,
// the army's own goal, the grouped flag, the engagement value and the flag word.
#include "engine/math/MathTypes.h"

#include <cstdint>

struct CAlgArmy {
    std::uint32_t groupLeaderTarget = 536;
    std::uint8_t grouped = 0;
    std::int32_t engagement = 0;
    std::uint64_t flags = 0;
    std::int32_t groupLeaderCommand = 0;
    Vector4 groupLeaderPoint = {0.0f, 0.0f, 0.0f, 1.0f};
    std::int32_t commandValue = 0;
    Vector4 commandPoint = {0.0f, 0.0f, 0.0f, 1.0f};
};

class CAlgManager {
public:
    static constexpr std::uint32_t kArmyCount = 536;
    static CAlgManager* GetInstance() { return s_instance; }
    static void SetInstance(CAlgManager* manager) { s_instance = manager; }

    // Null for an index of 536 or more.
    CAlgArmy* GetArmy(std::uint32_t index) { return index < kArmyCount ? &m_armies[index] : nullptr; }
    const CAlgArmy* GetArmy(std::uint32_t index) const { return index < kArmyCount ? &m_armies[index] : nullptr; }

private:
    static inline CAlgManager* s_instance = nullptr;
    CAlgArmy m_armies[kArmyCount];
};
