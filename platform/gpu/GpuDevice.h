#pragma once
// The graphics device: the factory of every object, free-threaded (loading threads
// create while the main thread draws), with one immediate context and any number of
// deferred ones. Descriptions are checked as the engine's drivers check them; a
// refused one answers a failure and makes nothing.
#include "platform/gpu/GpuBackend.h"
#include "platform/gpu/GpuListRoom.h"
#include "platform/gpu/GpuResource.h"
#include "platform/gpu/GpuStateRegistry.h"

#include <atomic>
#include <cstdint>

namespace plat {

class GpuContext;
class GpuNullBackend;

struct GpuDeviceOptions {
    // Null: the device makes a null backend of its own (see NullBackend()).
    GpuBackend* backend;
    // The device deletes `backend` on its last release.
    bool ownsBackend;
};

constexpr std::uint32_t kGpuFeatureLevel11 = 0xB000;

class GpuDevice final : public GpuObject {
public:
    // `options` may be null. Answers the device and its immediate context, each with
    // one reference for the caller.
    static GpuResult Create(const GpuDeviceOptions* options, GpuDevice** device, GpuContext** immediate);

    GpuResult CreateBuffer(const GpuBufferDesc& desc, const GpuSubresourceData* initial, GpuBuffer** out);
    // `initial`: one entry per subresource (slice-major) or null.
    GpuResult CreateTexture2D(const GpuTexture2DDesc& desc, const GpuSubresourceData* initial, GpuTexture2D** out);
    GpuResult CreateTexture3D(const GpuTexture3DDesc& desc, const GpuSubresourceData* initial, GpuTexture3D** out);

    // A null description views the whole resource in its own format.
    GpuResult CreateShaderView(GpuResource* resource, const GpuViewDesc* desc, GpuShaderView** out);
    GpuResult CreateTargetView(GpuResource* resource, const GpuViewDesc* desc, GpuTargetView** out);
    GpuResult CreateDepthView(GpuResource* resource, const GpuViewDesc* desc, GpuDepthView** out);
    GpuResult CreateUnorderedView(GpuResource* resource, const GpuViewDesc* desc, GpuUnorderedView** out);

    GpuResult CreateBlendState(const GpuBlendDesc& desc, GpuBlendState** out);
    GpuResult CreateRasterizerState(const GpuRasterizerDesc& desc, GpuRasterizerState** out);
    GpuResult CreateDepthStencilState(const GpuDepthStencilDesc& desc, GpuDepthStencilState** out);
    GpuResult CreateSamplerState(const GpuSamplerDesc& desc, GpuSamplerState** out);

    // Shader bytes are kept as given; reading them (reflection, signatures) is the
    // container reader's business.
    GpuResult CreateShader(ShaderStage stage, const void* bytes, std::size_t size, GpuShader** out);
    GpuResult CreateVertexShader(const void* b, std::size_t n, GpuShader** out) { return CreateShader(ShaderStage::kVertex, b, n, out); }
    GpuResult CreateHullShader(const void* b, std::size_t n, GpuShader** out) { return CreateShader(ShaderStage::kHull, b, n, out); }
    GpuResult CreateDomainShader(const void* b, std::size_t n, GpuShader** out) { return CreateShader(ShaderStage::kDomain, b, n, out); }
    GpuResult CreateGeometryShader(const void* b, std::size_t n, GpuShader** out) { return CreateShader(ShaderStage::kGeometry, b, n, out); }
    GpuResult CreatePixelShader(const void* b, std::size_t n, GpuShader** out) { return CreateShader(ShaderStage::kPixel, b, n, out); }
    GpuResult CreateComputeShader(const void* b, std::size_t n, GpuShader** out) { return CreateShader(ShaderStage::kCompute, b, n, out); }
    GpuResult CreateGeometryShaderWithStreamOutput(const void* bytes, std::size_t size, const GpuStreamOutEntry* entries,
                                                   std::uint32_t entryCount, const std::uint32_t* strides,
                                                   std::uint32_t strideCount, std::uint32_t rasterizedStream,
                                                   GpuShader** out);
    // `shaderBytes` is the vertex shader the layout is made for (kept for the seam
    // where its input signature will be checked).
    GpuResult CreateInputLayout(const GpuInputElement* elements, std::uint32_t count, const void* shaderBytes,
                                std::size_t shaderSize, GpuInputLayout** out);
    GpuResult CreateQuery(GpuQueryType type, GpuQuery** out);
    GpuResult CreateDeferredContext(GpuContext** out);
    void GetImmediateContext(GpuContext** out);

    GpuResult CheckFormatSupport(GpuFormat format, std::uint32_t* support);
    // Quality levels for the sample count: 0 when the format cannot be multisampled so.
    GpuResult CheckMultisampleQualityLevels(GpuFormat format, std::uint32_t sampleCount, std::uint32_t* levels);
    std::uint32_t FeatureLevel() const { return kGpuFeatureLevel11; }

    GpuBackend& Backend() const { return *m_backend; }
    // The backend when it is the device's own null backend, else null.
    GpuNullBackend* NullBackend() const { return m_nullBackend; }

    // Objects alive that belong to this device (the device itself not counted).
    int LiveObjects() const { return m_liveObjects.load(); }
    // Times a context was entered by a second thread while a first was inside it.
    int ConcurrentUseReports() const { return m_concurrentUse.load(); }
    void ReportConcurrentUse();
    std::uint32_t NextContextId() { return m_nextContextId.fetch_add(1); }
    void CountObject(int delta) { m_liveObjects.fetch_add(delta); }
    GpuStateRegistry& States() { return m_states; }
    CGpuListRoomStore& ListRooms() { return m_listRooms; }

private:
    GpuDevice();
    ~GpuDevice() override;
    GpuResult Admit();
    template <class T>
    GpuResult Finish(T* object, GpuResult made, T** out);

    GpuBackend* m_backend = nullptr;
    bool m_ownsBackend = false;
    GpuNullBackend* m_nullBackend = nullptr;
    GpuContext* m_immediate = nullptr;
    std::atomic<int> m_liveObjects{0};
    std::atomic<int> m_concurrentUse{0};
    std::atomic<std::uint32_t> m_nextContextId{0};
    GpuStateRegistry m_states;
    CGpuListRoomStore m_listRooms;
};

} // namespace plat
