#pragma once
// A dialog view without a window system, for tests and headless runs: controls by
// page and id with readable texts and states, and user actions that report to the
// handler as a window system would (a click checks its radio and unchecks the rest
// of its group first). Setters never report.
#include "config/ConfigDialogView.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class HeadlessDialogView final : public IConfigDialogView {
public:
    struct Message {
        std::u16string text;
        bool warning;
    };

    HeadlessDialogView();

    void SetHandler(IConfigDialogHandler* handler) override { m_handler = handler; }
    void SetTitle(const char16_t* text) override { m_title = text; }
    void SetControlText(std::int32_t page, std::uint16_t id, const char16_t* text) override;
    void SetRadioChecked(std::int32_t page, std::uint16_t id, bool checked) override;
    bool IsRadioChecked(std::int32_t page, std::uint16_t id) const override;
    bool AppendListItem(std::int32_t page, std::uint16_t id, const char16_t* text) override;
    void RemoveListItem(std::int32_t page, std::uint16_t id, std::int32_t index) override;
    std::int32_t GetListSelection(std::int32_t page, std::uint16_t id) const override;
    void SetListSelection(std::int32_t page, std::uint16_t id, std::int32_t index) override;
    void RemoveAllTabs() override;
    void InsertTab(std::int32_t index, const char16_t* text) override;
    std::int32_t GetSelectedTab() const override { return m_selectedTab; }
    void SelectTab(std::int32_t index) override;
    void ShowPage(std::int32_t page, bool shown) override;
    void ShowMessage(const char16_t* text, bool warning) override { m_messages.push_back({text, warning}); }
    void Close() override { m_closed = true; }

    // User actions.
    void ClickRadio(std::int32_t page, std::uint16_t id);
    void ChooseListItem(std::int32_t page, std::uint16_t id, std::int32_t index);
    void ClickButton(std::uint16_t id);
    void ClickTab(std::int32_t index);

    // What a user would see.
    const std::u16string& Title() const { return m_title; }
    std::u16string Text(std::int32_t page, std::uint16_t id) const;
    std::vector<std::u16string> ListItems(std::int32_t page, std::uint16_t id) const;
    const std::vector<std::u16string>& Tabs() const { return m_tabs; }
    bool IsPageShown(std::int32_t page) const;
    // The position of the checked radio of the group holding `id`, -1 for none.
    std::int32_t CheckedPosition(std::int32_t page, std::uint16_t id) const;
    const std::vector<Message>& Messages() const { return m_messages; }
    bool IsClosed() const { return m_closed; }
    // Every (page, id) whose text is set, for checks over all controls.
    std::vector<std::pair<std::int32_t, std::uint16_t>> TextControls() const;

private:
    using Key = std::pair<std::int32_t, std::uint16_t>;
    struct List {
        std::vector<std::u16string> items;
        std::int32_t selection = -1;
    };

    IConfigDialogHandler* m_handler = nullptr;
    std::u16string m_title;
    std::map<Key, std::u16string> m_texts;
    std::map<Key, bool> m_checked;
    std::map<Key, List> m_lists;
    std::vector<std::u16string> m_tabs;
    std::int32_t m_selectedTab = -1;
    bool m_pageShown[2] = {};
    std::vector<Message> m_messages;
    bool m_closed = false;
};
