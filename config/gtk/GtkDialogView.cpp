/*
 * Builds the configuration dialog from GTK widgets and translates between them and the handler.
 * The constructor creates a widget for each control in the page layout and files it under its page
 * and id, which is how the setters and getters find it again. Each signal carries a small record
 * with the view, page and id, from which the static callbacks work out whom to tell and about
 * what. Setters raise a shared counter while they run, and the callbacks for radios, lists and
 * tabs stay silent while it is above 0.
 */
#include "config/gtk/GtkDialogView.h"

#include "config/ConfigLayout.h"

#include <string>

namespace {

// The application's name: the caption of its message boxes.
constexpr char kGtkViewAppName[] = "Orvanthe";

std::string GtkViewUtf8(const char16_t* text) {
    if (!text) return std::string();
    // Counts UTF-16 units up to the terminator, not characters: a surrogate pair counts as 2,
    // which is what the conversion expects.
    glong length = 0;
    while (text[length]) ++length;
    gchar* utf8 = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(text), length, nullptr, nullptr, nullptr);
    // The conversion returns null for invalid UTF-16, such as an unpaired surrogate; the text is
    // then empty. g_free accepts null.
    std::string out = utf8 ? utf8 : "";
    g_free(utf8);
    return out;
}

// Marks a setter as running for as long as the object lives, on early returns too. It counts
// rather than sets a flag, so an inner scope that ends (2 back to 1) does not unmute the outer
// one. Copying is barred because a copy would lower the counter without having raised it.
class GtkSetterScope {
public:
    explicit GtkSetterScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~GtkSetterScope() { --m_depth; }
    GtkSetterScope(const GtkSetterScope&) = delete;
    GtkSetterScope& operator=(const GtkSetterScope&) = delete;

private:
    int& m_depth;
};

} // namespace

GtkDialogView::GtkDialogView() {
    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_resizable(GTK_WINDOW(m_window), FALSE);
    gtk_window_set_position(GTK_WINDOW(m_window), GTK_WIN_POS_CENTER);
    g_signal_connect(m_window, "delete-event", G_CALLBACK(OnDelete), this);

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_container_set_border_width(GTK_CONTAINER(box), 10);
    gtk_container_add(GTK_CONTAINER(m_window), box);

    m_notebook = gtk_notebook_new();
    for (std::int32_t page = 0; page < 2; ++page) {
        m_pages[page] = BuildPage(page);
        gtk_notebook_append_page(GTK_NOTEBOOK(m_notebook), m_pages[page], gtk_label_new(""));
    }
    g_signal_connect(m_notebook, "switch-page", G_CALLBACK(OnSwitchPage), this);
    gtk_box_pack_start(GTK_BOX(box), m_notebook, TRUE, TRUE, 0);

    GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    for (std::uint16_t id : {ConfigIds::kRestoreDefaults, ConfigIds::kOk, ConfigIds::kCancel}) {
        GtkWidget* button = gtk_button_new_with_label("");
        // The page part of the key, -1 here, keeps the dialog's buttons apart from page controls
        // that might use the same id.
        m_controls[{kDialogControls, id}] = button;
        g_signal_connect(button, "clicked", G_CALLBACK(OnClicked), SignalFor(kDialogControls, id));
        gtk_box_pack_start(GTK_BOX(buttons), button, TRUE, TRUE, 0);
    }
    gtk_box_pack_end(GTK_BOX(box), buttons, FALSE, FALSE, 0);
}

GtkDialogView::~GtkDialogView() {
    // The window goes first and takes its child widgets with it, so the pointers in m_controls
    // need no release of their own. The signal records are freed after that, because the callbacks
    // of living widgets still point to them.
    if (m_window) gtk_widget_destroy(m_window);
    for (auto& entry : m_signals) delete entry.second;
}

GtkDialogView::Signal* GtkDialogView::SignalFor(std::int32_t page, std::uint16_t id) {
    // The lookup inserts a null entry for a new key, and the reference lets the next line fill it
    // in place. The view owns the record, and a second request for the same page and id gets the
    // same one.
    Signal*& signal = m_signals[{page, id}];
    if (!signal) signal = new Signal{this, page, id};
    return signal;
}

// Lays the page out on a grid: labels in column 0, lists and radios from column 1 on, notes across
// all five columns. The variable line is the next free grid line, and each layout row moves it on
// by the lines it used.
GtkWidget* GtkDialogView::BuildPage(std::int32_t page) {
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 16);
    gtk_container_set_border_width(GTK_CONTAINER(grid), 12);
    gtk_widget_set_name(grid, "page");
    const ConfigPageLayout& layout = PageLayout(page);
    int line = 0;
    for (std::uint32_t r = 0; r < layout.count; ++r) {
        const ConfigRow& row = layout.rows[r];
        GtkWidget* label = gtk_label_new("");
        gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
        m_controls[{page, row.labelId}] = label;
        gtk_grid_attach(GTK_GRID(grid), label, 0, line, 1, 1);
        if (row.listId) {
            GtkWidget* combo = gtk_combo_box_text_new();
            m_controls[{page, row.listId}] = combo;
            g_signal_connect(combo, "changed", G_CALLBACK(OnComboChanged), SignalFor(page, row.listId));
            gtk_grid_attach(GTK_GRID(grid), combo, 1, line, 4, 1);
            ++line;
        } else {
            GSList* group = nullptr;
            for (std::uint32_t i = 0; i < row.radioCount; ++i) {
                GtkWidget* radio = gtk_radio_button_new_with_label(group, "");
                // The first radio starts a group from null. The list is fetched again after each
                // radio, since GTK changes its head when a member joins. GTK turns on the first
                // radio of a new group by itself, so a group is never without a checked radio.
                group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(radio));
                m_controls[{page, row.radios[i].id}] = radio;
                g_signal_connect(radio, "toggled", G_CALLBACK(OnToggled), SignalFor(page, row.radios[i].id));
                if (row.stacked) gtk_grid_attach(GTK_GRID(grid), radio, 1, line + static_cast<int>(i), 4, 1);
                else gtk_grid_attach(GTK_GRID(grid), radio, 1 + static_cast<int>(i), line, 1, 1);
            }
            line += row.stacked ? row.radioCount : 1;
        }
        if (row.noteId) {
            GtkWidget* note = gtk_label_new("");
            gtk_label_set_line_wrap(GTK_LABEL(note), TRUE);
            gtk_label_set_max_width_chars(GTK_LABEL(note), 60);
            gtk_label_set_xalign(GTK_LABEL(note), 0.0f);
            m_controls[{page, row.noteId}] = note;
            gtk_grid_attach(GTK_GRID(grid), note, 0, line++, 5, 1);
        }
    }
    return grid;
}

// Gives null for an unknown page and id, which the callers take as nothing to do.
GtkWidget* GtkDialogView::Control(std::int32_t page, std::uint16_t id) const {
    auto it = m_controls.find({page, id});
    return it == m_controls.end() ? nullptr : it->second;
}

void GtkDialogView::SetTitle(const char16_t* text) { gtk_window_set_title(GTK_WINDOW(m_window), GtkViewUtf8(text).c_str()); }

void GtkDialogView::SetControlText(std::int32_t page, std::uint16_t id, const char16_t* text) {
    GtkWidget* widget = Control(page, id);
    if (!widget) return;
    GtkSetterScope scope(m_setting);
    const std::string utf8 = GtkViewUtf8(text);
    // Radios are buttons to GTK, so the second branch labels them as well as the push buttons. A
    // list is neither a label nor a button and is left alone.
    if (GTK_IS_LABEL(widget)) gtk_label_set_text(GTK_LABEL(widget), utf8.c_str());
    else if (GTK_IS_BUTTON(widget)) gtk_button_set_label(GTK_BUTTON(widget), utf8.c_str());
}

void GtkDialogView::SetRadioChecked(std::int32_t page, std::uint16_t id, bool checked) {
    GtkWidget* widget = Control(page, id);
    if (!widget || !checked) return; // a GTK radio group always has one radio on
    GtkSetterScope scope(m_setting);
    // GTK turns off the radio that was on before, and both of them emit "toggled" inside the
    // scope.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), TRUE);
}

bool GtkDialogView::IsRadioChecked(std::int32_t page, std::uint16_t id) const {
    GtkWidget* widget = Control(page, id);
    return widget && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget));
}

bool GtkDialogView::AppendListItem(std::int32_t page, std::uint16_t id, const char16_t* text) {
    GtkWidget* widget = Control(page, id);
    if (!widget) return false;
    GtkSetterScope scope(m_setting);
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(widget), GtkViewUtf8(text).c_str());
    return true;
}

void GtkDialogView::RemoveListItem(std::int32_t page, std::uint16_t id, std::int32_t index) {
    GtkWidget* widget = Control(page, id);
    if (!widget) return;
    GtkSetterScope scope(m_setting);
    // Removing the selected entry makes GTK emit "changed"; the scope keeps that from the handler.
    gtk_combo_box_text_remove(GTK_COMBO_BOX_TEXT(widget), index);
}

std::int32_t GtkDialogView::GetListSelection(std::int32_t page, std::uint16_t id) const {
    GtkWidget* widget = Control(page, id);
    return widget ? gtk_combo_box_get_active(GTK_COMBO_BOX(widget)) : -1;
}

void GtkDialogView::SetListSelection(std::int32_t page, std::uint16_t id, std::int32_t index) {
    GtkWidget* widget = Control(page, id);
    if (!widget) return;
    GtkSetterScope scope(m_setting);
    // An index of -1 clears the selection.
    gtk_combo_box_set_active(GTK_COMBO_BOX(widget), index);
}

// The two tabs exist for the life of the window, so this only relabels one of them. As
// RemoveAllTabs does nothing here, clearing and inserting the tabs again keeps the page the user
// is on.
void GtkDialogView::InsertTab(std::int32_t index, const char16_t* text) {
    if (index < 0 || index > 1) return;
    gtk_notebook_set_tab_label_text(GTK_NOTEBOOK(m_notebook), m_pages[index], GtkViewUtf8(text).c_str());
}

std::int32_t GtkDialogView::GetSelectedTab() const { return gtk_notebook_get_current_page(GTK_NOTEBOOK(m_notebook)); }

void GtkDialogView::SelectTab(std::int32_t index) {
    GtkSetterScope scope(m_setting);
    // GTK emits "switch-page" during this call, while the scope still holds. A negative index
    // selects the last page.
    gtk_notebook_set_current_page(GTK_NOTEBOOK(m_notebook), index);
}

void GtkDialogView::ShowMessage(const char16_t* text, bool warning) {
    // The text is passed as an argument to "%s", so a percent sign in it is shown as it is.
    GtkWidget* box = gtk_message_dialog_new(GTK_WINDOW(m_window), GTK_DIALOG_MODAL,
                                            warning ? GTK_MESSAGE_WARNING : GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s",
                                            GtkViewUtf8(text).c_str());
    gtk_window_set_title(GTK_WINDOW(box), kGtkViewAppName);
    // Runs its own event loop and returns only when the box has been answered or closed.
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
}

void GtkDialogView::Close() {
    // Lets gtk_main_quit run once only, however often Close is called. The window is just hidden
    // here; the destructor destroys it.
    if (m_closed) return;
    m_closed = true;
    gtk_widget_hide(m_window);
    gtk_main_quit();
}

void GtkDialogView::ChooseListItem(std::int32_t page, std::uint16_t id, std::int32_t index) {
    // No setter scope here, so "changed" reaches the handler as it does for a user's choice. GTK
    // emits nothing if the entry is already selected.
    if (GtkWidget* widget = Control(page, id)) gtk_combo_box_set_active(GTK_COMBO_BOX(widget), index);
}

void GtkDialogView::ClickButton(std::uint16_t id) {
    if (GtkWidget* widget = Control(kDialogControls, id)) gtk_button_clicked(GTK_BUTTON(widget));
}

void GtkDialogView::OnToggled(GtkToggleButton* button, gpointer data) {
    auto* signal = static_cast<Signal*>(data);
    // The radio turned on carries the click; the one turned off says nothing.
    if (signal->view->m_setting || !signal->view->m_handler || !gtk_toggle_button_get_active(button)) return;
    signal->view->m_handler->OnRadioClicked(signal->page, signal->id);
}

void GtkDialogView::OnComboChanged(GtkComboBox*, gpointer data) {
    auto* signal = static_cast<Signal*>(data);
    if (signal->view->m_setting || !signal->view->m_handler) return;
    signal->view->m_handler->OnListSelChange(signal->page, signal->id);
}

// Needs no look at m_setting, because no setter presses a button.
void GtkDialogView::OnClicked(GtkButton*, gpointer data) {
    auto* signal = static_cast<Signal*>(data);
    if (signal->view->m_handler) signal->view->m_handler->OnButton(signal->id);
}

void GtkDialogView::OnSwitchPage(GtkNotebook*, GtkWidget*, guint, gpointer data) {
    auto* view = static_cast<GtkDialogView*>(data);
    // The counter must be tested now: by the time the idle call runs, the setter has returned and
    // a programmatic switch would look like the user's.
    if (view->m_setting || !view->m_handler) return;
    // The notebook's current page changes after this signal.
    g_idle_add(
        [](gpointer viewData) -> gboolean {
            auto* idleView = static_cast<GtkDialogView*>(viewData);
            // Tested again because the handler may have been taken away since the signal.
            if (idleView->m_handler) idleView->m_handler->OnTabSelChange();
            return G_SOURCE_REMOVE;
        },
        view);
}

gboolean GtkDialogView::OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* view = static_cast<GtkDialogView*>(data);
    // The window's close button is Cancel.
    if (view->m_handler) view->m_handler->OnButton(ConfigIds::kCancel);
    else view->Close();
    // TRUE stops GTK from destroying the window itself, so m_window stays valid and the handler
    // decides whether the dialog closes.
    return TRUE;
}
