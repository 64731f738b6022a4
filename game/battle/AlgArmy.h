#pragma once
// The battle AI's army records, by army index: the group leader's target and command,
// the army's own goal, the grouped flag, the engagement value and the flag word.
#include "game/action/core/ActionWorld.h"

#include <cstdint>

// The record is what the actor layer reads of it, field for field.
struct CAlgArmy : IActionWorld::SAlgArmyView {};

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
