#pragma once
// The keyboard keys of the game actions (action 6 has no row and keeps its key).
#include "game/ui/settings/BindingConfigMenu.h"

class CMenuKeyConfig : public CBindingConfigMenu {
public:
    static constexpr std::uint32_t kRows = 27;
    static constexpr std::uint32_t kKeyRows = 23;

    CMenuKeyConfig();

    void OnDecideRow(std::int32_t row) override;
    std::uint32_t LabelRow(std::int32_t row) const override;
    std::uint8_t BindingOf(std::uint8_t action) const override;
    std::uint8_t ActionWith(std::uint8_t code) const override;
    void Bind(std::uint8_t action, std::uint8_t code) override;
    std::uint8_t PollCapture() const override;
    void FormatName(std::uint8_t code, char* out, std::uint32_t capacity) const override { FormatKeyName(code, out, capacity); }
    bool StopsSoundOnBinding(bool ownInput) const override;
    bool AsksWithoutBinding() const override { return true; }
    // The key-name row of the code; game text 3278 with the code when that row is
    // empty; nothing for 255 (unbound).
    static void FormatKeyName(std::uint8_t code, char* out, std::uint32_t capacity);

    CKeyConfigPlate keyPlates[kKeyRows];
};
