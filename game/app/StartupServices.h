#pragma once
// What the start-up save and downloadable-content frames drive, behind one interface
// each so tests can script them. The defaults are the save-data job, the system
// dialog with the built-in system text, the application data and the save folder.
#include <cstdint>

class IStartupSaveServices {
public:
    virtual ~IStartupSaveServices() = default;
    // Without a save-data job there is nothing to load or create: the frame ends.
    virtual bool HasJob() = 0;
    virtual void StartJob(std::uint32_t kind) = 0;
    virtual bool IsJobBusy() = 0;
    virtual bool IsLoaded() = 0;
    virtual bool IsCorrupt() = 0;
    // The save file is there but could not be read (permission, I/O error).
    virtual bool IsUnreadable() = 0;
    virtual bool Succeeded() = 0;
    virtual void SetDataMismatch(bool on) = 0;
    virtual void SetSavingEnabled(bool on) = 0;
    // Fresh game data and save image.
    virtual void InitAppData() = 0;
    // A save-data manager holds an image of a version older than the current one.
    virtual bool HoldsOlderImage() = 0;
    // Moves a save file that could not be loaded aside before it is overwritten.
    virtual void KeepRefusedFile() = 0;
    // The system dialog with a row of the system text: a yes/no question or a notice.
    virtual void Ask(std::uint32_t row, bool question) = 0;
    virtual bool IsDialogOpen() = 0;
    virtual bool AnsweredYes() = 0;
};

class IStartupDlcJob {
public:
    virtual ~IStartupDlcJob() = default;
    virtual void Start(std::uint32_t argument) = 0;
    virtual bool IsRunning() = 0;
};

IStartupSaveServices& StartupSaveServices();
IStartupDlcJob& StartupDlcJob();
// Tests install scripted ones; null restores the defaults.
void SetStartupSaveServices(IStartupSaveServices* services);
void SetStartupDlcJob(IStartupDlcJob* job);
