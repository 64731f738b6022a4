#pragma once
// The dialog view on GTK 3: one window with a notebook of the two pages and the
// three buttons. GTK signals come for programmatic changes too; they are passed on
// only while no setter of this view is running, so the handler sees user actions
// only.
#include "config/ConfigDialogView.h"

#include <gtk/gtk.h>

#include <map>
#include <utility>

class GtkDialogView final : public IConfigDialogView {
public:
    GtkDialogView();
    ~GtkDialogView() override;
    GtkDialogView(const GtkDialogView&) = delete;
    GtkDialogView& operator=(const GtkDialogView&) = delete;

    GtkWidget* Window() const { return m_window; }
    bool IsClosed() const { return m_closed; }

    void SetHandler(IConfigDialogHandler* handler) override { m_handler = handler; }
    void SetTitle(const char16_t* text) override;
    void SetControlText(std::int32_t page, std::uint16_t id, const char16_t* text) override;
    void SetRadioChecked(std::int32_t page, std::uint16_t id, bool checked) override;
    bool IsRadioChecked(std::int32_t page, std::uint16_t id) const override;
    bool AppendListItem(std::int32_t page, std::uint16_t id, const char16_t* text) override;
    void RemoveListItem(std::int32_t page, std::uint16_t id, std::int32_t index) override;
    std::int32_t GetListSelection(std::int32_t page, std::uint16_t id) const override;
    void SetListSelection(std::int32_t page, std::uint16_t id, std::int32_t index) override;
    void RemoveAllTabs() override {}
    void InsertTab(std::int32_t index, const char16_t* text) override;
    std::int32_t GetSelectedTab() const override;
    void SelectTab(std::int32_t index) override;
    void ShowPage(std::int32_t, bool) override {}
    void ShowMessage(const char16_t* text, bool warning) override;
    void Close() override;

    // A user's choice in a list, as the smoke run makes it.
    void ChooseListItem(std::int32_t page, std::uint16_t id, std::int32_t index);
    // Presses a button as a user would.
    void ClickButton(std::uint16_t id);

private:
    using Key = std::pair<std::int32_t, std::uint16_t>;
    struct Signal {
        GtkDialogView* view;
        std::int32_t page;
        std::uint16_t id;
    };

    GtkWidget* BuildPage(std::int32_t page);
    GtkWidget* Control(std::int32_t page, std::uint16_t id) const;
    Signal* SignalFor(std::int32_t page, std::uint16_t id);

    static void OnToggled(GtkToggleButton* button, gpointer data);
    static void OnComboChanged(GtkComboBox* combo, gpointer data);
    static void OnClicked(GtkButton* button, gpointer data);
    static void OnSwitchPage(GtkNotebook* notebook, GtkWidget* page, guint number, gpointer data);
    static gboolean OnDelete(GtkWidget* widget, GdkEvent* event, gpointer data);

    IConfigDialogHandler* m_handler = nullptr;
    GtkWidget* m_window = nullptr;
    GtkWidget* m_notebook = nullptr;
    GtkWidget* m_pages[2] = {};
    std::map<Key, GtkWidget*> m_controls;
    std::map<Key, Signal*> m_signals;
    int m_setting = 0; // > 0 while a setter runs
    bool m_closed = false;
};
