/*
 * Routes the start-up frames' save and content calls to the game's own singletons unless another
 * implementation has been installed. Each accessor reads an atomic pointer and falls back to a
 * default object when it is null, so the choice is made afresh at each call. The defaults keep no
 * state: their answers come from the save-data job, the save-data manager, the system dialog and
 * the content job. A question put through Ask has its outcome read back with IsDialogOpen and
 * AnsweredYes.
 */
#include "game/app/StartupServices.h"

#include "game/ui/FreeWin.h"

#include "game/data/AppData.h"
#include "game/data/DlcJob.h"
#include "game/data/SaveDataManager.h"
#include "game/data/SystemText.h"
#include "game/main/SaveDataJob.h"
#include "source/system/SaveFile.h"
#include "source/system/SystemDialog.h"

#include <atomic>

namespace {

// The question also shows on the first system panel, in the screen's own text; the
// save frame closes it as it ends.
void ShowStartupPanel(const char* text, bool question) {
    CFreeWin& panel = SystemFreeWin(0);
    float pos[2], size[2];
    // Measured from the same text and question flag that SetMessage gets below, so the box fits
    // what it will hold.
    CFreeWin::MeasurePanel(text, question, pos, size);
    panel.SetLayout(pos, size);
    panel.SetMessage(text, question);
    if (question) {
        panel.SetChoices(true, true, true, true, true);
        panel.SetQuestion(0);
    }
    panel.Open(false);
}

class CStartupSaveDefaults final : public IStartupSaveServices {
public:
    bool HasJob() override { return CSaveDataJob::Get() != nullptr; }
    void StartJob(std::uint32_t kind) override { CSaveDataJob::Start(kind); }
    bool IsJobBusy() override { return CSaveDataJob::IsBusy(); }
    bool IsLoaded() override { return CSaveDataJob::IsLoaded(); }
    bool IsCorrupt() override { return CSaveDataJob::IsCorrupt(); }
    bool IsUnreadable() override { return CSaveDataJob::IsUnreadable(); }
    bool Succeeded() override { return CSaveDataJob::Succeeded(); }
    void SetDataMismatch(bool on) override { CSaveDataJob::SetDataMismatch(on); }
    void SetSavingEnabled(bool on) override { CSaveDataJob::SetSavingEnabled(on); }
    void InitAppData() override {
        if (CAppData* data = CAppData::GetInstance()) data->Initialize();
    }
    // Strictly older: an image at kVersion or above answers false, and so does having no manager.
    bool HoldsOlderImage() override {
        const CSaveDataManager* manager = CSaveDataManager::GetInstance();
        return manager && manager->GetVersion() < CSaveDataManager::kVersion;
    }
    void KeepRefusedFile() override { KeepRefusedSaveFile(); }
    // The answer is read from the dialog alone; the panel only mirrors the text. A row without
    // text becomes an empty string, so neither call gets a null pointer.
    void Ask(std::uint32_t row, bool question) override {
        const char* text = GetSystemText(row);
        SystemDialog::Instance().Show(text ? text : "", question ? SystemDialog::kYesNo : SystemDialog::kMessage);
        ShowStartupPanel(text ? text : "", question);
    }
    bool IsDialogOpen() override { return SystemDialog::Instance().IsOpen(); }
    bool AnsweredYes() override { return SystemDialog::Instance().GetAnswer() != 0; }
};

class CStartupDlcDefault final : public IStartupDlcJob {
public:
    void Start(std::uint32_t argument) override { CDlcJob::Start(argument); }
    bool IsRunning() override {
        // Polled before the state is read, so the answer takes account of a thread that has just
        // ended.
        CDlcJob::Poll(); // joins the job's thread once it has finished
        return CDlcJob::Instance().GetState() == CDlcJob::kRunning;
    }
};

CStartupSaveDefaults g_startupSaveDefaults;
CStartupDlcDefault g_startupDlcDefault;
// Borrowed pointers, not deleted here: an installed object must stay alive until it is replaced or
// reset with null.
std::atomic<IStartupSaveServices*> g_startupSaveServices{nullptr};
std::atomic<IStartupDlcJob*> g_startupDlcJob{nullptr};

} // namespace

IStartupSaveServices& StartupSaveServices() {
    IStartupSaveServices* installed = g_startupSaveServices.load();
    return installed ? *installed : g_startupSaveDefaults;
}

IStartupDlcJob& StartupDlcJob() {
    IStartupDlcJob* installed = g_startupDlcJob.load();
    return installed ? *installed : g_startupDlcDefault;
}

void SetStartupSaveServices(IStartupSaveServices* services) { g_startupSaveServices.store(services); }
void SetStartupDlcJob(IStartupDlcJob* job) { g_startupDlcJob.store(job); }
