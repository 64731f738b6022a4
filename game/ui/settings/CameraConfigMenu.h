#pragma once
// The camera and control settings: seven on/off options (rows 4 and 5 shown inverted)
// and the camera speed, options byte 23 shown as 1..5.
#include "game/ui/settings/OptionPlates.h"
#include "game/ui/settings/OptionsMenu.h"

class CMenuCameraConfig : public COptionsMenu {
public:
    static constexpr std::uint32_t kOptionRows = 8;
    static constexpr std::int32_t kSpeedRow = 7;

    CMenuCameraConfig() : CMenuCameraConfig(kDefaultX, kDefaultY) {}
    CMenuCameraConfig(float x, float y);

    void LoadValues() override;
    void StoreValues() override;
    void ResetValues() override;
    void StepValue(std::int32_t row, bool left) override;
    std::uint32_t LabelRow(std::int32_t row) const override;
    CListLinePlate* PlateOfRow(std::int32_t row) override;

    CAlternativePlate choicePlates[kOptionRows - 1];
    CVolumePlate speedPlate;

protected:
    void SetupPlates() override;
    void ShowValue(std::int32_t row, std::int32_t v) override;
};
