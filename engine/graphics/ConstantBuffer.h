#pragma once
// A shader constant buffer with its CPU copy, which lies behind the object in the
// same allocation.
#include "engine/core/Resource.h"
#include "platform/gpu/GpuResource.h"

#include <cstdint>

namespace fzgl {

class CDX11ConstantBuffer final : public CResource {
public:
    ~CDX11ConstantBuffer() override;
    void Destroy() override;

    // The CPU copy; the returned size is m_size.
    std::uint32_t Lock(void** out, std::uint32_t mode);
    void Unlock() { m_lockMode = 4; }

    std::uint64_t m_size = 0;
    plat::GpuBuffer* m_buffer = nullptr;
    plat::GpuObject* m_auxView = nullptr;
    std::uint8_t* m_shadow = nullptr;
    std::uint32_t m_lockCount = 0;
    std::uint32_t m_lockMode = 4;
    // m_lockCount when the recorder last carried the copy into the command stream:
    // every lock counts as a change.
    std::uint32_t m_uploadedCount = 0;
};

} // namespace fzgl
