/*
 * Brings one float from a GPU texture to the CPU through a small state machine that the caller
 * drives by polling. Request sets a fence and enters the fenced state, one Poll issues the copy
 * into the staging texture, and a later Poll maps that texture and returns to idle. Take then
 * hands the value over, so at least two polls lie between a request and its value.
 */
#include "game/render/PostEffectReadBack.h"

#include "engine/graphics/BufferLock.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/Texture.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuResource.h"

#include <cstring>

CPostEffectReadBack::~CPostEffectReadBack() { Release(); }

bool CPostEffectReadBack::Request(fzgl::CDX11SynergisticGraphicsContext* context, fzgl::CDX11Texture* texture) {
    if (context == nullptr || texture == nullptr || texture->m_binding.m_resource == nullptr || IsPending())
        return false;
    auto* device = fzgl::CDX11GraphicsDevice::GetInstance();
    plat::GpuResource* source = texture->m_binding.m_resource;
    if (device == nullptr || device->m_gpu == nullptr || source->Kind() != plat::GpuResourceKind::Texture2D)
        return false;
    const plat::GpuTexture2DDesc& from = static_cast<plat::GpuTexture2D*>(source)->Desc();
    // The staging texture is kept between requests and remade only when size or format changes,
    // because the copy in Poll takes the whole subresource and needs both sides to match.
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
    // Held without a reference: the texture has to stay alive until Poll has issued the copy.
    m_source = source;
    m_fence = context->InsertFence();
    m_state = kFenced;
    return true;
}

bool CPostEffectReadBack::Poll(fzgl::CDX11SynergisticGraphicsContext* context) {
    auto* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (m_state == kIdle || context == nullptr || device == nullptr || device->m_deviceContext == nullptr) return false;
    if (m_state == kFenced) {
        // The run's commands are the device's once the fence was replayed and a frame
        // was submitted since (the fence's frame is then over).
        if (!context->IsFenceDone(m_fence)) return false;
        fzgl::CDeviceContextLock lock(device);
        device->m_deviceContext->CopySubresourceRegion(m_staging, 0, 0, 0, 0, m_source, 0, nullptr);
        m_state = kCopied;
        return false;
    }
    plat::GpuMapped mapped{};
    {
        fzgl::CDeviceContextLock lock(device);
        const plat::GpuResult result =
            device->m_deviceContext->Map(m_staging, 0, plat::GpuMap::Read, plat::kMapDoNotWait, &mapped);
        // The state stays copied here, so the next Poll simply tries the map again.
        if (result == plat::kGpuWasStillDrawing) return false;
        if (!plat::GpuFailed(result) && mapped.data != nullptr) {
            std::memcpy(&m_value, mapped.data, sizeof m_value);
            m_ready = 1;
        }
        if (!plat::GpuFailed(result)) device->m_deviceContext->Unmap(m_staging, 0);
    }
    // A failed map ends the request as well; otherwise IsPending would stay true and Request would
    // refuse from then on.
    m_state = kIdle;
    return m_ready != 0;
}

bool CPostEffectReadBack::Take(float* value) {
    if (m_ready == 0) return false;
    m_ready = 0;
    *value = m_value;
    return true;
}

void CPostEffectReadBack::Release() {
    m_state = kIdle;
    m_ready = 0;
    m_source = nullptr;
    if (m_staging != nullptr) m_staging->Release();
    m_staging = nullptr;
}
