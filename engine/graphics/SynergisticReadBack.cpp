/*
 * Reads one colour surface of the current render-target set back to the CPU and writes it to a
 * stream. The recording thread first waits for everything recorded to reach the device, then,
 * under the context lock when one is set, copies the surface into a temporary staging texture and
 * gathers its rows in memory. The stream is written only after the lock is left and the texture
 * released, so a slow stream holds up neither.
 */
#include "engine/core/CriticalSection.h"
#include "engine/graphics/GfxOutputStream.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/SynergisticContext.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"

#include <algorithm>
#include <vector>

namespace fzgl {

std::uint64_t CDX11SynergisticGraphicsContext::WaitAndReadBackRenderTarget(IGfxOutputStream& out, std::uint32_t index,
                                                                          std::uint32_t rowBytes) {
    const CDX11Surface* surface = GetRenderTarget(index);
    auto* device = static_cast<CDX11GraphicsDevice*>(m_device);
    if (!surface || !surface->m_resource || !device) return 0;
    WaitRecordedCommands(); // even with no display list left this frame

    plat::GpuTexture2DDesc desc{surface->m_width, surface->m_height, 1, 1, surface->m_resource->Format(), {1, 0},
                                plat::kUsageStaging, 0, plat::kCpuRead, 0};
    plat::GpuTexture2D* staging = nullptr;
    if (plat::GpuFailed(device->m_gpu->CreateTexture2D(desc, nullptr, &staging))) return 0;
    std::vector<std::uint8_t> rows;
    bool ok = false;
    {
        if (m_lock) m_lock->m_section.Enter();
        // The staging texture has one mip and one slice, so its subresource 0 receives the
        // surface's m_index.
        m_deviceContext->CopySubresourceRegion(staging, 0, 0, 0, 0, surface->m_resource, surface->m_index, nullptr);
        plat::GpuMapped mapped{};
        if (!plat::GpuFailed(m_deviceContext->Map(staging, 0, plat::GpuMap::Read, 0, &mapped))) {
            // With rowPitch 256, a rowBytes of 200 takes 200 bytes a row; a rowBytes of 300 takes
            // 256 and leaves the last 44 at the zero set by assign.
            const std::uint32_t copy = rowBytes < mapped.rowPitch ? rowBytes : mapped.rowPitch;
            rows.assign(static_cast<std::size_t>(rowBytes) * surface->m_height, 0);
            for (std::uint32_t y = 0; y < surface->m_height; ++y) {
                const auto* from = static_cast<const std::uint8_t*>(mapped.data) + std::uint64_t{y} * mapped.rowPitch;
                std::copy(from, from + copy, rows.begin() + static_cast<std::ptrdiff_t>(std::uint64_t{y} * rowBytes));
            }
            m_deviceContext->Unmap(staging, 0);
            ok = true;
        }
        if (m_lock) m_lock->m_section.Leave();
    }
    staging->Release();
    if (!ok || !out.Write(rows.data(), rows.size())) return 0;
    return rows.size();
}

} // namespace fzgl
