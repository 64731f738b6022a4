/*
 * Offers play, stop and parameter calls for a small pool of streams, each called by handle or by
 * mask. What callers want is kept in SStreamRequest objects linked through their next pointers.
 * CStreamSlotTable walks such a list in Tick, merges each request into its slot's command and
 * posts that command to the channel. As a device client the class also has two update phases. A
 * change therefore takes effect through an update, not inside the call that asks for it.
 */
#pragma once
// Streams held in memory played on a pool of one to four stream channels. A stream is
// addressed by its handle or a group of slots by a mask; a new stream takes a free
// allowed slot or replaces the one started longest ago.
#include "platform/Sync.h"
#include "sound/fzsl/device/FzslDeviceTypes.h"
#include "sound/fzsl/stream/FzslStreamSlotTable.h"

#include <cstdint>

namespace fzsl {

class CFzslDeviceCore;

class CFzslStreamPlayerTable final : public IFzslDeviceClient {
public:
    static constexpr std::uint32_t kMaxPlayers = 4;

    explicit CFzslStreamPlayerTable(CFzslDeviceCore* device);
    ~CFzslStreamPlayerTable();
    // A copy would share the raw request pointers and the slots built in the work memory, and both
    // would be torn down twice.
    CFzslStreamPlayerTable(const CFzslStreamPlayerTable&) = delete;
    CFzslStreamPlayerTable& operator=(const CFzslStreamPlayerTable&) = delete;

    // The config's slot count is the player count.
    static std::uint32_t GetWorkSize(const SStreamSlotConfig& config);
    // The work memory holds slots and ring buffers in place, so it must stay valid for as long as
    // the slot table has slots.
    std::int32_t Create(const SStreamSlotConfig& config, void* work);
    std::int32_t Destroy();

    // The request takes its own user reference on the file, so the caller still owns and releases
    // the one it came with.
    std::int32_t Play(std::uint32_t mask, CFzslStrFile* file, std::uint32_t openArgument,
                      const SStreamStartRecord& start, float pan, std::uint32_t* outHandle);
    std::int32_t Play3D(std::uint32_t mask, CFzslStrFile* file, std::uint32_t openArgument,
                        const SStreamStartRecord& start, const SStream3DBlock& where, std::uint32_t* outHandle);
    // A start not yet merged is dropped by the request itself, together with its file reference,
    // so no fade applies to it.
    std::int32_t Stop(std::uint32_t handle, std::uint32_t fadeMs, std::uint32_t curve);
    std::int32_t StopMask(std::uint32_t mask, std::uint32_t fadeMs, std::uint32_t curve);
    std::int32_t SetVolume(std::uint32_t handle, float value, std::uint32_t fadeMs);
    std::int32_t SetVolumeMask(std::uint32_t mask, float value, std::uint32_t fadeMs);
    std::int32_t SetPitch(std::uint32_t handle, float value, std::uint32_t fadeMs);
    std::int32_t SetPitchMask(std::uint32_t mask, float value, std::uint32_t fadeMs);
    // Pan reaches only a stream started in 2D; the merge drops it for a 3D stream.
    std::int32_t SetPan(std::uint32_t handle, float value);
    std::int32_t SetPanMask(std::uint32_t mask, float value);
    std::int32_t SetFloatParam(std::uint32_t handle, float value);
    std::int32_t SetFloatParamMask(std::uint32_t mask, float value);
    std::int32_t Pause(std::uint32_t handle, bool pause, std::uint32_t fadeMs);
    std::int32_t PauseMask(std::uint32_t mask, bool pause, std::uint32_t fadeMs);
    // The parts are SStreamRequest::Mask3D bits, for example 0x3 for position and velocity. They
    // have no effect on a stream started in 2D.
    std::int32_t Set3D(std::uint32_t handle, const SStream3DBlock& where, std::uint32_t parts);
    std::int32_t Set3DMask(std::uint32_t mask, const SStream3DBlock& where, std::uint32_t parts);
    std::int32_t SetFilter(std::uint32_t handle, std::uint32_t index, const SFzslFilterParams& description);
    std::int32_t SetFilterMask(std::uint32_t mask, std::uint32_t index, const SFzslFilterParams& description);
    std::int32_t SetFilters(std::uint32_t handle, std::uint32_t count, const SFzslFilterParams* descriptions);
    std::int32_t SetFiltersMask(std::uint32_t mask, std::uint32_t count, const SFzslFilterParams* descriptions);
    // In SStreamRequest the low-pass is filter 0 and the high-pass filter 1, so a later
    // RequestFilter on the same index replaces it.
    std::int32_t SetLowPass(std::uint32_t handle, std::uint32_t hz);
    std::int32_t SetLowPassMask(std::uint32_t mask, std::uint32_t hz);
    std::int32_t SetHighPass(std::uint32_t handle, std::uint32_t hz);
    std::int32_t SetHighPassMask(std::uint32_t mask, std::uint32_t hz);
    std::int32_t SetMasterFade(float volume, std::uint32_t fadeMs);
    std::int32_t SetMute(bool on);
    std::int32_t GetInfo(std::uint32_t handle, SStreamChannelStatus* out, float* level);
    std::int32_t GetInfoByIndex(std::uint32_t slot, SStreamChannelStatus* out, float* level);
    std::int32_t GetDeviceSlot() const { return m_deviceSlot; }

    void UpdateFirstPhase() override;
    void UpdateSecondPhase() override;

private:
    SStreamRequest* Choose(std::uint32_t mask);
    // The tail is the stream started last, so a request moved there is the last in line to be
    // replaced.
    void MoveToTail(SStreamRequest* r);
    void Unlink(SStreamRequest* r);
    SStreamRequest* Find(std::uint32_t handle);
    template <class Action> std::int32_t ForHandle(std::uint32_t handle, Action action);
    template <class Action> std::int32_t ForMask(std::uint32_t mask, Action action);
    std::int32_t Info(SStreamRequest* r, SStreamChannelStatus* out, float* level);

    CFzslDeviceCore* m_device;
    CStreamSlotTable m_slotTable;
    // Neither SStreamRequest nor CStreamSlotTable locks anything, so use from several threads
    // depends on this lock.
    plat::CriticalSection m_lock;
    std::int32_t m_deviceSlot = -1;
    SStreamRequest* m_head = nullptr;  // least recently started first
    std::uint32_t m_listCount = 0;
    bool m_inList[kMaxPlayers] = {};
    SStreamRequest* m_requests = nullptr;
    std::uint32_t m_playerCount = 0;
};

} // namespace fzsl
