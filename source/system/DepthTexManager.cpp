/*
 * Draws the device's depth texture into a caller's texture through a single process-wide object.
 * Create loads the pixel shader and notes the depth texture, and CopyDepthTo draws one 2D
 * rectangle with both. The depth texture is only borrowed from the device, so
 * TakeDeviceDepthTarget has to fetch it again after a device reset.
 */
#include "source/system/DepthTexManager.h"

#include "engine/core/Resource.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"

#include <new>

namespace {

constexpr std::uint32_t kDepthCopyStage = 4;

DepthTexManager* g_depthTexManager = nullptr;

} // namespace

void DepthTexManager::Create(FileReader read) {
    if (g_depthTexManager) return;
    DepthTexManager* manager = new (std::nothrow) DepthTexManager;
    if (!manager) return;
    // Published before the device is looked up: without a device Get still answers an object, but
    // with no shader its copies draw nothing.
    g_depthTexManager = manager;
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (!device) return;
    manager->m_depthTarget = device->DepthTexture();
    std::vector<std::uint8_t> bytes;
    if (read && read(kDepthProgramFile, &bytes) && !bytes.empty()) {
        manager->m_shader = device->CreatePixelShader(bytes.data(), bytes.size());
    }
}

void DepthTexManager::Destroy() {
    DepthTexManager* manager = g_depthTexManager;
    if (!manager) return;
    // The shader reference is this object's own; the depth texture is the device's and is left
    // alone.
    if (manager->m_shader) fzgl::ReleaseRefLocked(manager->m_shader);
    g_depthTexManager = nullptr;
    delete manager;
}

DepthTexManager* DepthTexManager::Get() { return g_depthTexManager; }

void DepthTexManager::TakeDeviceDepthTarget() {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    m_depthTarget = device ? device->DepthTexture() : nullptr;
}

void DepthTexManager::CopyDepthTo(fzgl::CDX11Texture* destination) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (!device || !destination || !destination->m_surfaces) return;
    fzgl::CDX11Surface* target = destination->m_surfaces;
    if (!device->PushRenderTargets(&target, 1, 1, 0, 0)) return;
    if (m_shader && m_depthTarget && device->Begin2D()) {
        device->Set2DPixelShader(m_shader);
        device->SetTexture(kDepthCopyStage, 0, &m_depthTarget->m_binding, m_depthTarget->m_binding.FormatKind());
        const std::int32_t rect[4] = {0, 0, static_cast<std::int32_t>(target->m_width),
                                      static_cast<std::int32_t>(target->m_height)};
        const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        device->DrawRect2DInt(rect, uv, 0xFFFFFFFFu, 0.0f);
        // Unbound again, since a texture cannot stay a shader input while it is written as the
        // depth target.
        device->SetTexture(kDepthCopyStage, 0, nullptr, 0);
        device->Set2DPixelShader(nullptr);
        device->End2D();
    }
    device->PopRenderTargets(1);
}
