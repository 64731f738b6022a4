#pragma once
// The effect engine's root for one graphics device: the draw context, a default camera
// every container it makes can hang from, and the frame entry points of its display
// lists. Services the whole process shares (the random context, the particle manager
// table) live while any system does and go with the last one, which also drops the
// particle proxy service.
#include "engine/core/Resource.h"
#include "engine/effect/draw/EffectDrawContext.h"
#include "engine/math/MathTypes.h"
#include "engine/model/Camera.h"

#include <atomic>
#include <cstdint>

namespace fzgl {

class CDX11GPUParticleShaderManager;
struct S_GPU_DEPTH_REGION;
struct S_GPU_DEPTH_VIEWPORT;

class CDX11Buffer;
class CDX11Texture;
class CDX11EffectDisplayList;
class CDX11GraphicsDevice;
class CEffectData;
class CEffectObject;
class CEffectParticleManagerTable;
class IInputStream;
class IMemoryAllocator;
struct SBlockHeader;

struct S_EFFECT_SYSTEM_SETTINGS {
    std::uint32_t particleMemory = 0; // bytes of particle blocks; 0: none
    std::uint32_t gpuParticles = 0;   // 0: off
};

class CEffectSystem final : public CSafeResource {
public:
    // Null for a null device or settings, on no memory, a draw context that cannot be
    // made or particle memory that cannot be had; a null allocator is the system one.
    // One reference for the caller.
    static CEffectSystem* Create(CDX11GraphicsDevice* device, const S_EFFECT_SYSTEM_SETTINGS* settings,
                                 IMemoryAllocator* allocator);

    // Objects draw their particle pools from the system's particle memory when it has
    // some; every container hangs from the default camera.
    CEffectObject* CreateEffectObject(const CEffectData* data, CResource* resource, IMemoryAllocator* allocator);
    CEffectObject* CreateEffectObjectFromStream(IInputStream* stream, CResource* resource, IMemoryAllocator* allocator);
    // The clone keeps the source's resource.
    CEffectObject* CloneEffectObject(const CEffectObject& source, IMemoryAllocator* allocator);
    // Vertex capacity 0 gives four vertices per entry.
    CDX11EffectDisplayList* CreateDisplayList(std::uint32_t bucketCount, std::uint32_t entryCapacity,
                                              std::uint32_t frameCount, IMemoryAllocator* allocator,
                                              std::uint32_t vertexCapacity, const std::uint32_t* gpuListCapacity);
    // The list when its frame began; null for a null list or view, or when it refused.
    CDX11EffectDisplayList* BeginDisplayListFrame(std::uint32_t endCount, CDX11EffectDisplayList* list,
                                                  const S_CAMERA* view, const std::uint8_t* extra96,
                                                  const Vector4* lightVector);
    // A frame of one registration pass; on success the list is the kept current one
    // (holding a reference until another is kept or the system goes).
    bool BeginDisplayListFrameAndKeep(CDX11EffectDisplayList* list, const S_CAMERA* view, const std::uint8_t* extra96,
                                      const Vector4* lightVector);
    // Both groups, the front group (with the frame's GPU work) or the back group.
    bool DrawDisplayList(CDX11EffectDisplayList* list, IEffectShader* shader, const void* lights, const void* object,
                         const S_CAMERA* viewOverride);
    bool DrawDisplayListFront(CDX11EffectDisplayList* list, IEffectShader* shader, const void* lights,
                              const void* object, const S_CAMERA* viewOverride);
    bool DrawDisplayListBack(CDX11EffectDisplayList* list, IEffectShader* shader, const void* lights,
                             const void* object, const S_CAMERA* viewOverride, std::uint32_t backOption);

    // The list's light-output passes (an element past light `end` left out); 0 for a null list.
    std::uint32_t RecordGpuLightOutputA(CDX11EffectDisplayList* list, CDX11Buffer* r0, CDX11Buffer* r1, CDX11Buffer* r2,
                                        const void* request, std::uint32_t base, CDX11Buffer* r3,
                                        std::uint32_t end = 0xFFFFFFFFu);
    std::uint32_t RecordGpuLightOutputB(CDX11EffectDisplayList* list, CDX11Buffer* r0, CDX11Buffer* r1, CDX11Buffer* r2,
                                        const void* request, std::uint32_t base, CDX11Buffer* r3,
                                        std::uint32_t end = 0xFFFFFFFFu);
    // The same passes for a shader kind, whose attribute request the shader system's
    // register queries fill. Named no-op slots: the game's light passes call the forms
    // above with no request, and the shader system offers no register queries for one,
    // so these record nothing and answer 0.
    std::uint32_t RecordGpuLightOutputAForShader(CDX11EffectDisplayList* list, CDX11Buffer* r0, CDX11Buffer* r1,
                                                 CDX11Buffer* r2, std::uint32_t shaderKind, std::uint32_t attributeType,
                                                 std::uint8_t flag, std::uint32_t base, CDX11Buffer* r3);
    std::uint32_t RecordGpuLightOutputBForShader(CDX11EffectDisplayList* list, CDX11Buffer* r0, CDX11Buffer* r1,
                                                 CDX11Buffer* r2, std::uint32_t shaderKind, std::uint32_t attributeType,
                                                 std::uint8_t flag, std::uint32_t base, CDX11Buffer* r3);

    // The scene's depth (and its view normals, null without) that the GPU elements
    // collide with, as the view `camera` drew it. The camera is copied: the GPU passes
    // read it when the frame is drawn, after the caller's record may have moved on.
    // Without GPU particles nothing is kept.
    // The camera every container hangs from while it steps: the view the effects being
    // stepped are seen by. Set only while no channel steps an effect.
    void SetEffectCamera(const CCamera& camera) { m_camera = camera; }
    const CCamera& GetEffectCamera() const { return m_camera; }
    void SetDepthBuffer(CDX11Texture* depth, CDX11Texture* normal, const S_CAMERA* camera, std::uint32_t depthFormat,
                        const S_GPU_DEPTH_REGION* region, const S_GPU_DEPTH_VIEWPORT* viewport, bool depthIsViewport);

    void Destroy() override;

    // Systems alive in the process.
    static std::uint32_t LiveSystems();

    IMemoryAllocator* m_allocator = nullptr;
    CEffectDrawContext m_drawContext;
    CCamera m_camera;
    // Made only for a system set up with GPU particles; null otherwise, and the
    // containers then get none.
    CDX11GPUParticleShaderManager* m_gpuShaderManager = nullptr;
    bool m_gpuParticles = false;
    // The camera of the depth the manager was given.
    S_CAMERA m_depthCamera{};
    // The locked block region of `particleMemory` bytes, or null.
    SBlockHeader* m_particleBlocks = nullptr;
    CDX11EffectDisplayList* m_currentDisplayList = nullptr;
    CEffectParticleManagerTable* m_particleManagers = nullptr;
    // Units queued on the effect channels and not yet advanced: raised by the producer,
    // lowered by the channel that advanced them.
    std::atomic<std::uint32_t> m_busyUnits{0};

private:
    CEffectSystem() = default;
    ~CEffectSystem() override = default;
    void SetUpObject(CEffectObject* object);
    // A made object (null passes through) set up and given its resource.
    CEffectObject* SetUpMadeObject(CEffectObject* object, CResource* resource);
    bool m_holdsRandom = false;
    bool m_holdsNoise = false;
};

} // namespace fzgl
