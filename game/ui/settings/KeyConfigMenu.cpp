/*
 * Lets the player rebind keyboard keys by giving CBindingConfigMenu a row-to-action table, a
 * layout and the keyboard lookups. Deciding on a key row starts a capture, whose key is read
 * through PollCapture. Bindings and presets are changed in map, and the confirm row ends with
 * StoreAndClose.
 */
#include "game/ui/settings/KeyConfigMenu.h"

#include "game/data/GameTextSet.h"
#include "game/sound/SoundPlay.h"
#include "source/system/CheckedFormat.h"
#include "source/system/PadManager.h"

#include <cstdio>

namespace {

// Indexed by row: row 0 binds action 17. LabelRow counts its labels up in the same order, so row
// 22, action 5, has label 3265; reordering one means changing the other.
constexpr std::uint8_t kKeyRowActions[CMenuKeyConfig::kKeyRows] = {17, 16, 18, 19, 12, 13, 10, 11, 9, 15, 21, 20,
                                                                   22, 23, 2,  3,  0,  1,  8,  14, 7, 4,  5};
constexpr CBindingConfigMenu::Layout kKeyMenuLayout = {CMenuKeyConfig::kRows, CMenuKeyConfig::kKeyRows, 23, 7, 3212,
                                                       15, 0};
constexpr std::uint32_t kUnnamedKeyText = 3278;

} // namespace

CMenuKeyConfig::CMenuKeyConfig() : CBindingConfigMenu(kKeyMenuLayout, kKeyRowActions, keyPlates) {}

void CMenuKeyConfig::OnDecideRow(std::int32_t row) {
    if (row >= 0 && row < static_cast<std::int32_t>(kKeyRows)) {
        BeginCapture(row);
    } else if (row == 24 || row == 25) {
        ApplyKeyMapPreset(map, row == 24 ? 2 : 1);
        PlayDecideSE();
        ResetLayoutToConfirm();
    } else if (row == ConfirmRow()) {
        StoreAndClose();
    }
}

std::uint32_t CMenuKeyConfig::LabelRow(std::int32_t row) const {
    if (row >= 0 && row < static_cast<std::int32_t>(kKeyRows)) return 3243 + static_cast<std::uint32_t>(row);
    switch (row) {
    case 24: return 3279;
    case 25: return 3038;
    case 26: return 2802;
    default: return 0;
    }
}

std::uint8_t CMenuKeyConfig::BindingOf(std::uint8_t action) const { return GetKeyboardBinding(map, 0, action); }

std::uint8_t CMenuKeyConfig::ActionWith(std::uint8_t code) const { return FindKeyboardBinding(map, 0, code); }

// The constant 0 is the third argument here but the second in the two lookups above. All three use
// the same 0, so what is bound here is what the lookups read back.
void CMenuKeyConfig::Bind(std::uint8_t action, std::uint8_t code) { SetKeyboardBinding(map, action, 0, code); }

std::uint8_t CMenuKeyConfig::PollCapture() const { return PollCaptureOutputs().key; }

bool CMenuKeyConfig::StopsSoundOnBinding(bool ownInput) const {
    if (!ownInput) return false;
    // The row's own key may also be a menu button: its move or decide sound stops.
    const CPadManager* pads = CPadManager::Instance();
    constexpr std::uint32_t kMenuButtons = kButtonUp | kButtonDown | 0x400000u;
    return pads != nullptr && ((pads->GetHeld(0) | pads->GetPressed(0)) & kMenuButtons) != 0;
}

void CMenuKeyConfig::FormatKeyName(std::uint8_t code, char* out, std::uint32_t capacity) {
    if (capacity == 0) return;
    // The empty string is written first, so an unbound code returns with valid text. A capacity of
    // 0 must return earlier, since not even the terminator would fit.
    out[0] = '\0';
    if (code == kNoAction) return;
    const char* name = GameTextSet().GetText9(code);
    if (name != nullptr && name[0] != '\0') {
        std::snprintf(out, capacity, "%s", name);
        return;
    }
    FormatGameText(out, capacity, GameTextSet().GetGameText(kUnnamedKeyText), {FormatArg::Int(code)});
}
