// Config [--store PATH] [--smoke PNG]
//
// The configuration tool: edits the settings the game reads at its next start. Start
// it from the game's folder: the compatibility-layer value is named after the
// current folder.
//
// --smoke PNG picks Korean in the language list as a user would, saves a screenshot
// of the relabelled dialog to PNG and presses OK (for checks under a virtual display).
#include "config/ConfigDialog.h"
#include "config/ConfigSettings.h"
#include "config/UiText.h"
#include "config/gtk/GtkDialogView.h"
#include "platform/Registry.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr std::int32_t kSmokeLanguage = 4; // Korean

struct SmokeRun {
    GtkDialogView* view;
    std::string screenshot;
    int stage = 0;
    bool saved = false;
};

gboolean SmokeStep(gpointer data) {
    auto* run = static_cast<SmokeRun*>(data);
    switch (run->stage++) {
    case 0:
        run->view->ChooseListItem(kGamePage, ConfigIds::kLanguageList, kSmokeLanguage);
        return G_SOURCE_CONTINUE;
    case 1: {
        GdkWindow* window = gtk_widget_get_window(run->view->Window());
        GdkPixbuf* image = window ? gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window),
                                                               gdk_window_get_height(window))
                                  : nullptr;
        run->saved = image && gdk_pixbuf_save(image, run->screenshot.c_str(), "png", nullptr, nullptr);
        if (image) g_object_unref(image);
        return G_SOURCE_CONTINUE;
    }
    default:
        run->view->ClickButton(ConfigIds::kOk);
        return G_SOURCE_REMOVE;
    }
}

// Ctrl+C and SIGTERM end the tool as they end any program. The screen query of the
// settings start-up brings up the window layer, whose own handlers only queue a quit
// event that this GTK loop never reads; these run from the GTK loop instead (never
// inside a write of the settings) and end the process by the signal itself.
gboolean EndOnSignal(gpointer data) {
    const int signalNumber = GPOINTER_TO_INT(data);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
    return G_SOURCE_REMOVE;
}

void EndOnTerminationSignals() {
    for (int signalNumber : {SIGINT, SIGTERM}) g_unix_signal_add(signalNumber, EndOnSignal, GINT_TO_POINTER(signalNumber));
}

int Usage() {
    std::fprintf(stderr, "usage: Config [--store PATH] [--smoke PNG]\n");
    return 2;
}

} // namespace

// The application: loads the UI texts, runs the dialog until it closes, unloads them.
class CConfigApp {
public:
    explicit CConfigApp(const char* smoke) : m_smoke(smoke) {}
    // False when a smoke run could not save its screenshot.
    bool InitInstance();

private:
    const char* m_smoke;
};

bool CConfigApp::InitInstance() {
    PrepareToolSettings();
    EndOnTerminationSignals();
    LoadUiTextTables();
    bool smokeSaved = true;
    {
        GtkDialogView view;
        CConfig_Dlg dialog(view);
        dialog.OnInitDialog();
        gtk_widget_show_all(view.Window());
        SmokeRun run{&view, m_smoke ? m_smoke : ""};
        if (m_smoke) g_timeout_add(500, SmokeStep, &run);
        gtk_main();
        if (m_smoke) smokeSaved = run.saved;
    }
    UnloadUiTextTables();
    return smokeSaved;
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    const char* smoke = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--store") == 0 && i + 1 < argc) plat::SetRegistryStorePath(argv[++i]);
        else if (std::strcmp(argv[i], "--smoke") == 0 && i + 1 < argc) smoke = argv[++i];
        else return Usage();
    }
    CConfigApp app(smoke);
    if (!app.InitInstance()) {
        std::fprintf(stderr, "Config: the screenshot could not be saved\n");
        return 1;
    }
    return 0;
}
