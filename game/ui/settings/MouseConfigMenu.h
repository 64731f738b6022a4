#pragma once
// The mouse buttons of the game actions: fifteen actions, buttons 0..9. A row without
// a button takes another action's button without a question, leaving that action
// without one.
#include "game/ui/settings/BindingConfigMenu.h"

class CMenuMouseConfig : public CBindingConfigMenu {
public:
    static constexpr std::uint32_t kRows = 19;
    static constexpr std::uint32_t kButtonRows = 15;

    CMenuMouseConfig();

    void OnDecideRow(std::int32_t row) override;
    std::uint32_t LabelRow(std::int32_t row) const override;
    std::uint8_t BindingOf(std::uint8_t action) const override;
    std::uint8_t ActionWith(std::uint8_t code) const override;
    void Bind(std::uint8_t action, std::uint8_t code) override;
    std::uint8_t PollCapture() const override;
    void FormatName(std::uint8_t code, char* out, std::uint32_t capacity) const override {
        FormatButtonName(code, out, capacity);
    }
    bool StopsSoundOnBinding(bool ownInput) const override {
        (void)ownInput;
        return true;
    }
    bool AsksWithoutBinding() const override { return false; }
    // Buttons 3..7 by number, so no two buttons share a name; nothing for 255.
    static void FormatButtonName(std::uint8_t code, char* out, std::uint32_t capacity);

    CMouseConfigPlate buttonPlates[kButtonRows];
};
