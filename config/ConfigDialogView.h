#pragma once
// What the dialog logic needs of a window system. A view builds the controls of
// ConfigLayout.h with empty texts; the dialog sets every text and value. A view
// reports user actions only, never the effects of its own setters: showing values
// must not read as a click, nor relabelling a list as a choice.
#include <cstdint>

class IConfigDialogHandler {
public:
    virtual ~IConfigDialogHandler() = default;
    virtual void OnButton(std::uint16_t id) = 0;            // OK, Cancel, Restore Defaults
    virtual void OnTabSelChange() = 0;
    virtual void OnRadioClicked(std::int32_t page, std::uint16_t id) = 0;
    virtual void OnListSelChange(std::int32_t page, std::uint16_t id) = 0;
};

class IConfigDialogView {
public:
    virtual ~IConfigDialogView() = default;
    virtual void SetHandler(IConfigDialogHandler* handler) = 0;

    virtual void SetTitle(const char16_t* text) = 0;
    // Labels, radios, notes and the dialog's buttons.
    virtual void SetControlText(std::int32_t page, std::uint16_t id, const char16_t* text) = 0;
    virtual void SetRadioChecked(std::int32_t page, std::uint16_t id, bool checked) = 0;
    virtual bool IsRadioChecked(std::int32_t page, std::uint16_t id) const = 0;

    // False when the entry could not be added.
    virtual bool AppendListItem(std::int32_t page, std::uint16_t id, const char16_t* text) = 0;
    virtual void RemoveListItem(std::int32_t page, std::uint16_t id, std::int32_t index) = 0;
    // -1 without a selection.
    virtual std::int32_t GetListSelection(std::int32_t page, std::uint16_t id) const = 0;
    virtual void SetListSelection(std::int32_t page, std::uint16_t id, std::int32_t index) = 0;

    virtual void RemoveAllTabs() = 0;
    virtual void InsertTab(std::int32_t index, const char16_t* text) = 0;
    virtual std::int32_t GetSelectedTab() const = 0;
    virtual void SelectTab(std::int32_t index) = 0;
    virtual void ShowPage(std::int32_t page, bool shown) = 0;

    // A modal message with the application's name as caption.
    virtual void ShowMessage(const char16_t* text, bool warning) = 0;
    // Ends the dialog.
    virtual void Close() = 0;
};
