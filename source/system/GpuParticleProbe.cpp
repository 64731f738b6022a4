/*
 * Decides from the OS version and the display adapters' descriptions whether the particle flag
 * stays set, and warns the player about it. The flag is atomic and starts true; the probe can only
 * clear it, so a later call returns at once. The saved WarningAnnounce setting carries the fact
 * that the player was told over to later runs.
 */
#include "source/system/GpuParticleProbe.h"

#include "platform/Window.h"
#include "source/system/GameWindow.h"
#include "source/system/LogFile.h"
#include "source/system/Settings.h"

#include <atomic>
#include <cstring>

namespace {

constexpr int kGpuParticleWarningRow = 18;

// Read by the effect and rendering threads.
std::atomic<bool> g_gpuParticles{true};

// Version 6.3 and every major from 7 up count, so 10.0 does while 6.1 and 6.2 do not.
bool GpuParticleSystemAffected(const plat::OsVersion& os) {
    return (os.major == 6 && os.minor == 3) || os.major >= 7;
}

// Walks the adapters; true at the first whose description names the affected maker.
bool GpuParticleAdapterAffected() {
    plat::DisplayDevice device{};
    for (int index = 0; plat::EnumDisplayDevice(index, &device); ++index) {
        LogPrintf(GetLog(), "Device Name: [%s] Device String: [%s]\n", device.name, device.description);
        if (std::strstr(device.description, "NVIDIA")) return true;
    }
    return false;
}

} // namespace

bool GetGpuParticleFlag() { return g_gpuParticles.load(); }
void SetGpuParticleFlag(bool enabled) { g_gpuParticles.store(enabled); }

void ProbeGpuParticles() {
    if (!g_gpuParticles.load()) return;
    const plat::OsVersion os = plat::GetOsVersion();
    LogPrintf(GetLog(), "OS Major ver: [%d] OS Minor ver: [%d]\n", static_cast<int>(os.major),
              static_cast<int>(os.minor));
    CSystemSettings& settings = GameSettings();
    // The version is tested first, so an unaffected system walks and logs no adapters.
    if (GpuParticleSystemAffected(os) && GpuParticleAdapterAffected()) {
        // Cleared before the box opens, so readers on other threads see false while this one waits
        // for a button.
        g_gpuParticles.store(false);
        if (settings.Get(SettingId::WarningAnnounce) == 0) {
            ShowTextMessageBox(kGpuParticleWarningRow, kSystemTextCaption, plat::kMessageBoxOk);
            settings.Set(SettingId::WarningAnnounce, 1);
            SaveAllSettings(&settings);
        }
    }
    // Cleared again once the adapter is fine, so the warning returns with the condition.
    if (g_gpuParticles.load() && settings.Get(SettingId::WarningAnnounce) != 0) {
        settings.Set(SettingId::WarningAnnounce, 0);
        SaveAllSettings(&settings);
    }
    LogPrintf(GetLog(), g_gpuParticles.load() ? "Enable GPU particle on this machine\n"
                                              : "Disable GPU particle on this machine\n");
}
