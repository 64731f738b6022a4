/*
 * Lets the player rebind mouse buttons by giving CBindingConfigMenu fifteen rows, their actions
 * and the mouse lookups. Deciding on a button row starts a capture. Clearing, the preset and new
 * bindings all work on map, and the confirm row ends with StoreAndClose.
 */
#include "game/ui/settings/MouseConfigMenu.h"

#include "game/data/GameTextSet.h"
#include "game/sound/SoundPlay.h"
#include "source/system/CheckedFormat.h"
#include "source/system/PadManager.h"

#include <cstdio>

namespace {

constexpr std::uint8_t kMouseRowActions[CMenuMouseConfig::kButtonRows] = {12, 13, 10, 11, 9, 15, 2, 3,
                                                                          0,  1,  8,  14, 7, 4, 5};
// Listed one by one because the numbers jump from 3252 to 3257. Each is the label the key menu
// gives the same action: action 2 is row 14 there, and 3243 + 14 = 3257.
constexpr std::uint32_t kMouseRowLabels[CMenuMouseConfig::kButtonRows] = {3247, 3248, 3249, 3250, 3251,
                                                                          3252, 3257, 3258, 3259, 3260,
                                                                          3261, 3262, 3263, 3264, 3265};
constexpr CBindingConfigMenu::Layout kMouseMenuLayout = {CMenuMouseConfig::kRows, CMenuMouseConfig::kButtonRows, 15, 8,
                                                         3269, 7, 3};
constexpr std::uint32_t kNumberedButtonText = 3276;

} // namespace

CMenuMouseConfig::CMenuMouseConfig() : CBindingConfigMenu(kMouseMenuLayout, kMouseRowActions, buttonPlates) {}

void CMenuMouseConfig::OnDecideRow(std::int32_t row) {
    if (row >= 0 && row < static_cast<std::int32_t>(kButtonRows)) {
        BeginCapture(row);
    } else if (row == 16) {
        // Unlike the preset row below, clearing does not call ResetLayoutToConfirm.
        ClearMouseMap(map);
        PlayDecideSE();
    } else if (row == 17) {
        ApplyKeyMapPreset(map, 3);
        PlayDecideSE();
        ResetLayoutToConfirm();
    } else if (row == ConfirmRow()) {
        StoreAndClose();
    }
}

std::uint32_t CMenuMouseConfig::LabelRow(std::int32_t row) const {
    if (row >= 0 && row < static_cast<std::int32_t>(kButtonRows)) return kMouseRowLabels[row];
    switch (row) {
    case 16: return 3270;
    case 17: return 3038;
    case 18: return 2802;
    default: return 0;
    }
}

std::uint8_t CMenuMouseConfig::BindingOf(std::uint8_t action) const { return GetMouseBinding(map, action); }

std::uint8_t CMenuMouseConfig::ActionWith(std::uint8_t code) const { return FindMouseBinding(map, code); }

void CMenuMouseConfig::Bind(std::uint8_t action, std::uint8_t code) { SetMouseBinding(map, action, code); }

std::uint8_t CMenuMouseConfig::PollCapture() const { return PollCaptureOutputs().mouse; }

void CMenuMouseConfig::FormatButtonName(std::uint8_t code, char* out, std::uint32_t capacity) {
    if (capacity == 0) return;
    out[0] = '\0';
    // A 0 marks a button without a name of its own: code 3 goes on to the numbered text, while
    // code 8 gets 3274. Codes of 10 and above, 255 included, return before the table is indexed
    // and leave an empty string.
    constexpr std::uint32_t kNamed[10] = {3271, 3272, 3273, 0, 0, 0, 0, 0, 3274, 3275};
    if (code >= 10) return;
    if (kNamed[code] != 0) {
        std::snprintf(out, capacity, "%s", GameTextSet().GetGameText(kNamed[code]));
        return;
    }
    FormatGameText(out, capacity, GameTextSet().GetGameText(kNumberedButtonText), {FormatArg::Int(code)});
}
