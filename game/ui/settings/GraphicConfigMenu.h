#pragma once
// The graphics settings of the registry record: window mode, resolution, frame rate, a
// quality preset and nine details. A preset 0..2 sets the details (a detail changed
// under it turns the preset to custom). Leaving the menu with changes writes every row
// into the record (a row without a choice takes its fallback), saves the record and
// rebuilds the display; leaving it unchanged touches neither. Seventeen rows show on
// twelve lines; the cursor never rests on the two blank separators.
#include "game/ui/settings/OptionPlates.h"
#include "game/ui/settings/SettingsMenu.h"

#include <cstdint>

class CMenuGraphicConfig : public CSettingsMenu {
public:
    static constexpr std::uint32_t kValues = 13;
    static constexpr std::int32_t kRows = 17;
    static constexpr std::int32_t kPresetRow = 3;
    static constexpr std::int32_t kFirstDetailRow = 5;
    static constexpr std::int32_t kLastDetailRow = 13;
    static constexpr std::int32_t kRestoreRow = 15;
    static constexpr std::int32_t kConfirmRow = 16;
    static constexpr std::int32_t kCustomPreset = 3;

    CMenuGraphicConfig();

    void Setup() override;
    void BuildItems() override;
    void UpdateMain() override;
    void DrawMain() override;
    void OnCancel() override;
    void OnDecideRow(std::int32_t row) override;
    void StepValue(std::int32_t row, bool left) override;
    std::uint32_t LabelRow(std::int32_t row) const override;
    CListLinePlate* PlateOfRow(std::int32_t row) override;

    using CMenuWindow::Open;
    // Opens with the frame's focus and takes the snapshot changes are measured from.
    void Open();
    void Close();
    void TakeSnapshot();
    bool HasChanges() const;
    void LoadValues();
    // Nothing without changes; else the record, the registry and, with apply, the display.
    void StoreValues(bool apply);
    void ResetValues();
    void ApplyPreset(std::int32_t preset);
    // A separator under the cursor passes it on in the direction it came from.
    void SkipSeparatorRow();

    // The value of a setting row, -1 for no choice or a row without a setting.
    std::int32_t Value(std::int32_t row) const;
    static bool IsSeparatorRow(std::int32_t row) { return row == 4 || row == 14; }

    std::int32_t values[kValues];
    std::int32_t snapshot[kValues];
    bool presetLink = false;
    // Set by the owner before set-up: the window stands further right.
    bool placeRight = false;
    bool scrolling = false;
    // The highest resolution preset the display holds, read at set-up.
    std::uint32_t resolutionLimit = 0;
    CGraphicConfigPlate plates[kValues];

private:
    void ShowValue(std::int32_t row, std::int32_t v);
    std::int32_t RowMaximum(std::int32_t row) const;
};
