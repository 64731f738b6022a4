#pragma once
// The GPU particle shader manager: every compute program of the GPU particle passes,
// made once with the effect system, the constant handles the recording code fills
// their constants through (0 for a name a program does not read), and the depth
// inputs of the depth-collision pass with their decoding vectors. It records nothing
// itself: the elements' GPU passes read it.
#include "engine/core/Resource.h"
#include "engine/effect/gpu/GpuPassCache.h"
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {

class CDX11GraphicsDevice;
class CDX11HLComputeShader;
class CDX11Texture;
class IMemoryAllocator;
struct S_CAMERA;

// Groups of per-kind programs and their handle counts.
enum EGpuParticleGroup : std::uint32_t {
    kGpuEmitGroup, kGpuScreenEmitGroup, kGpuChildUpdateGroup, kGpuUpdate0Group, kGpuUpdate1Group,
    kGpuUpdate2Group, kGpuVertexGroup, kGpuLightOutputGroup, kGpuGroupCount
};
constexpr std::uint32_t kGpuParticleKinds = 12;

// Handle indices of the groups, in their name order.
namespace gpuhandle {
enum : std::uint32_t { kInitMax = 0, kInitCounter, kInitPrototype };
enum : std::uint32_t { kMax = 0, kCreate, kStart, kSource, kFactory, kManager, kRandom };
// The emission's extra handles, after its seven (the light kinds').
enum : std::uint32_t { kEmitMainMax = 7, kEmitMainManager, kEmitCounter, kEmitProbability };
enum : std::uint32_t {
    kScreenMax = 0, kScreenCounter, kScreenSize, kScreenRecipSize, kScreenProbability, kScreenSource, kScreenFactory,
    kScreenManager, kScreenC2W, kScreenDepthFormat, kScreenDDot, kScreenDPort, kScreenRandom
};
enum : std::uint32_t { kUpdateMax = 0, kUpdateDt, kUpdateManager, kUpdateP2W, kUpdateW2P, kUpdateVelocity, kUpdateSubDistance };
// The child update's extra handles, after its seven.
enum : std::uint32_t { kChildMainMax = 7, kChildMainManager };
enum : std::uint32_t {
    kLightMax = 0, kLightManager, kLightMainMax, kLightMainManager, kLightExFlags, kLightExCount, kLightAttType,
    kLightOccRate, kLightScatter, kLightStart
};
enum : std::uint32_t {
    kVertexMax = 0, kVertexIndirect, kVertexW2C, kVertexClipScale, kVertexLookAt, kVertexNormal, kVertexTangent,
    kVertexVolumeNormal, kVertexVolumeNormal2, kVertexDir
};
} // namespace gpuhandle

struct S_GPU_DEPTH_REGION {
    std::int32_t left, top, right, bottom;
};
struct S_GPU_DEPTH_VIEWPORT {
    std::uint32_t width, height, x, y;
    float minDepth, maxDepth;
};

class CDX11GPUParticleShaderManager final : public CSafeResource {
public:
    // Null when an object cannot be allocated or any program cannot be made.
    static CDX11GPUParticleShaderManager* Create(CDX11GraphicsDevice* device, IMemoryAllocator* allocator);
    ~CDX11GPUParticleShaderManager() override;
    void Destroy() override;

    // Sets the depth inputs of the depth collision and works out "vDDot" and "vDPort";
    // both textures are counted. Region and viewport may be null.
    void SetDepthBuffer(CDX11Texture* depth, CDX11Texture* normal, const S_CAMERA* camera, std::uint32_t depthFormat,
                        const S_GPU_DEPTH_REGION* region, const S_GPU_DEPTH_VIEWPORT* viewport, bool depthIsViewport);

    // Null when the kind has no program in the group (kinds 3 to 9 never have one).
    CDX11HLComputeShader* Program(EGpuParticleGroup group, std::uint32_t kind) const;
    // The group's handles of a kind, in name order (all 0 for a kind without a program).
    const std::uint32_t* Handles(EGpuParticleGroup group, std::uint32_t kind) const;
    CDX11HLComputeShader* InitProgram() const { return m_init; }
    const std::uint32_t* InitHandles() const { return m_initHandles; }
    CDX11HLComputeShader* DepthCollisionProgram() const { return m_depthCollision; }
    const std::uint32_t* DepthCollisionHandles() const { return m_depthCollisionHandles; }
    CDX11HLComputeShader* IndirectArgsProgram() const { return m_indirectArgs; }
    std::uint32_t IndirectArgsHandle() const { return m_indirectArgsHandle; }
    CDX11HLComputeShader* CountClearProgram() const { return m_countClear; }
    CDX11Texture* DepthTexture() const { return m_depthTexture; }
    CDX11Texture* NormalTexture() const { return m_normalTexture; }
    const S_CAMERA* DepthCamera() const { return m_camera; }
    std::uint32_t DepthFormat() const { return m_depthFormat; }
    const Vector4& DepthDot() const { return m_depthDot; }
    const Vector4& DepthPort() const { return m_depthPort; }
    CDX11GraphicsDevice* Device() const { return m_device; }
    // The passes' words as last recorded on this manager's device (its programs live as
    // long as it does, so a kept program pointer names the same program and handles).
    CGpuPassCache& PassCache() { return m_passCache; }

private:
    CDX11GPUParticleShaderManager() = default;
    bool CreateShaders();
    CDX11HLComputeShader* MakeProgram(const std::uint8_t* bytes, std::size_t size, const char* const* names,
                                      std::uint32_t count, std::uint32_t* handles);

    static constexpr std::uint32_t kMaxHandles = 13;
    CDX11GraphicsDevice* m_device = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    CDX11HLComputeShader* m_init = nullptr;
    CDX11HLComputeShader* m_programs[kGpuGroupCount][kGpuParticleKinds] = {};
    CDX11HLComputeShader* m_depthCollision = nullptr;
    CDX11HLComputeShader* m_indirectArgs = nullptr;
    CDX11HLComputeShader* m_countClear = nullptr;
    std::uint32_t m_initHandles[3] = {};
    std::uint32_t m_handles[kGpuGroupCount][kGpuParticleKinds][kMaxHandles] = {};
    std::uint32_t m_depthCollisionHandles[9] = {};
    std::uint32_t m_indirectArgsHandle = 0;
    CDX11Texture* m_depthTexture = nullptr;
    CDX11Texture* m_normalTexture = nullptr;
    const S_CAMERA* m_camera = nullptr;
    std::uint32_t m_depthFormat = 0;
    S_GPU_DEPTH_REGION m_region{0, 0, 1, 1};
    S_GPU_DEPTH_VIEWPORT m_viewport{1, 1, 0, 0, 0.0f, 1.0f};
    std::uint32_t m_flags = 0;
    Vector4 m_depthDot{0, 0, 0, 0};
    Vector4 m_depthPort{0, 0, 0, 0};
    CGpuPassCache m_passCache;
};

} // namespace fzgl
