#pragma once
// The CPU lock shared by index streams, vertex streams and general buffers: a direct
// map where the buffer allows one, else a staging copy whose locked range goes back
// on unlock. Every immediate-context call runs under the device lock, since loaders,
// the movie thread and the main thread share the immediate context.
#include "platform/gpu/GpuResource.h"

#include <cstdint>

namespace fzgl {

class CDX11GraphicsDevice;

// Lock modes: 0 read, 1 write, 2 read and write, 3 write with contents discarded.
constexpr std::uint32_t kLockModeCount = 4;
std::uint32_t LockModeCpuAccess(std::uint32_t mode);
plat::GpuMap LockModeMapType(std::uint32_t mode);

struct S_BUFFER_LOCK {
    std::uint64_t offset = 0;
    std::uint64_t size = 0; // 0: not locked
    std::uint32_t mode = 0;
    plat::GpuBuffer* staging = nullptr;
};

struct S_BUFFER_LOCK_TARGET {
    plat::GpuBuffer* buffer;
    std::uint64_t wholeSize;
    bool discardMaps;  // a whole mode-3 lock maps the buffer itself
    bool stagingUsage; // a whole lock maps the buffer itself in the mode's map type
};

// The address of byte `offset`, or null: a refused lock (size 0 with an offset, a
// range past the end, a second lock, a bad mode) or a failed map records nothing.
void* BufferLockRange(const S_BUFFER_LOCK_TARGET& target, S_BUFFER_LOCK& state, std::uint32_t mode,
                      std::uint64_t offset, std::uint64_t size);
// Ends the lock: the staging copy's locked range goes back for modes 1-3.
void BufferUnlockRange(plat::GpuBuffer* buffer, S_BUFFER_LOCK& state);
// Releases a staging copy left by an object destroyed while locked.
void BufferLockRelease(S_BUFFER_LOCK& state);

// The device lock, when there is one, around immediate-context work.
class CDeviceContextLock {
public:
    explicit CDeviceContextLock(CDX11GraphicsDevice* device);
    ~CDeviceContextLock();
    CDeviceContextLock(const CDeviceContextLock&) = delete;
    CDeviceContextLock& operator=(const CDeviceContextLock&) = delete;

private:
    CDX11GraphicsDevice* m_device;
};

} // namespace fzgl
