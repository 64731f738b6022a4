/*
 * Edits thirteen settings held in values, one per row that has a setting, and writes them to the
 * system settings when the player confirms or cancels. Setup loads them, Open copies them into
 * snapshot, and StoreValues compares the two to decide whether anything needs saving. The preset
 * row and the nine detail rows drive each other through presetLink: choosing a preset fills the
 * details, and changing a linked detail turns the preset to custom. Rows and values are numbered
 * differently, so access goes through ValueIndexOf.
 */
#include "game/ui/settings/GraphicConfigMenu.h"

#include "game/sound/SoundPlay.h"
#include "game/ui/list/SortOrders.h"
#include "source/system/DeviceSetupDisplay.h"
#include "source/system/Settings.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr std::uint32_t kGraphicMenuPlayLog = 6;
constexpr float kGraphicWindowWidth = 1260.0f, kGraphicWindowHeight = 892.0f;
constexpr std::int32_t kNoSetting = -1;

struct GraphicRow {
    std::uint32_t label;
    std::int32_t setting; // SettingId, or -1
    std::int32_t maximum; // -1: the resolution limit
    std::int32_t plateKind;
};

// Indexed by row, so the order must match the row constants of the class. Rows with kNoSetting
// must stay outside ValueIndexOf, or the loops below would use -1 as a setting and as a plate
// kind.
constexpr GraphicRow kGraphicRows[CMenuGraphicConfig::kRows] = {
    {3214, static_cast<std::int32_t>(SettingId::WindowMode), 1, 0},
    {3215, static_cast<std::int32_t>(SettingId::Resolution), -1, 5},
    {3216, static_cast<std::int32_t>(SettingId::Vsync), 2, 1},
    {3217, static_cast<std::int32_t>(SettingId::Setting), 3, 4},
    {0, kNoSetting, 0, -1},
    {3218, static_cast<std::int32_t>(SettingId::Character), 2, 2},
    {3219, static_cast<std::int32_t>(SettingId::Fog), 2, 2},
    {3220, static_cast<std::int32_t>(SettingId::Texture), 2, 2},
    {3221, static_cast<std::int32_t>(SettingId::Shadow), 3, 3},
    {3222, static_cast<std::int32_t>(SettingId::HBAO), 3, 3},
    {3223, static_cast<std::int32_t>(SettingId::RLR), 3, 3},
    {3224, static_cast<std::int32_t>(SettingId::LightShaft), 1, 0},
    {3225, static_cast<std::int32_t>(SettingId::PARTICLE), 2, 2},
    {3226, static_cast<std::int32_t>(SettingId::Shader), 2, 2},
    {0, kNoSetting, 0, -1},
    {3038, kNoSetting, 0, -1},
    {2802, kNoSetting, 0, -1},
};

// Rows 5..13 under presets 0, 1 and 2.
constexpr std::int32_t kMenuPresets[3][9] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 1, 0, 2, 1, 1, 0, 1, 1},
    {2, 2, 2, 3, 3, 3, 1, 2, 2},
};

constexpr float kArrowSpans[6] = {284.0f, 408.0f, 408.0f, 532.0f, 612.0f, 160.0f};

// Rows 0..3 are values 0..3, rows 5..13 values 4..12; -1 for other rows.
std::int32_t ValueIndexOf(std::int32_t row) {
    if (row >= 0 && row < 4) return row;
    if (row >= CMenuGraphicConfig::kFirstDetailRow && row <= CMenuGraphicConfig::kLastDetailRow) return row - 1;
    return -1;
}

// What a row without a choice is stored as.
std::uint32_t FallbackOf(std::int32_t row, std::int32_t value) {
    // The resolution row passes on its shown value, which is -1 when there is no choice; a Shadow
    // row without a choice is stored as 1 by the default case.
    switch (static_cast<SettingId>(kGraphicRows[row].setting)) {
    case SettingId::WindowMode: return 0;
    case SettingId::Resolution: return ResolutionSettingToIndex(value);
    case SettingId::Vsync: return 0;
    case SettingId::Setting: return 1;
    case SettingId::LightShaft: return 0;
    default: return 1;
    }
}

} // namespace

CMenuGraphicConfig::CMenuGraphicConfig() : CSettingsMenu(kRows, 12, kGraphicMenuPlayLog, 340.0f, 124.0f) {
    std::fill(std::begin(values), std::end(values), -1);
    std::fill(std::begin(snapshot), std::end(snapshot), -1);
}

void CMenuGraphicConfig::Setup() {
    CMenuWindow::Setup();
    windowX = placeRight ? 490.0f : 340.0f;
    windowY = 124.0f;
    SetupWindow(kGraphicWindowWidth, kGraphicWindowHeight, 196.0f, 660.0f, 40.0f, 60.0f, 20.0f, 12.0f);
    // Under the list, inside the window (the window reaches close to the screen's bottom).
    PlaceHelpBoard(40.0f, 196.0f + 660.0f + 4.0f - windowY, kGraphicWindowWidth - 80.0f, 144.0f);
    // The limit has to be known before LoadValues, which checks the stored resolution against it;
    // the cap at kResolutionCount - 1 keeps it a valid index.
    resolutionLimit = std::min<std::uint32_t>(FindBestResolutionIndex(), kResolutionCount - 1);
    for (std::int32_t row = 0; row < kRows; ++row) {
        const std::int32_t i = ValueIndexOf(row);
        if (i < 0) continue;
        CGraphicConfigPlate& plate = plates[i];
        const std::int32_t kind = kGraphicRows[row].plateKind;
        plate.Reset();
        plate.offset[0] = 536.0f;
        plate.offset[1] = 10.0f;
        plate.kind = kind;
        plate.choiceCount = CGraphicConfigPlate::ChoiceCountOf(kind);
        plate.span = kArrowSpans[kind];
    }
    heading.Layout(3211, windowX, windowY, kGraphicWindowWidth);
    LoadValues();
}

void CMenuGraphicConfig::BuildItems() {
    for (std::int32_t row = 0; row < kRows; ++row) list.AddValueItem(row);
}

std::int32_t CMenuGraphicConfig::RowMaximum(std::int32_t row) const {
    const std::int32_t m = kGraphicRows[row].maximum;
    return m < 0 ? static_cast<std::int32_t>(resolutionLimit) : m;
}

std::int32_t CMenuGraphicConfig::Value(std::int32_t row) const {
    const std::int32_t i = ValueIndexOf(row);
    return i >= 0 ? values[i] : -1;
}

void CMenuGraphicConfig::ShowValue(std::int32_t row, std::int32_t v) {
    const std::int32_t i = ValueIndexOf(row);
    if (i < 0) return;
    values[i] = v;
    plates[i].selection = v;
}

// The snapshot is taken from the values as LoadValues left them, so details replaced by a preset
// while loading do not count as a change.
void CMenuGraphicConfig::Open() {
    Open(true, false);
    SetInputFocus(true);
    TakeSnapshot();
}

void CMenuGraphicConfig::Close() {
    SetInputFocus(false);
    Open(false, false);
}

void CMenuGraphicConfig::TakeSnapshot() { std::copy(std::begin(values), std::end(values), std::begin(snapshot)); }

bool CMenuGraphicConfig::HasChanges() const {
    return !std::equal(std::begin(values), std::end(values), std::begin(snapshot));
}

void CMenuGraphicConfig::LoadValues() {
    const CSystemSettings& settings = GameSettings();
    for (std::int32_t row = 0; row < kRows; ++row) {
        if (ValueIndexOf(row) < 0) continue;
        const std::uint32_t stored = settings.Get(static_cast<SettingId>(kGraphicRows[row].setting));
        // A stored number above the row's maximum shows as no choice: a Vsync of 3 against a
        // maximum of 2 becomes -1.
        ShowValue(row, stored <= static_cast<std::uint32_t>(RowMaximum(row)) ? static_cast<std::int32_t>(stored) : -1);
    }
    // Runs after the loop because a preset of 0..2 overwrites the details just read; custom or no
    // preset leaves them as stored.
    ApplyPreset(Value(kPresetRow));
}

// Fills the details but does not show the preset itself, which is left to the callers. Under
// preset 1, row 8 takes kMenuPresets[1][3] = 2. A preset of -1 changes nothing, not even
// presetLink.
void CMenuGraphicConfig::ApplyPreset(std::int32_t preset) {
    if (preset >= 0 && preset < kCustomPreset) {
        for (std::int32_t row = kFirstDetailRow; row <= kLastDetailRow; ++row)
            ShowValue(row, kMenuPresets[preset][row - kFirstDetailRow]);
        presetLink = true;
    } else if (preset == kCustomPreset) {
        presetLink = false;
    }
}

void CMenuGraphicConfig::ResetValues() {
    ShowValue(0, 0);
    ShowValue(1, static_cast<std::int32_t>(std::min(FindBestResolutionIndex(), resolutionLimit)));
    ShowValue(2, 0);
    ShowValue(kPresetRow, 1);
    ApplyPreset(1);
}

void CMenuGraphicConfig::StepValue(std::int32_t row, bool left) {
    if (ValueIndexOf(row) < 0) return;
    const std::int32_t old = Value(row);
    // The ends do not wrap. From no choice, -1, either direction gives 0: right makes 0, and left
    // makes -2, which is clamped to 0.
    const std::int32_t next = std::clamp(left ? old - 1 : old + 1, 0, RowMaximum(row));
    ShowValue(row, next);
    if (next != old) PlaySystemSE0();
    if (row == kPresetRow) ApplyPreset(next);
    if (row >= kFirstDetailRow && next != old && presetLink) {
        ShowValue(kPresetRow, kCustomPreset);
        ApplyPreset(kCustomPreset);
    }
}

void CMenuGraphicConfig::StoreValues(bool apply) {
    if (!HasChanges()) return;
    CSystemSettings& settings = GameSettings();
    // Read before the loop overwrites it; the choice between toggling full screen and reapplying
    // the display mode rests on this comparison.
    const std::uint32_t oldWindowMode = settings.Get(SettingId::WindowMode);
    for (std::int32_t row = 0; row < kRows; ++row) {
        if (ValueIndexOf(row) < 0) continue;
        const std::int32_t v = Value(row);
        const std::uint32_t stored =
            v >= 0 && v <= RowMaximum(row) ? static_cast<std::uint32_t>(v) : FallbackOf(row, v);
        const SettingId id = static_cast<SettingId>(kGraphicRows[row].setting);
        if (id == SettingId::Vsync) {
            SetVsyncSetting(stored);
        } else {
            settings.Set(id, stored);
        }
    }
    SaveAllSettings(&settings);
    // The stored values become the new baseline, so a second call without further edits returns at
    // the top and does not rebuild the display again.
    TakeSnapshot();
    if (!apply) return;
    // A failed rebuild leaves the settings stored; the menu has nothing more to do.
    if (settings.Get(SettingId::WindowMode) != oldWindowMode) {
        (void)ToggleFullScreen();
    } else {
        (void)ApplyDisplayMode();
    }
}

void CMenuGraphicConfig::OnDecideRow(std::int32_t row) {
    if (row == kRestoreRow) {
        ResetValues();
        PlayDecideSE();
    } else if (row == kConfirmRow) {
        StoreValues(true);
        RequestClose();
        PlayDecideSE();
        return;
    }
    // Any row but confirm ends here, restore included: deciding moves the cursor to confirm
    // without storing anything.
    list.SelectValue(kConfirmRow);
    BindPlates();
}

// Cancelling keeps the edits: it stores and applies them just as the confirm row does. While the
// list scrolls, cancel is ignored.
void CMenuGraphicConfig::OnCancel() {
    if (scrolling) return;
    StoreValues(true);
    RequestClose();
    CMenuWindow::OnCancel();
}

void CMenuGraphicConfig::SkipSeparatorRow() { PassSeparatorRow(4, 14); }

void CMenuGraphicConfig::UpdateMain() {
    // Read before the base update, so code run inside it sees the state the frame started with;
    // the separator is passed afterwards, once the cursor may have moved.
    scrolling = list.IsScrolling();
    CSettingsMenu::UpdateMain();
    SkipSeparatorRow();
}

void CMenuGraphicConfig::DrawMain() {
    list.Draw();
    heading.Queue();
    // Both positions are windowX + 606, so the arrows follow the window: 340 + 606 = 946 and 490 +
    // 606 = 1096.
    const float arrowX = placeRight ? 1096.0f : 946.0f;
    const float up[2] = {arrowX, 184.0f}, down[2] = {arrowX, 844.0f};
    DrawScrollArrows(up, down, static_cast<std::int32_t>(GetTopRow()), 11, kRows);
}

std::uint32_t CMenuGraphicConfig::LabelRow(std::int32_t row) const {
    return row >= 0 && row < kRows ? kGraphicRows[row].label : 0;
}

CListLinePlate* CMenuGraphicConfig::PlateOfRow(std::int32_t row) {
    const std::int32_t i = ValueIndexOf(row);
    return i >= 0 ? &plates[i] : nullptr;
}
