#pragma once
// The configuration dialog: a "Game Settings" page and a "Graphics Settings" page
// over the game's settings. Values live in the pages until OK, which writes both
// pages unless the game is running (then nothing is written and a warning shows);
// Cancel writes nothing. Every text comes from the UI-text tables in the language the
// game page has selected.
#include "config/ConfigDialogView.h"
#include "config/ConfigLayout.h"

#include <cstdint>

class CConfig_Dlg;

// One page: its values, one per layout row, moved to and from the controls.
class CConfigPage {
public:
    CConfigPage(IConfigDialogView& view, std::int32_t page) : m_view(view), m_page(page) {}
    virtual ~CConfigPage() = default;

    void TakeValues();
    void ShowValues();
    // The label, radio and note texts of every row.
    virtual void Relabel();
    std::uint32_t Value(std::uint32_t row) const { return m_values[row]; }

protected:
    // Appends the row's list entries; false at the first that fails.
    bool FillList(std::uint32_t row);

    IConfigDialogView& m_view;
    std::int32_t m_page;
    std::uint32_t m_values[16] = {};
};

// "Game Settings". Rows: full screen, resolution, frame rate, movies, controller
// layout, text language, compatibility mode.
class CDlgTabGraphicConfig final : public CConfigPage {
public:
    enum Row : std::uint32_t { kFullScreen, kResolution, kFrameRate, kMovies, kPadDecide, kLanguage, kCompat };
    explicit CDlgTabGraphicConfig(IConfigDialogView& view) : CConfigPage(view, kGamePage) {}

    void LoadFromRegistry();
    void InitPage();
    void SetDefaults();
    void SaveToRegistry();
    // The value the UI texts follow.
    const std::uint32_t* LanguageValue() const { return &m_values[kLanguage]; }
};

// "Graphics Settings". Rows: the preset (0 High, 1 Medium, 2 Low, 3 Custom), then the
// nine quality values.
class CDlgTabDetailConfig final : public CConfigPage {
public:
    static constexpr std::uint32_t kPreset = 0;
    static constexpr std::uint32_t kCustom = 3;
    explicit CDlgTabDetailConfig(IConfigDialogView& view) : CConfigPage(view, kGraphicsPage) {}

    void InitPage();
    void SetDefaults();
    void SaveToRegistry();
    void Relabel() override;
    void OnRadioChanged(std::uint16_t id);
    void OnPresetChange();

private:
    void ApplyPreset();
};

class CConfig_Dlg final : public IConfigDialogHandler {
public:
    // Reads the game page's values from the store.
    explicit CConfig_Dlg(IConfigDialogView& view);
    // Forgets the UI-text language source, which is a value of this dialog.
    ~CConfig_Dlg() override;
    CConfig_Dlg(const CConfig_Dlg&) = delete;
    CConfig_Dlg& operator=(const CConfig_Dlg&) = delete;

    void OnInitDialog();
    void RelabelAll();

    void OnOK();
    void OnCancel();
    void OnRestoreDefaults();

    void OnButton(std::uint16_t id) override;
    void OnTabSelChange() override;
    void OnRadioClicked(std::int32_t page, std::uint16_t id) override;
    void OnListSelChange(std::int32_t page, std::uint16_t id) override;

    CDlgTabGraphicConfig& GamePage() { return m_gamePage; }
    CDlgTabDetailConfig& GraphicsPage() { return m_graphicsPage; }

private:
    void SelectTabAndShow(std::int32_t tab);

    IConfigDialogView& m_view;
    CDlgTabGraphicConfig m_gamePage;
    CDlgTabDetailConfig m_graphicsPage;
};
