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
    // How many times the whole stream may repeat within 32-bit index counts.
    std::uint32_t GetRepeatLimit() const { return m_indexCount ? 0xFFFFFFFFu / m_indexCount : 0xFFFFFFFFu; }
    std::uint64_t ByteSize() const {
        return std::uint64_t{m_indexCount} * (m_format == plat::GpuFormat::R16Uint ? 2u : 4u);
    }

    plat::GpuBuffer* m_buffer = nullptr;
    plat::GpuFormat m_format = plat::GpuFormat::Unknown;
    std::uint32_t m_indexCount = 0;
    std::uint32_t m_rangeStamp = 1;
    std::uint32_t m_minIndex = 0;
    std::uint32_t m_indexSpan = 0;
    S_BUFFER_LOCK m_lock;
    std::uint8_t m_dynamic = 0;
};

} // namespace fzgl
