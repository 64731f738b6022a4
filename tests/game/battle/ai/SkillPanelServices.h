#pragma once
// A skill panel for the AI tests, through the battle services the scene answers.
#include "game/battle/BattleServices.h"

// Rows 0..3 hold skills 40, 41, 41, 43 in their first column; skill 41 cannot be paid.
class SkillPanel final : public IBattleServices {
public:
    std::int32_t GetSkillPanelValue(std::uint32_t, std::int32_t row, std::int32_t column) const override {
        static constexpr std::int32_t kRows[4] = {40, 41, 41, 43};
        return column == 0 && row >= 0 && row < 4 ? kRows[row] : -1;
    }
    bool CanAffordSkill(std::int32_t skill, std::int32_t, std::int32_t, std::uint32_t) const override {
        ++asked;
        return skill != 41;
    }
    mutable int asked = 0;
};
