#include "game/render/PostEffectReadBack.h"

#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/Texture.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuResource.h"

#include <cstring>

CPostEffectReadBack::~CPostEffectReadBack() {
    if (m_staging != nullptr) m_staging->Release();
}

bool CPostEffectReadBack::Request(fzgl::CDX11SynergisticGraphicsContext* context, fzgl::CDX11Texture* texture) {
    if (context == nullptr || texture == nullptr || texture->m_binding.m_resource == nullptr || IsPending())
        return false;
    auto* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (device == nullptr || device->m_gpu == nullptr) return false;
    plat::GpuResource* source = texture->m_binding.m_resource;
    if (source->Kind() != plat::GpuResourceKind::Texture2D) return false;
    const plat::GpuTexture2DDesc& from = static_cast<plat::GpuTexture2D*>(source)->Desc();
    const bool fits = m_staging != nullptr && m_staging->Desc().width == from.width &&
                      m_staging->Desc().height == from.height && m_staging->Desc().format == from.format;
    if (!fits) {
        if (m_staging != nullptr) m_staging->Release();
        m_staging = nullptr;
        const plat::GpuTexture2DDesc desc{from.width, from.height, 1, 1, from.format, {1, 0},
                                          plat::kUsageStaging, 0, plat::kCpuRead, 0};
        if (plat::GpuFailed(device->m_gpu->CreateTexture2D(desc, nullptr, &m_staging))) {
            m_staging = nullptr;
            return false;
        }
    }
    m_source = source;
    m_sourceSub = 0;
    m_pending.store(1, std::memory_order_release);
    context->InsertCallback(&CPostEffectReadBack::OnReplay, this);
    return true;
}

// On the dispatcher's thread, in the order of the recorded draws: the texture holds
// what the run before it wrote.
void CPostEffectReadBack::OnReplay(void* record, void* self) {
    auto* readBack = static_cast<CPostEffectReadBack*>(self);
    plat::GpuContext* context = record != nullptr ? *static_cast<plat::GpuContext**>(record) : nullptr;
    if (context != nullptr && readBack->m_staging != nullptr && readBack->m_source != nullptr) {
        context->CopySubresourceRegion(readBack->m_staging, 0, 0, 0, 0, readBack->m_source, readBack->m_sourceSub,
                                       nullptr);
        plat::GpuMapped mapped{};
        if (!plat::GpuFailed(context->Map(readBack->m_staging, 0, plat::GpuMap::Read, 0, &mapped)) &&
            mapped.data != nullptr) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, mapped.data, sizeof bits);
            context->Unmap(readBack->m_staging, 0);
            readBack->m_bits.store(bits, std::memory_order_relaxed);
            readBack->m_ready.store(1, std::memory_order_release);
        }
    }
    readBack->m_pending.store(0, std::memory_order_release);
}

bool CPostEffectReadBack::Take(float* value) {
    if (m_ready.exchange(0, std::memory_order_acq_rel) == 0) return false;
    const std::uint32_t bits = m_bits.load(std::memory_order_relaxed);
    std::memcpy(value, &bits, sizeof bits);
    return true;
}

void CPostEffectReadBack::Release(fzgl::CDX11SynergisticGraphicsContext* context) {
    if (IsPending() && context != nullptr) context->WaitDispatcherIdle();
    // A request recorded but never handed to the dispatcher (a dropped frame) is owed no
    // more once the dispatcher is idle.
    m_pending.store(0, std::memory_order_release);
    m_ready.store(0, std::memory_order_release);
    m_source = nullptr;
    if (m_staging != nullptr) m_staging->Release();
    m_staging = nullptr;
}
