// Locks, read-back and destruction of the buffer objects.
#include "engine/graphics/Buffer.h"
#include "engine/graphics/IndexStream.h"
#include "engine/graphics/ObjectRelease.h"
#include "engine/graphics/VertexStream.h"
#include "platform/gpu/GpuContext.h"

#include <cstring>

namespace fzgl {

CDX11VertexStream::~CDX11VertexStream() {
    ReleaseGpuObject(m_buffer);
    BufferLockRelease(m_lock);
}

void CDX11VertexStream::Destroy() { ReturnObjectToDevice(this); }

// Only a whole mode-3 lock of a dynamic stream maps the buffer directly. Every other accepted lock
// goes through a staging copy.
void CDX11VertexStream::Lock(void** out, std::uint32_t mode, std::uint32_t offset, std::uint32_t size) {
    *out = BufferLockRange({m_buffer, m_size, m_dynamic != 0, false}, m_lock, mode, offset, size);
}

void CDX11VertexStream::Unlock() { BufferUnlockRange(m_buffer, m_lock); }

CDX11IndexStream::~CDX11IndexStream() {
    ReleaseGpuObject(m_buffer);
    BufferLockRelease(m_lock);
}

void CDX11IndexStream::Destroy() { ReturnObjectToDevice(this); }

void CDX11IndexStream::Lock(void** out, std::uint32_t mode, std::uint32_t offset, std::uint32_t size) {
    *out = BufferLockRange({m_buffer, ByteSize(), m_dynamic != 0, false}, m_lock, mode, offset, size);
}

void CDX11IndexStream::Unlock() { BufferUnlockRange(m_buffer, m_lock); }

// Reads all indices back and stores the lowest one and the width of the range they span, together
// with the caller's stamp. On failure the earlier stamp and range stay as they were. An empty
// stream is refused, so the loop normally has at least one index to start from.
bool CDX11IndexStream::ComputeIndexRange(std::uint32_t stamp) {
    // An open lock occupies the only lock record, so the range cannot be read until the stream is
    // unlocked.
    if (ByteSize() == 0 || m_lock.size != 0) return false;
    // Always through a staging copy, even for a dynamic stream the GPU alone can read.
    const void* data = BufferLockRange({m_buffer, ByteSize(), false, false}, m_lock, 0, 0, ByteSize());
    if (!data) return false;
    std::uint32_t lowest = 0xFFFFFFFFu;
    std::uint32_t highest = 0;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const bool narrow = m_format == plat::GpuFormat::R16Uint;
    for (std::uint32_t i = 0; i < m_indexCount; ++i) {
        std::uint32_t value = 0;
        if (narrow) {
            std::uint16_t v16 = 0;
            std::memcpy(&v16, bytes + 2ull * i, 2);
            value = v16;
        } else {
            std::memcpy(&value, bytes + 4ull * i, 4);
        }
        if (value < lowest) lowest = value;
        if (value > highest) highest = value;
    }
    BufferUnlockRange(m_buffer, m_lock);
    m_rangeStamp = stamp;
    m_minIndex = lowest;
    // Both ends count: indices 4, 9 and 6 give a lowest of 4 and a span of 6.
    m_indexSpan = highest - lowest + 1;
    return true;
}

// The vertex stream holds its own reference to the GPU buffer, so it stays usable if someone else
// still holds it after this object is gone.
CDX11Buffer::~CDX11Buffer() {
    ReleaseGpuObject(m_buffer);
    ReleaseGpuObject(m_shaderView);
    ReleaseGpuObject(m_uavView);
    BufferLockRelease(m_lock);
    // The replay mirror may hold the stream too, on the dispatcher thread.
    if (m_vertexStream) ReleaseRefLocked(m_vertexStream);
    m_vertexStream = nullptr;
}

void CDX11Buffer::Destroy() { ReturnObjectToDevice(this); }

std::uint32_t CDX11Buffer::Lock(void** out, std::uint32_t mode, std::uint64_t offset, std::uint64_t size) {
    *out = BufferLockRange({m_buffer, m_size, m_usage == 2, m_usage == 3}, m_lock, mode, offset, size);
    // The recorded size is returned rather than the argument, because a request with size 0 locks
    // the whole buffer and is recorded with the full size.
    return *out ? static_cast<std::uint32_t>(m_lock.size) : 0u;
}

void CDX11Buffer::Unlock() { BufferUnlockRange(m_buffer, m_lock); }

} // namespace fzgl
