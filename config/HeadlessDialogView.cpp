/*
 * Keeps a whole configuration dialog in maps keyed by page and control id, so it can be driven and
 * read without a window. The constructor takes the radios and lists from the page layout; later
 * calls look them up and do nothing for an unknown id, while a text can be set for any id. The
 * click and choose methods change the state through the same setters and then call the handler, if
 * one is set.
 */
#include "config/HeadlessDialogView.h"

#include "config/ConfigLayout.h"

HeadlessDialogView::HeadlessDialogView() {
    // The controls exist from the start, empty, as the dialog templates make them.
    for (std::int32_t page = 0; page < static_cast<std::int32_t>(kConfigPageCount); ++page) {
        const ConfigPageLayout& layout = PageLayout(page);
        for (std::uint32_t r = 0; r < layout.count; ++r) {
            const ConfigRow& row = layout.rows[r];
            if (row.listId) m_lists[{page, row.listId}] = List{};
            for (std::uint32_t i = 0; i < row.radioCount; ++i) m_checked[{page, row.radios[i].id}] = false;
        }
    }
}

void HeadlessDialogView::SetControlText(std::int32_t page, std::uint16_t id, const char16_t* text) {
    // Null is stored as an empty text, and the entry still counts as set in TextControls.
    m_texts[{page, id}] = text ? text : u"";
}

// Changes this one radio only. The rest of the group stays as it is, so a caller moving the check
// must also uncheck the old radio; ClickRadio does that for the whole row.
void HeadlessDialogView::SetRadioChecked(std::int32_t page, std::uint16_t id, bool checked) {
    auto it = m_checked.find({page, id});
    if (it != m_checked.end()) it->second = checked;
}

bool HeadlessDialogView::IsRadioChecked(std::int32_t page, std::uint16_t id) const {
    auto it = m_checked.find({page, id});
    return it != m_checked.end() && it->second;
}

bool HeadlessDialogView::AppendListItem(std::int32_t page, std::uint16_t id, const char16_t* text) {
    auto it = m_lists.find({page, id});
    if (it == m_lists.end()) return false;
    it->second.items.push_back(text ? text : u"");
    return true;
}

void HeadlessDialogView::RemoveListItem(std::int32_t page, std::uint16_t id, std::int32_t index) {
    auto it = m_lists.find({page, id});
    if (it == m_lists.end() || index < 0 || index >= static_cast<std::int32_t>(it->second.items.size())) return;
    List& list = it->second;
    // With four entries and selection 2, removing entry 0 makes the selection 1, removing entry 2
    // makes it -1, and removing entry 3 leaves it at 2.
    list.items.erase(list.items.begin() + index);
    // Entries keep their selection as they move up; the removed one loses it.
    if (list.selection == index) list.selection = -1;
    else if (list.selection > index) --list.selection;
}

std::int32_t HeadlessDialogView::GetListSelection(std::int32_t page, std::uint16_t id) const {
    auto it = m_lists.find({page, id});
    return it == m_lists.end() ? -1 : it->second.selection;
}

void HeadlessDialogView::SetListSelection(std::int32_t page, std::uint16_t id, std::int32_t index) {
    auto it = m_lists.find({page, id});
    if (it == m_lists.end()) return;
    const bool valid = index >= 0 && index < static_cast<std::int32_t>(it->second.items.size());
    // An index outside the list clears the selection, unlike SelectTab, which keeps the old tab.
    it->second.selection = valid ? index : -1;
}

void HeadlessDialogView::RemoveAllTabs() {
    m_tabs.clear();
    m_selectedTab = -1;
}

void HeadlessDialogView::InsertTab(std::int32_t index, const char16_t* text) {
    // An index outside 0 to the current count appends the tab at the end.
    if (index < 0 || index > static_cast<std::int32_t>(m_tabs.size())) index = static_cast<std::int32_t>(m_tabs.size());
    m_tabs.insert(m_tabs.begin() + index, text ? text : u"");
    // The first tab inserted after a clear becomes the selected one.
    if (m_selectedTab < 0) m_selectedTab = 0;
}

void HeadlessDialogView::SelectTab(std::int32_t index) {
    if (index >= 0 && index < static_cast<std::int32_t>(m_tabs.size())) m_selectedTab = index;
}

void HeadlessDialogView::ShowPage(std::int32_t page, bool shown) {
    if (page >= 0 && page < 2) m_pageShown[page] = shown;
}

void HeadlessDialogView::ClickRadio(std::int32_t page, std::uint16_t id) {
    const ConfigRow* row = FindConfigRow(page, id);
    // FindConfigRow also accepts label and list ids; the second test drops those, since only
    // radios are in m_checked.
    if (!row || !m_checked.count({page, id})) return;
    for (std::uint32_t i = 0; i < row->radioCount; ++i) SetRadioChecked(page, row->radios[i].id, row->radios[i].id == id);
    if (m_handler) m_handler->OnRadioClicked(page, id);
}

void HeadlessDialogView::ChooseListItem(std::int32_t page, std::uint16_t id, std::int32_t index) {
    // The handler is told even when the index is invalid or unchanged; after an invalid one it
    // reads a selection of -1.
    SetListSelection(page, id, index);
    if (m_handler) m_handler->OnListSelChange(page, id);
}

void HeadlessDialogView::ClickButton(std::uint16_t id) {
    if (m_handler) m_handler->OnButton(id);
}

void HeadlessDialogView::ClickTab(std::int32_t index) {
    // A bad index keeps the current tab, but the handler is still called.
    SelectTab(index);
    if (m_handler) m_handler->OnTabSelChange();
}

std::u16string HeadlessDialogView::Text(std::int32_t page, std::uint16_t id) const {
    auto it = m_texts.find({page, id});
    return it == m_texts.end() ? std::u16string() : it->second;
}

std::vector<std::u16string> HeadlessDialogView::ListItems(std::int32_t page, std::uint16_t id) const {
    auto it = m_lists.find({page, id});
    return it == m_lists.end() ? std::vector<std::u16string>() : it->second.items;
}

bool HeadlessDialogView::IsPageShown(std::int32_t page) const { return page >= 0 && page < 2 && m_pageShown[page]; }

// The id may be that of any control of the row, its label included. If several radios are checked,
// the first in row order counts; with only the third checked the result is 2.
std::int32_t HeadlessDialogView::CheckedPosition(std::int32_t page, std::uint16_t id) const {
    const ConfigRow* row = FindConfigRow(page, id);
    if (!row) return -1;
    for (std::uint32_t i = 0; i < row->radioCount; ++i)
        if (IsRadioChecked(page, row->radios[i].id)) return static_cast<std::int32_t>(i);
    return -1;
}

std::vector<std::pair<std::int32_t, std::uint16_t>> HeadlessDialogView::TextControls() const {
    std::vector<Key> keys;
    // The map is ordered by page and then id, so the dialog's own controls, on page -1, come
    // first.
    for (const auto& entry : m_texts) keys.push_back(entry.first);
    return keys;
}
