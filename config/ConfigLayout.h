#pragma once
// The controls of the configuration dialog: the dialog's own buttons and tabs, and
// the rows of its two pages. Each row is a label and either a radio group (value: the
// position of the checked radio) or a list (value: the selected index). Control ids
// are unique within a page; texts are UI-text rows.
#include <cstdint>

namespace ConfigIds {
constexpr std::uint16_t kOk = 1;
constexpr std::uint16_t kCancel = 2;
constexpr std::uint16_t kRestoreDefaults = 1004;
constexpr std::uint16_t kTabs = 1006;
constexpr std::uint16_t kResolutionList = 1029;
constexpr std::uint16_t kLanguageList = 1071;
constexpr std::uint16_t kPresetList = 1050;
} // namespace ConfigIds

// The page of a control; the dialog's own controls are on kDialogControls.
enum ConfigPage : std::int32_t { kDialogControls = -1, kGamePage = 0, kGraphicsPage = 1 };
constexpr std::uint32_t kConfigPageCount = 2;

struct ConfigRadio {
    std::uint16_t id;
    std::uint16_t textRow;
};

struct ConfigRow {
    std::uint16_t labelId;
    std::uint16_t labelRow;
    std::uint16_t listId;       // 0: the row is a radio group
    std::uint16_t firstListRow; // a list's entries: this row and the next listRows - 1
    std::uint16_t listRows;
    const ConfigRadio* radios;
    std::uint8_t radioCount;
    bool stacked;               // radios one above the other
    std::uint16_t noteId;       // a text under the row, 0 for none
    std::uint16_t noteRow;
};

struct ConfigPageLayout {
    const ConfigRow* rows;
    std::uint32_t count;
};

const ConfigPageLayout& PageLayout(std::int32_t page);
// The row holding a control of the page (label, radio or list), or null.
const ConfigRow* FindConfigRow(std::int32_t page, std::uint16_t id);
