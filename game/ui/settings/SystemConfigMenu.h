#pragma once
// The system settings: six on/off options of the options record. Row 4 shows the
// decide-button swap inverted (writing it swaps decide and cancel in the record's
// button map); row 5's default follows the text language.
#include "game/ui/settings/OptionPlates.h"
#include "game/ui/settings/OptionsMenu.h"

class CMenuSystemConfig : public COptionsMenu {
public:
    static constexpr std::uint32_t kOptionRows = 6;

    CMenuSystemConfig() : CMenuSystemConfig(kDefaultX, kDefaultY) {}
    CMenuSystemConfig(float x, float y);

    void LoadValues() override;
    void StoreValues() override;
    void ResetValues() override;
    void StepValue(std::int32_t row, bool left) override;
    std::uint32_t LabelRow(std::int32_t row) const override;
    CListLinePlate* PlateOfRow(std::int32_t row) override;

    CAlternativePlate plates[kOptionRows];

protected:
    void SetupPlates() override;
    void ShowValue(std::int32_t row, std::int32_t v) override;
};
