#pragma once
// The pattern of the menus over the options record that travels with the save data:
// the option rows, then a restore-defaults row and a confirm row. The values are
// copied from the record when the menu is set up, stepped with left and right inside
// each row's range without wrapping (the move sound only on a change), and written
// back on every way out, by the confirm row and by cancel alike. The menus never write
// the save file: the record reaches it with the next save.
#include "game/ui/settings/SettingsMenu.h"

#include <cstdint>

class COptionsMenu : public CSettingsMenu {
public:
    static constexpr std::uint32_t kMaxOptionRows = 8;
    static constexpr float kDefaultX = 540.0f, kDefaultY = 124.0f;

    COptionsMenu(std::uint32_t optionRows, std::uint32_t playLogField, std::uint32_t headingRow, float x, float y);

    void Setup() override;
    void BuildItems() override;
    void DrawMain() override;
    void OnCancel() override;
    void OnDecideRow(std::int32_t row) override;

    virtual void LoadValues() = 0;
    virtual void StoreValues() = 0;
    virtual void ResetValues() = 0;

    std::int32_t RestoreRow() const { return static_cast<std::int32_t>(m_optionRows); }
    std::int32_t ConfirmRow() const { return static_cast<std::int32_t>(m_optionRows) + 1; }
    std::int32_t Value(std::int32_t row) const {
        return row >= 0 && row < static_cast<std::int32_t>(m_optionRows) ? values[row] : -1;
    }

    std::int32_t values[kMaxOptionRows];

protected:
    // Each menu sets its plates up with their kinds, offsets and ranges.
    virtual void SetupPlates() = 0;
    // The row's value and its plate take v.
    virtual void ShowValue(std::int32_t row, std::int32_t v) = 0;
    // One step within lo..hi; the move sound when the value changed. True on a change.
    bool StepWithin(std::int32_t row, bool left, std::int32_t lo, std::int32_t hi);
    void MoveCursorToConfirm() { list.SelectValue(ConfirmRow()); }

private:
    std::uint32_t m_optionRows;
    std::uint32_t m_headingRow;
};
