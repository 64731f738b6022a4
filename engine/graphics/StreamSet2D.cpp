/*
 * Writes 2D vertices through a mapped pointer in a Begin, AddVertex, End sequence. Begin maps
 * either the stream itself or a fresh staging buffer, AddVertex advances the write position, and
 * End unmaps and, for staging, copies the written range over. A non-null m_cursor marks an open
 * batch: Begin then refuses, and without it AddVertex and End do nothing.
 */
#include "engine/graphics/StreamSet2D.h"

#include "engine/graphics/BufferLock.h"
#include "engine/graphics/ObjectRelease.h"
#include "engine/graphics/VertexStream.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"

#include <cstring>

namespace fzgl {

CDX112DStreamset::~CDX112DStreamset() {
    // The replay mirror may hold the stream too, on the dispatcher thread.
    if (m_stream) ReleaseRefLocked(m_stream);
    m_stream = nullptr;
    ReleaseGpuObject(m_staging);
}

void CDX112DStreamset::Destroy() { ReturnObjectToDevice(this); }

bool CDX112DStreamset::Begin(std::uint32_t first) {
    CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance();
    if (!device || !m_stream || m_cursor || first > m_param1) return false;
    plat::GpuMapped mapped{};
    if (m_mode == 1) {
        // Starting at vertex 0 discards the old contents. A later start promises the device that
        // vertices already in use are left alone, so `first` must lie past the earlier batches.
        const plat::GpuMap type = first ? plat::GpuMap::WriteNoOverwrite : plat::GpuMap::WriteDiscard;
        CDeviceContextLock lock(device);
        if (plat::GpuFailed(device->m_deviceContext->Map(m_stream->m_buffer, 0, type, 0, &mapped))) return false;
    } else if (m_mode == 0) {
        // As large as the whole stream, so a vertex has the same byte offset in both buffers.
        plat::GpuBufferDesc desc{m_stream->m_buffer->Desc().byteWidth, plat::kUsageStaging, 0, plat::kCpuWrite, 0, 0};
        if (plat::GpuFailed(device->m_gpu->CreateBuffer(desc, nullptr, &m_staging))) return false;
        plat::GpuResult result;
        {
            CDeviceContextLock lock(device);
            result = device->m_deviceContext->Map(m_staging, 0, plat::GpuMap::Write, 0, &mapped);
        }
        if (plat::GpuFailed(result)) {
            ReleaseGpuObject(m_staging);
            return false;
        }
    } else {
        return false;
    }
    m_cursor = static_cast<std::uint8_t*>(mapped.data);
    m_first = first;
    m_next = first;
    return true;
}

std::uint32_t CDX112DStreamset::AddVertex(float x, float y, float u, float v, std::uint32_t colour, float depth) {
    if (!m_cursor || m_next >= m_param1) return colour;
    // The cursor stays at vertex 0 of the mapping; the offset comes from m_next, which Begin set
    // to `first`.
    std::uint8_t* at = m_cursor + std::uint64_t{m_next} * k2DVertexBytes;
    const float head[3] = {x, y, depth};
    const float tail[2] = {u, v};
    std::memcpy(at, head, sizeof(head));
    std::memcpy(at + 12, &colour, 4);
    std::memcpy(at + 16, tail, sizeof(tail));
    ++m_next;
    return colour;
}

void CDX112DStreamset::End() {
    CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance();
    if (!m_cursor || !device) return;
    {
        CDeviceContextLock lock(device);
        plat::GpuContext* context = device->m_deviceContext;
        if (m_mode == 0) {
            context->Unmap(m_staging, 0);
            if (m_next > m_first) {
                // Copies just the written vertices: first 2 and next 5 give bytes 48 to 120,
                // placed at the same offset in the stream. An empty batch skips the copy.
                const plat::GpuBox box{m_first * k2DVertexBytes, 0, 0, m_next * k2DVertexBytes, 1, 1};
                context->CopySubresourceRegion(m_stream->m_buffer, 0, box.left, 0, 0, m_staging, 0, &box);
            }
        } else {
            context->Unmap(m_stream->m_buffer, 0);
        }
    }
    ReleaseGpuObject(m_staging);
    m_cursor = nullptr;
    m_first = 0xFFFFFFFFu;
    m_next = 0xFFFFFFFFu;
}

} // namespace fzgl
