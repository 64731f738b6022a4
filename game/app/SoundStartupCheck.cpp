/*
 * Loads one packed sound bank, starts sound 0 from it on device 0 and logs how that went. The
 * container's two items become a bank header and bank data, which an effect manager made for the
 * purpose takes before the note is played. That manager stays in a file-level pointer after a
 * successful start, until StopSoundCheck releases it. The pointer is simply assigned, so a stop
 * belongs between two starts.
 */
#include "game/app/SoundStartupCheck.h"

#include "engine/core/ByteArrayInputStream.h"
#include "game/main/PackedContainer.h"
#include "sound/SoundBank.h"
#include "sound/SoundDevice.h"
#include "sound/SoundEffectManager.h"
#include "sound/SoundResourceLock.h"
#include "sound/fzsl/se/FzslSe.h"
#include "source/system/LogFile.h"

namespace {

constexpr std::uint32_t kSoundCheckBankId = 125;
constexpr std::uint32_t kSoundCheckContainerKind = 0;

fzgl::CSoundEffectManager* g_soundCheckManager = nullptr;

// The bank pair as the loader holds it until the manager takes its own references.
template <class Bank, class Create>
Bank* SoundCheckRead(const CPackedContainer& container, std::uint32_t item, Create create) {
    // The stream ends with this call, so `create` has to finish reading from it before it returns.
    fzgl::CByteArrayInputStream stream;
    if (!stream.Attach(container.GetItem(item), 0, container.GetItemSize(item))) return nullptr;
    return create(&stream);
}

bool SoundCheckPlay(fzgl::CSoundDevice* device) {
    CPackedContainer container;
    // Item 0 is read as the header and item 1 as the data, so a container with fewer than two
    // items is refused.
    if (!container.LoadFile(kSoundCheckContainerKind, kSoundCheckBankId) || container.GetCount() < 2) return false;
    fzgl::CSoundBankHeaderData* header = SoundCheckRead<fzgl::CSoundBankHeaderData>(
        container, 0, [&](fzgl::IInputStream* s) { return device->CreateBankHeaderData(s, nullptr); });
    fzgl::CSoundBankData* data = SoundCheckRead<fzgl::CSoundBankData>(
        container, 1, [&](fzgl::IInputStream* s) { return device->CreateBankData(s, nullptr); });
    g_soundCheckManager = device->CreateEffectManager(fzgl::EffectManagerDesc{0, 1, 1, 4, 2, 2}, nullptr);
    // SetBank is reached only when header, data and manager all exist; a null in one of them skips
    // to the releases below.
    const bool installed = header && data && g_soundCheckManager && g_soundCheckManager->SetBank(0, 0, header, data);
    // Dropped whether or not SetBank succeeded, so the failure return below keeps no reference of
    // its own to the pair.
    if (header) fzgl::SoundReleaseRef(header);
    if (data) fzgl::SoundReleaseRef(data);
    if (!installed) return false;
    fzsl::SFzslSePlayParams play{};
    play.note = 60;
    play.volume = 1.0f;
    std::uint32_t handle = 0;
    if (!g_soundCheckManager->Play(&play, &handle)) return false;
    g_soundCheckManager->ReleaseHandle(handle);
    return true;
}

} // namespace

bool StartSoundCheck() {
    fzgl::CSoundDevice* device = fzgl::CSoundDevice::Get(0);
    // This return comes before the log is opened, so a run without a device leaves no line.
    if (!device) return true;
    OpenLogFile();
    if (SoundCheckPlay(device)) {
        LogPrintf(GetLog(), "Sound Check : bank %u sound 0 started\n", kSoundCheckBankId);
    } else {
        LogPrintf(GetLog(), "Sound Check Failed : bank %u\n", kSoundCheckBankId);
        // A failure can come after the manager was made, so it is dropped here.
        StopSoundCheck();
    }
    return true;
}

void StopSoundCheck() {
    if (g_soundCheckManager) fzgl::SoundReleaseRef(g_soundCheckManager);
    // Cleared so that a repeated stop, or one after a failed start, does not release the manager
    // twice.
    g_soundCheckManager = nullptr;
}
