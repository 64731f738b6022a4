/*
 * Gives the CPU a pointer into a GPU buffer and later puts its changes back. BufferLockRange
 * checks the request, then either maps the buffer itself through LockMapWhole or copies it into a
 * new staging buffer and maps that. What it did is recorded in the caller's S_BUFFER_LOCK, and
 * BufferUnlockRange reads that record to undo it, so both calls must be given the same one. A
 * nonzero size in the record marks the lock as open.
 */
#include "engine/graphics/BufferLock.h"

#include "engine/core/CriticalSection.h"
#include "engine/graphics/GraphicsDevice.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"

namespace fzgl {

namespace {

// Mode 3 has the same entries as mode 1, so on the staging path a discarding lock is an ordinary
// write. Discarding happens only where BufferLockRange passes WriteDiscard itself.
constexpr std::uint32_t kLockCpuAccess[kLockModeCount] = {plat::kCpuRead, plat::kCpuWrite,
                                                         plat::kCpuRead | plat::kCpuWrite, plat::kCpuWrite};
constexpr plat::GpuMap kLockMapType[kLockModeCount] = {plat::GpuMap::Read, plat::GpuMap::Write,
                                                       plat::GpuMap::ReadWrite, plat::GpuMap::Write};

void* LockMapWhole(CDX11GraphicsDevice* device, const S_BUFFER_LOCK_TARGET& target, S_BUFFER_LOCK& state,
                   plat::GpuMap type, std::uint32_t mode) {
    plat::GpuMapped mapped{};
    plat::GpuResult result;
    {
        CDeviceContextLock lock(device);
        result = device->m_deviceContext->Map(target.buffer, 0, type, 0, &mapped);
    }
    if (plat::GpuFailed(result)) return nullptr;
    // The null staging pointer tells BufferUnlockRange to unmap the buffer itself. The record is
    // written only after the map has succeeded, so a failed lock leaves it closed.
    state = {0, target.wholeSize, mode, nullptr};
    return mapped.data;
}

} // namespace

std::uint32_t LockModeCpuAccess(std::uint32_t mode) { return mode < kLockModeCount ? kLockCpuAccess[mode] : 0u; }
plat::GpuMap LockModeMapType(std::uint32_t mode) {
    return mode < kLockModeCount ? kLockMapType[mode] : plat::GpuMap::Read;
}

// The destructor repeats this test to decide whether to leave, so the device's lock object must
// not appear or vanish while a guard is alive.
CDeviceContextLock::CDeviceContextLock(CDX11GraphicsDevice* device) : m_device(device) {
    if (m_device && m_device->m_lock) m_device->m_lock->m_section.Enter();
}
CDeviceContextLock::~CDeviceContextLock() {
    if (m_device && m_device->m_lock) m_device->m_lock->m_section.Leave();
}

void* BufferLockRange(const S_BUFFER_LOCK_TARGET& target, S_BUFFER_LOCK& state, std::uint32_t mode,
                      std::uint64_t offset, std::uint64_t size) {
    CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance();
    if (!device || !target.buffer || mode >= kLockModeCount) return nullptr;
    // An open lock keeps its staging copy and write-back; a second one would lose both.
    if (state.size != 0) return nullptr;
    if (size == 0) {
        if (offset != 0) return nullptr;
        size = target.wholeSize;
        if (size == 0) return nullptr;
    }
    // Sizes and offsets come from model files: a range past the end would let the
    // caller write past the mapping.
    if (offset > target.wholeSize || size > target.wholeSize - offset) return nullptr;
    // Only a whole lock may map the buffer directly with discard, since that gives up all old
    // contents. A mode-3 lock of bytes 16 to 31 takes the staging path, and the bytes around them
    // survive.
    const bool whole = offset == 0 && size == target.wholeSize;
    if (whole && target.discardMaps && mode == 3) {
        return LockMapWhole(device, target, state, plat::GpuMap::WriteDiscard, mode);
    }
    if (whole && target.stagingUsage) return LockMapWhole(device, target, state, LockModeMapType(mode), mode);

    // The staging buffer keeps the full size of the source, as a copy of the whole resource
    // requires. Bind and misc flags are cleared because a staging resource cannot be bound to the
    // pipeline.
    plat::GpuBufferDesc desc = target.buffer->Desc();
    desc.usage = plat::kUsageStaging;
    desc.bindFlags = 0;
    desc.cpuAccess = LockModeCpuAccess(mode);
    desc.miscFlags = 0;
    desc.structureStride = 0;
    plat::GpuBuffer* staging = nullptr;
    if (plat::GpuFailed(device->m_gpu->CreateBuffer(desc, nullptr, &staging))) return nullptr;
    plat::GpuMapped mapped{};
    plat::GpuResult result;
    {
        CDeviceContextLock lock(device);
        device->m_deviceContext->CopyResource(staging, target.buffer);
        result = device->m_deviceContext->Map(staging, 0, LockModeMapType(mode), 0, &mapped);
    }
    if (plat::GpuFailed(result)) {
        staging->Release();
        return nullptr;
    }
    state = {offset, size, mode, staging};
    // The whole buffer was copied and mapped, so the caller's range starts `offset` bytes in.
    return static_cast<std::uint8_t*>(mapped.data) + offset;
}

void BufferUnlockRange(plat::GpuBuffer* buffer, S_BUFFER_LOCK& state) {
    if (state.size == 0) return;
    CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance();
    {
        CDeviceContextLock lock(device);
        plat::GpuContext* context = device->m_deviceContext;
        if (state.staging) {
            context->Unmap(state.staging, 0);
            // A read lock changed nothing, so its copy back is skipped.
            if (state.mode != 0) {
                // A buffer is one row, one slice deep, hence the ones for bottom and back. Offset
                // 64 with size 32 gives left 64 and right 96, and the range returns to byte 64 of
                // the buffer.
                const plat::GpuBox box{static_cast<std::uint32_t>(state.offset), 0, 0,
                                       static_cast<std::uint32_t>(state.offset + state.size), 1, 1};
                context->CopySubresourceRegion(buffer, 0, box.left, 0, 0, state.staging, 0, &box);
            }
        } else {
            context->Unmap(buffer, 0);
        }
    }
    // The staging buffer is needed by the copy above, so it is released only now. Setting the size
    // to 0 afterwards is what lets the next lock succeed.
    BufferLockRelease(state);
    state.offset = 0;
    state.size = 0;
}

void BufferLockRelease(S_BUFFER_LOCK& state) {
    if (state.staging) state.staging->Release();
    state.staging = nullptr;
}

} // namespace fzgl
