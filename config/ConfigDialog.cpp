/*
 * Moves settings between the stored configuration, an array of values in each page, and the
 * controls of a view. User actions pull the controls back into the arrays, and OK writes the
 * arrays out. Both pages walk the layout tables, so a row's index in its table is also its index
 * in the array. The UI text source points into the game page's array, so a language changed there
 * shows at the next relabel.
 */
#include "config/ConfigDialog.h"

#include "config/ConfigSettings.h"
#include "config/UiText.h"

namespace {

constexpr std::uint32_t kTitleRow = 1;
constexpr std::uint32_t kRestoreDefaultsRow = 2;
constexpr std::uint32_t kOkRow = 3;
constexpr std::uint32_t kCancelRow = 4;
constexpr std::uint32_t kFirstTabRow = 5;
constexpr std::uint32_t kGameRunningRow = 49;

// The game page's rows and the settings they hold, in saving order.
constexpr struct {
    // Index into the page's values, not a control id. Compatibility mode is absent because it has
    // its own read and write functions.
    std::uint32_t row;
    SettingId id;
} kGamePageSettings[] = {
    {CDlgTabGraphicConfig::kResolution, SettingId::Resolution}, {CDlgTabGraphicConfig::kFullScreen, SettingId::WindowMode},
    {CDlgTabGraphicConfig::kFrameRate, SettingId::Vsync},       {CDlgTabGraphicConfig::kMovies, SettingId::MovieMode},
    {CDlgTabGraphicConfig::kPadDecide, SettingId::PadDecide},   {CDlgTabGraphicConfig::kLanguage, SettingId::Language},
};

} // namespace

// --- pages ---

void CConfigPage::TakeValues() {
    const ConfigPageLayout& layout = PageLayout(m_page);
    for (std::uint32_t r = 0; r < layout.count; ++r) {
        const ConfigRow& row = layout.rows[r];
        if (row.listId) {
            const std::int32_t selected = m_view.GetListSelection(m_page, row.listId);
            // Without a selection the view returns -1, and the row keeps its earlier value; a row
            // with no radio checked does the same.
            if (selected >= 0) m_values[r] = static_cast<std::uint32_t>(selected);
            continue;
        }
        for (std::uint32_t i = 0; i < row.radioCount; ++i)
            if (m_view.IsRadioChecked(m_page, row.radios[i].id)) m_values[r] = i;
    }
}

void CConfigPage::ShowValues() {
    const ConfigPageLayout& layout = PageLayout(m_page);
    for (std::uint32_t r = 0; r < layout.count; ++r) {
        const ConfigRow& row = layout.rows[r];
        if (row.listId) {
            m_view.SetListSelection(m_page, row.listId, static_cast<std::int32_t>(m_values[r]));
            continue;
        }
        // Sets every radio so the old mark is cleared. A value of 5 in a row of three leaves all
        // unchecked, and TakeValues then keeps the 5.
        for (std::uint32_t i = 0; i < row.radioCount; ++i) m_view.SetRadioChecked(m_page, row.radios[i].id, i == m_values[r]);
    }
}

void CConfigPage::Relabel() {
    const ConfigPageLayout& layout = PageLayout(m_page);
    for (std::uint32_t r = 0; r < layout.count; ++r) {
        const ConfigRow& row = layout.rows[r];
        m_view.SetControlText(m_page, row.labelId, GetUiText(row.labelRow));
        for (std::uint32_t i = 0; i < row.radioCount; ++i)
            m_view.SetControlText(m_page, row.radios[i].id, GetUiText(row.radios[i].textRow));
        if (row.noteId) m_view.SetControlText(m_page, row.noteId, GetUiText(row.noteRow));
    }
}

// Entries go in by value, so an entry's index is the value it stands for. Existing entries are not
// cleared first.
bool CConfigPage::FillList(std::uint32_t r) {
    const ConfigRow& row = PageLayout(m_page).rows[r];
    for (std::uint32_t i = 0; i < row.listRows; ++i)
        if (!m_view.AppendListItem(m_page, row.listId, GetUiText(row.firstListRow + i))) return false;
    return true;
}

void CDlgTabGraphicConfig::LoadFromRegistry() {
    for (const auto& setting : kGamePageSettings) m_values[setting.row] = ReadSettingValue(setting.id);
    m_values[kCompat] = ReadWin7CompatMode();
}

void CDlgTabGraphicConfig::InitPage() {
    // The lists need their entries before ShowValues can select one by index. A failed fill leaves
    // the row's loaded value in place.
    if (FillList(kResolution)) {
        m_values[kResolution] = ReadSettingValue(SettingId::Resolution);
        if (FillList(kLanguage)) m_values[kLanguage] = ReadSettingValue(SettingId::Language);
    }
    ShowValues();
}

// Changes the page only; the store waits for OK. The UI texts follow the language set here, so the
// caller relabels afterwards.
void CDlgTabGraphicConfig::SetDefaults() {
    m_values[kResolution] = FindBestResolutionIndex();
    m_values[kFullScreen] = 0;
    m_values[kFrameRate] = 0;
    m_values[kMovies] = 0;
    m_values[kPadDecide] = DefaultPadDecide();
    m_values[kLanguage] = LanguageFromSystem();
    m_values[kCompat] = 1;
    ShowValues();
}

void CDlgTabGraphicConfig::SaveToRegistry() {
    for (const auto& setting : kGamePageSettings) WriteSettingValue(setting.id, m_values[setting.row]);
    WriteWin7CompatMode(m_values[kCompat]);
}

// Fills the quality values, which start at index 1 behind the preset. Callers do not come here
// with Custom, which stands for the values already in the rows.
void CDlgTabDetailConfig::ApplyPreset() { ApplyQualityPreset(m_values[kPreset], &m_values[1]); }

void CDlgTabDetailConfig::InitPage() {
    if (FillList(kPreset)) {
        m_values[kPreset] = ReadSettingValue(SettingId::Setting);
        // Only Custom reads the stored quality values; for another preset they are derived again,
        // and stored ones that disagree are ignored.
        if (m_values[kPreset] == kCustom) {
            for (std::uint32_t i = 0; i < kQualityValueCount; ++i) m_values[1 + i] = ReadSettingValue(kQualityValues[i]);
        } else {
            ApplyPreset();
        }
    }
    ShowValues();
}

void CDlgTabDetailConfig::SetDefaults() {
    m_values[kPreset] = 1;
    ApplyPreset();
    ShowValues();
}

void CDlgTabDetailConfig::SaveToRegistry() {
    WriteSettingValue(SettingId::Setting, m_values[kPreset]);
    for (std::uint32_t i = 0; i < kQualityValueCount; ++i) WriteSettingValue(kQualityValues[i], m_values[1 + i]);
}

void CDlgTabDetailConfig::Relabel() {
    // The new texts go in below the old ones, which then leave from the top, so the
    // list is never empty and its selection is put back.
    const ConfigRow& row = PageLayout(m_page).rows[kPreset];
    // Read before the list changes. Four entries grow to eight, then four removals at index 0
    // leave the new texts at 0 to 3, where the old index fits again.
    const std::int32_t selected = m_view.GetListSelection(m_page, row.listId);
    FillList(kPreset);
    for (std::uint32_t i = 0; i < row.listRows; ++i) m_view.RemoveListItem(m_page, row.listId, 0);
    m_view.SetListSelection(m_page, row.listId, selected);
    CConfigPage::Relabel();
}

// Switches the preset to Custom when a click really changes a quality value. If row 2 held 1 and
// its radio 1043 is clicked, TakeValues makes it 0 and the preset becomes 3; clicking the radio
// already chosen changes nothing.
void CDlgTabDetailConfig::OnRadioChanged(std::uint16_t id) {
    std::uint32_t before[16];
    for (std::uint32_t i = 0; i < 16; ++i) before[i] = m_values[i];
    TakeValues();
    const ConfigPageLayout& layout = PageLayout(m_page);
    for (std::uint32_t r = 1; r < layout.count; ++r) {
        const ConfigRow& row = layout.rows[r];
        bool clicked = false;
        for (std::uint32_t i = 0; i < row.radioCount; ++i) clicked = clicked || row.radios[i].id == id;
        if (clicked && m_values[kPreset] != kCustom && m_values[r] != before[r]) m_values[kPreset] = kCustom;
    }
    ShowValues();
}

void CDlgTabDetailConfig::OnPresetChange() {
    TakeValues();
    if (m_values[kPreset] != kCustom) ApplyPreset();
    ShowValues();
}

// --- dialog ---

CConfig_Dlg::CConfig_Dlg(IConfigDialogView& view) : m_view(view), m_gamePage(view), m_graphicsPage(view) {
    m_gamePage.LoadFromRegistry();
    m_view.SetHandler(this);
}

// The view holds a pointer to this dialog and the text source one into its game page, so both are
// cleared here. The view must outlive the dialog.
CConfig_Dlg::~CConfig_Dlg() {
    m_view.SetHandler(nullptr);
    SetUiTextLanguageSource(nullptr);
}

void CConfig_Dlg::OnInitDialog() {
    m_view.InsertTab(0, GetUiText(kFirstTabRow));
    m_view.InsertTab(1, GetUiText(kFirstTabRow + 1));
    SelectTabAndShow(0);
    // Set before the pages fill their lists, so those entries use the stored language. The tabs
    // already inserted get their texts renewed by RelabelAll below.
    SetUiTextLanguageSource(m_gamePage.LanguageValue());
    m_gamePage.InitPage();
    m_graphicsPage.InitPage();
    RelabelAll();
}

void CConfig_Dlg::SelectTabAndShow(std::int32_t tab) {
    m_view.SelectTab(tab);
    // The view does not report selections made by code, so the pages are switched here directly.
    OnTabSelChange();
}

void CConfig_Dlg::OnTabSelChange() {
    const std::int32_t tab = m_view.GetSelectedTab();
    m_view.ShowPage(kGamePage, tab == 0);
    m_view.ShowPage(kGraphicsPage, tab == 1);
}

void CConfig_Dlg::RelabelAll() {
    // Remembered first because the tabs are removed below; -1 falls back to the first tab.
    const std::int32_t tab = m_view.GetSelectedTab();
    m_view.SetTitle(GetUiText(kTitleRow));
    m_view.SetControlText(kDialogControls, ConfigIds::kRestoreDefaults, GetUiText(kRestoreDefaultsRow));
    m_view.SetControlText(kDialogControls, ConfigIds::kOk, GetUiText(kOkRow));
    m_view.SetControlText(kDialogControls, ConfigIds::kCancel, GetUiText(kCancelRow));
    m_view.RemoveAllTabs();
    m_view.InsertTab(0, GetUiText(kFirstTabRow));
    m_view.InsertTab(1, GetUiText(kFirstTabRow + 1));
    m_gamePage.Relabel();
    m_graphicsPage.Relabel();
    SelectTabAndShow(tab < 0 ? 0 : tab);
}

// One look at the game: both pages are saved, or neither and the warning says so.
void CConfig_Dlg::OnOK() {
    m_gamePage.TakeValues();
    m_graphicsPage.TakeValues();
    if (IsGameRunning()) {
        m_view.ShowMessage(GetUiText(kGameRunningRow), true);
    } else {
        m_gamePage.SaveToRegistry();
        m_graphicsPage.SaveToRegistry();
    }
    // Closes after the warning too, which drops the edits.
    m_view.Close();
}

void CConfig_Dlg::OnCancel() { m_view.Close(); }

void CConfig_Dlg::OnRestoreDefaults() {
    const std::int32_t tab = m_view.GetSelectedTab();
    m_gamePage.SetDefaults();
    m_graphicsPage.SetDefaults();
    RelabelAll(); // the default language may differ
    SelectTabAndShow(tab < 0 ? 0 : tab);
}

void CConfig_Dlg::OnButton(std::uint16_t id) {
    if (id == ConfigIds::kOk) OnOK();
    else if (id == ConfigIds::kCancel) OnCancel();
    else if (id == ConfigIds::kRestoreDefaults) OnRestoreDefaults();
}

void CConfig_Dlg::OnRadioClicked(std::int32_t page, std::uint16_t id) {
    // Game page radios need no reaction; the next TakeValues picks them up.
    if (page == kGraphicsPage) m_graphicsPage.OnRadioChanged(id);
}

void CConfig_Dlg::OnListSelChange(std::int32_t page, std::uint16_t id) {
    if (page == kGamePage && id == ConfigIds::kLanguageList) {
        // Puts the new language where the text source points before any text is fetched again.
        m_gamePage.TakeValues();
        RelabelAll();
    } else if (page == kGraphicsPage && id == ConfigIds::kPresetList) {
        m_graphicsPage.OnPresetChange();
    }
}
