/*
 * Declares the front end through which callers control one stream, along with the record that
 * describes a start. The manager owns its channel and both locks, and it registers itself with the
 * device, which drives it through the client interface. Create has to succeed before the device
 * updates it, and Destroy, also run by the destructor, ends that link. Setters return a result
 * code when a request has been recorded, which is before the channel has acted on it.
 */
#pragma once
// The caller's side of one stream channel: every call merges into one pending command
// (changes made before a pending start are folded into the start), which the device's
// update posts to the channel.
#include "platform/Sync.h"
#include "sound/fzsl/device/FzslDeviceTypes.h"
#include "sound/fzsl/stream/FzslStreamChannel.h"

#include <cstdint>

namespace fzsl {

class CFzslDeviceCore;

// Values with a flag bit are used as initial settings only when that bit is set; the other fields
// are taken as they are.
struct SStreamPlayRecord {
    std::uint32_t flags = 0;  // bit 0 paused; 3 volume, 4 pitch, 5 float parameter, 6 low-pass given
    std::uint32_t route = 0;
    std::uint32_t position = 0;
    std::uint32_t fadeInMs = 0, fadeInCurve = 0;
    float volume = 1.0f, pitch = 0.0f, floatParam = 0.0f;
    std::uint32_t lowPassHz = 0;
    std::int32_t loopCount = 0;  // -1 endless
    std::uint32_t pairCount = 0;
    // Read only during Play, which copies the entries, so the array need not outlive the call.
    const SStreamChannelPair* pairs = nullptr;
};

// Not copyable: the device holds a pointer to this object, and the waiting command may own a file
// user.
class CFzslStreamManager final : public IFzslDeviceClient {
public:
    static constexpr std::uint32_t kLowPassGiven = 0x40;

    explicit CFzslStreamManager(CFzslDeviceCore* device);
    ~CFzslStreamManager();
    CFzslStreamManager(const CFzslStreamManager&) = delete;
    CFzslStreamManager& operator=(const CFzslStreamManager&) = delete;

    std::int32_t Create(const SStreamChannelConfig& config);
    std::int32_t Destroy();

    std::int32_t Play(CFzslStrFile* file, std::uint32_t openArgument, const SStreamPlayRecord& start);
    std::int32_t PlaySimple(CFzslStrFile* file, std::uint32_t openArgument, bool loop, std::uint32_t fadeInMs,
                            std::uint32_t curve);
    std::int32_t Stop(std::uint32_t mode, std::uint32_t fadeMs, std::uint32_t curve);
    std::int32_t Pause(std::uint32_t fadeMs);
    std::int32_t Resume(std::uint32_t fadeMs);
    std::int32_t SetMasterVolume(float value, std::uint32_t fadeMs);
    std::int32_t SetVolume(float value, std::uint32_t fadeMs);
    std::int32_t SetPitch(float value, std::uint32_t fadeMs);
    std::int32_t SetFloatParam(float value);
    std::int32_t SetLoop(std::int32_t count);
    std::int32_t SetOutputVolumes(std::uint32_t count, const SStreamChannelPair* pairs, std::uint32_t fadeMs);
    std::int32_t SetOutputMatrix(std::uint32_t sources, std::uint32_t destinations, const float* levels);
    std::int32_t SetFilter(std::uint32_t index, const SFzslFilterParams& description);
    std::int32_t SetFilters(std::uint32_t count, const SFzslFilterParams* descriptions);
    std::int32_t SetLowPass(std::uint32_t hz);
    std::int32_t SetHighPass(std::uint32_t hz);
    std::int32_t SetMute(bool on);
    std::int32_t Hold();
    std::int32_t ReleaseHold(std::int32_t step);
    std::uint32_t GetState();
    std::int32_t GetStatus(SStreamChannelStatus* out);
    // Reads the slot without a lock; it is -1 while not registered.
    std::int32_t GetDeviceSlot() const { return m_deviceSlot; }
    std::int32_t GetFileInfo(CFzslStrFile* file, std::uint32_t argument, SStreamInfo* out);

    void UpdateFirstPhase() override {}
    void UpdateSecondPhase() override;

    // The pending command, for inspection.
    SStreamCommand PendingCommand();

private:
    // Also tells whether m_command.start.source holds a reference that must be given back. Call it
    // with the request lock held.
    bool StartPending() const { return (m_command.flags & SStreamCommand::kStart) != 0; }
    void FoldIntoStart();
    void UnfoldStart();
    void DropPendingStart();
    void ClearPosted();
    void SetPassFilter(std::uint32_t index, std::uint32_t type, std::uint32_t hz);

    CFzslDeviceCore* m_device;
    CStreamChannel m_channel;
    // Guards the pending command, and is always taken before m_configLock.
    plat::CriticalSection m_requestLock;
    plat::CriticalSection m_configLock;
    std::int32_t m_deviceSlot = -1;
    SStreamCommand m_command;
    // Nested holds; the channel is told only on the way from 0 to 1 and back to 0.
    std::uint32_t m_holdCount = 0;
};

} // namespace fzsl
