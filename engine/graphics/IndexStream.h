#pragma once
// An index buffer of 16- or 32-bit indices with its CPU lock and the index range the
// model code asks of it.
#include "engine/core/Resource.h"
#include "engine/graphics/BufferLock.h"
#include "platform/gpu/GpuResource.h"

#include <cstdint>

namespace fzgl {

class CDX11IndexStream final : public CResource {
public:
    ~CDX11IndexStream() override;
    void Destroy() override;

    void Lock(void** out, std::uint32_t mode, std::uint32_t offset, std::uint32_t size);
    void LockAll(void** out, std::uint32_t mode) { Lock(out, mode, 0, 0); }
    void Unlock();

    // Reads the indices back: smallest value and span (largest - smallest + 1);
    // false (nothing changed) for an empty stream or a failed read-back.
    bool ComputeIndexRange(std::uint32_t stamp);
    // How many instances 32-bit index counts can address: the indices of one instance
    // (the stream's span over its copies) divide the largest count.
    std::uint32_t GetRepeatLimit() const {
        const std::uint32_t span = m_indexCount / (m_copies ? m_copies : 1u);
        return span ? 0xFFFFFFFFu / span : 0xFFFFFFFFu;
    }
    std::uint64_t ByteSize() const {
        return std::uint64_t{m_indexCount} * (m_format == plat::GpuFormat::R16Uint ? 2u : 4u);
    }

    plat::GpuBuffer* m_buffer = nullptr;
    plat::GpuFormat m_format = plat::GpuFormat::Unknown;
    std::uint32_t m_indexCount = 0;
    std::uint32_t m_rangeStamp = 1;
    std::uint32_t m_minIndex = 0;
    std::uint32_t m_indexSpan = 0;
    // Copies of the model's indices the buffer holds, one after the other.
    std::uint32_t m_copies = 1;
    S_BUFFER_LOCK m_lock;
    std::uint8_t m_dynamic = 0;
};

// Rebuilds the stream's buffer to hold its indices once for each of `instances`
// instances, the first copy where the indices were (usage 1 dynamic). False, the stream
// unchanged, when it is locked, the count is 0 or the buffer cannot be read or made.
bool ReplicateIndexStream(CDX11IndexStream* stream, std::uint32_t instances, std::uint32_t usage);

} // namespace fzgl
