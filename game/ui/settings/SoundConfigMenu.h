#pragma once
// The four volume levels of the options record. Unlike the other options menus each
// step reaches the sound managers at once, so the player hears the level while still
// editing; a new voice level also plays one sample line of the current leader.
#include "game/ui/settings/OptionPlates.h"
#include "game/ui/settings/OptionsMenu.h"

class CMenuSoundConfig : public COptionsMenu {
public:
    static constexpr std::uint32_t kOptionRows = 4;
    static constexpr std::int32_t kVoiceRow = 3;
    static constexpr std::int32_t kDefaultLevel = 8;

    CMenuSoundConfig();

    void OnCancel() override;
    void OnDecideRow(std::int32_t row) override;
    void LoadValues() override;
    void StoreValues() override;
    void ResetValues() override;
    void StepValue(std::int32_t row, bool left) override;
    std::uint32_t LabelRow(std::int32_t row) const override;
    CListLinePlate* PlateOfRow(std::int32_t row) override;
    // Rows 0 and 1 to the music manager's two levels, row 2 to the sound effects,
    // row 3 to the voices.
    void ApplyVolumes();

    CVolumePlate plates[kOptionRows];

protected:
    void SetupPlates() override;
    void ShowValue(std::int32_t row, std::int32_t v) override;

private:
    void PlaySampleVoice();
};
