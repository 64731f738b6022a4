// The stage's decals in a frame: the decals in view written into the frame's upload
// copies and moved by the copy program into the records the passes read, assigned to the
// light lists' screen clusters by the decal assignment, then laid into the G-buffer by
// one full-screen pass of the decal shader over the ground's stencil class, reading a
// copy of each layer it writes.
#include "game/render/ClusteredShadingMgr.h"

#include "engine/collision/Frustum.h"
#include "engine/graphics/Buffer.h"
#include "engine/graphics/Figure.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureContext.h"
#include "engine/math/MathMatrix.h"
#include "engine/model/Camera.h"
#include "engine/model/HairCommands.h"
#include "engine/shader/DeferredShadingShader.h"
#include "engine/shader/GBufferAccessory.h"
#include "engine/shader/SceneInputs.h"
#include "engine/shader/ShaderStateCommands.h"
#include "platform/gpu/GpuTypes.h"
#include "game/render/ClusterAssignRecording.h"
#include "game/render/ClusterLightLayout.h"
#include "game/render/RenderManager.h"
#include "source/system/GraphicsLock.h"
#include "source/system/Settings.h"

#include <cstring>

namespace cmd = fzgl::hair;

namespace {

constexpr std::uint32_t kFloat4 = 0, kUint32 = 24, kUint16 = 32;
constexpr std::uint32_t kUsageDefault = 0, kUsageDynamic = 2;
constexpr std::uint32_t kMapWriteDiscard = 3;
constexpr std::uint32_t kShaderView = plat::kBindShaderResource;
constexpr std::uint32_t kUnorderedView = plat::kBindUnorderedAccess;
// Rows of one decal in the box, bounds and parameter buffers.
constexpr std::uint32_t kBoxRows = 5, kBoundRows = 1, kParameterRows = 6;
// Bytes per decal, indexed by buffer kind: 80, 16, 4 and 96. Buffer sizes and the box and
// parameter offsets in BuildDecalList both come from here, so a changed row count moves them
// together.
constexpr std::uint32_t kRowBytes[CClusteredShadingMgr::kDecalBufferKinds] = {16 * kBoxRows, 16 * kBoundRows, 4,
                                                                               16 * kParameterRows};
constexpr std::uint32_t kFormats[CClusteredShadingMgr::kDecalBufferKinds] = {kFloat4, kFloat4, kUint32, kFloat4};
// The decal pass: the ground's stencil class (equal to 1 under mask 3), the G-buffer
// layers the decal shader reads a copy of (the fifth, the indirect layer, is filled
// after the decals), the decal textures' resources, and its pop of all five targets.
constexpr std::uint32_t kStencilEqual = 2, kDecalReference = 1, kDecalReadMask = 3;
constexpr std::uint32_t kCopiedLayers = 4;
constexpr std::uint32_t kDepthResource = 8, kFirstLayerResource = 128;
constexpr std::uint32_t kPopTargets = 7;

template <class T>
void Drop(T*& object) {
    // The pointer is taken by reference and nulled afterwards, so dropping the same member twice,
    // or one never created, does nothing.
    if (object != nullptr) fzgl::ReleaseRefLocked(object);
    object = nullptr;
}

// The view's sphere test: the draw camera's frustum.
class CCameraDecalCulling final : public IDecalCulling {
public:
    explicit CCameraDecalCulling(const fzgl::S_CAMERA& camera) {
        // The planes are computed once, from the camera as it is now; later camera changes do not
        // reach this object, so it is built anew for each list.
        fzgl::BuildFrustum(&m_frustum, camera.viewProjection, (camera.flags & fzgl::S_CAMERA::kReversedDepth) != 0,
                           fzgl::FRUSTUM_NEAR_Z_ZERO);
    }
    bool IsSphereCulled(const Vector4& centre, float radius) const override {
        fzgl::S_SPHERE sphere{};
        sphere.centre = {centre.x, centre.y, centre.z, 1.0f};
        sphere.radius = radius;
        // The interface asks whether the sphere is outside while the frustum test answers whether
        // it is inside, hence the negation.
        return !fzgl::IsSphereInFrustum(sphere, m_frustum);
    }

private:
    fzgl::S_FRUSTUM m_frustum{};
};

} // namespace

// Creates a default and an upload buffer per frame and kind, then the screen-sized list and its
// counter. The members are overwritten without a release, so they must be empty on entry. After a
// failure the buffers already made stay in the members, where ReleaseDecalBuffers can drop a
// partial set.
bool CClusteredShadingMgr::CreateDecalBuffers(fzgl::CDX11GraphicsDevice* device, std::uint32_t width,
                                              std::uint32_t height) {
    const clusterlights::SScreen screen = clusterlights::DecalScreenOf(width, height);
    if (screen.clusters == 0) return false;
    bool made = true;
    for (std::uint32_t f = 0; f < kFrames && made; ++f) {
        for (std::uint32_t k = 0; k < kDecalBufferKinds; ++k) {
            const std::uint64_t bytes = std::uint64_t{kRowBytes[k]} * kDecalsPerFrame;
            // The processor writes only the dynamic upload; Direct3D 11 allows no unordered access
            // on dynamic buffers, so the copy program needs this default-usage twin to write into.
            m_decalBuffers[f][k] = device->CreateBuffer(nullptr, bytes, kFormats[k], kUsageDefault,
                                                        kShaderView | kUnorderedView, false);
            m_decalUploads[f][k] = device->CreateBuffer(nullptr, bytes, kFormats[k], kUsageDynamic, kShaderView, false);
            // The result accumulates over the kinds, and the outer loop stops before the next
            // frame once one creation has failed.
            made = made && m_decalBuffers[f][k] != nullptr && m_decalUploads[f][k] != nullptr;
        }
    }
    if (made) {
        m_decalClusterIndices =
            device->CreateBuffer(nullptr, screen.indexBytes, kUint16, kUsageDefault, kShaderView | kUnorderedView, false);
        // A single 32-bit word that programs reach only through unordered access, so it has no
        // shader view.
        m_decalClusterCounter = device->CreateBuffer(nullptr, 4, kUint32, kUsageDefault, kUnorderedView, false);
        made = m_decalClusterIndices != nullptr && m_decalClusterCounter != nullptr;
    }
    // The staging array does not depend on the screen size, so it is kept when the buffers are
    // made again. The nothrow form turns a failed allocation into a false return.
    if (made && m_decalRecords == nullptr) m_decalRecords.reset(new (std::nothrow) SDecalGpuRecord[kDecalsPerFrame]);
    return made && m_decalRecords != nullptr;
}

void CClusteredShadingMgr::ReleaseDecalBuffers() {
    // The shared slots are emptied before the buffers are released, so they do not keep pointers
    // to buffers dropped below.
    for (std::uint32_t b = 0; b < fzgl::kClusterDecalBufferCount; ++b)
        fzgl::SetClusterDecalBuffer(static_cast<fzgl::E_CLUSTER_DECAL_BUFFER>(b), nullptr);
    for (std::uint32_t f = 0; f < kFrames; ++f) {
        for (fzgl::CDX11Buffer*& b : m_decalBuffers[f]) Drop(b);
        for (fzgl::CDX11Buffer*& b : m_decalUploads[f]) Drop(b);
        // A count of zero makes RenderDeferredDecals return early while no buffers exist.
        m_visibleDecals[f] = 0;
    }
    Drop(m_decalClusterIndices);
    Drop(m_decalClusterCounter);
}

void CClusteredShadingMgr::HandDecalTextures() {
    auto* shader = static_cast<fzgl::CPhysicallyBasedDeferredDecalShader*>(m_passShaders[kDeferredDecalPass]);
    // The cast above holds only for this kind of pass shader, so the pointer is not used until the
    // row's kind has been checked.
    if (shader == nullptr || PassShaderRow(kDeferredDecalPass).kind != 19) return;
    for (std::uint32_t i = 0; i < CDecalSet::kTextures; ++i) {
        fzgl::CDX11TexContext* texture = m_decalTextures[i];
        const fzgl::S_TEXTURE_BINDING* binding = texture != nullptr ? texture->Slot(0) : nullptr;
        // With no texture, or no binding in its slot 0, both arguments are null, so the resource
        // does not keep an earlier texture.
        shader->SetResource(CClusteredShadingMgr::kDecalTextureResource + i, binding, binding != nullptr ? texture : nullptr);
    }
    // The textures' scale is 1.0 and the decal mode 0: the library's set-up values.
    shader->SetParameterWord0(0);
}

void CClusteredShadingMgr::BuildDecalList(std::uint32_t view) {
    if (m_buffersCreated == 0 || m_decalRecords == nullptr) return;
    const std::uint32_t f = DrawFrame();
    // Cleared before the remaining early returns, so a missing camera, an empty set or a failed
    // lock leaves this frame with no decals instead of the count from its last use.
    m_visibleDecals[f] = 0;
    const CRenderManager* frames = GetFrameSource();
    const fzgl::CCamera* camera = frames != nullptr ? frames->GetDrawView(view) : nullptr;
    if (camera == nullptr || m_decals.GetCount() == 0) return;
    void* at[kDecalBufferKinds] = {};
    for (std::uint32_t k = 0; k < kDecalBufferKinds; ++k) {
        if (m_decalUploads[f][k]->LockAll(&at[k], kMapWriteDiscard) == 0 || at[k] == nullptr) {
            // Kinds locked before the failing one are unlocked again: a failure at k = 2 unlocks 0
            // and 1.
            for (std::uint32_t j = 0; j < k; ++j) m_decalUploads[f][j]->Unlock();
            return;
        }
    }
    const CCameraDecalCulling culling(*camera);
    // The records are gathered in ordinary memory first and then split by field into the separate
    // uploads. The returned count drives the copies, so it must not exceed kDecalsPerFrame, the
    // capacity of both the array and the uploads.
    const std::uint32_t n = m_decals.CollectVisible(camera->eye, culling, m_decalRecords.get());
    for (std::uint32_t i = 0; i < n; ++i) {
        const SDecalGpuRecord& record = m_decalRecords[i];
        // Each field goes to its own tightly packed array: for decal 3 the box starts at byte 240,
        // the kind at 12 and the parameters at 288.
        std::memcpy(static_cast<std::uint8_t*>(at[kDecalBoxes]) + std::size_t{kRowBytes[kDecalBoxes]} * i, record.box,
                    kRowBytes[kDecalBoxes]);
        std::memcpy(static_cast<std::uint8_t*>(at[kDecalKinds]) + std::size_t{4} * i, &record.kind, 4);
        std::memcpy(static_cast<std::uint8_t*>(at[kDecalParameters]) + std::size_t{kRowBytes[kDecalParameters]} * i,
                    record.parameters, kRowBytes[kDecalParameters]);
    }
    // The uploads must be unmapped before the copy that reads them is recorded.
    for (fzgl::CDX11Buffer* b : m_decalUploads[f]) b->Unlock();
    // Stored before CopyDecals, which passes this member's address as the entry count.
    m_visibleDecals[f] = n;
    CopyDecals(view);
}

void CClusteredShadingMgr::CopyDecals(std::uint32_t) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (m_buffersCreated == 0 || device == nullptr || m_decalCopy == nullptr) return;
    const std::uint32_t f = DrawFrame();
    // The array order of the uploads and the buffers is the slot order the copy program sees, so
    // both must be indexed by the same kinds.
    clusterlights::RecordBufferCopy(device, m_decalCopy, m_decalCopyCount, &m_visibleDecals[f], m_decalUploads[f],
                                    m_decalBuffers[f], kDecalBufferKinds);
}

// Needs BuildDecalList to have run for the same draw frame, as it takes the count and the filled
// buffers from there. It records the cluster lists and may reset the count to zero, which
// RenderDeferredDecals then obeys.
void CClusteredShadingMgr::AssignDecalsToClusters(std::uint32_t view) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (m_buffersCreated == 0 || device == nullptr) return;
    const std::uint32_t f = DrawFrame();
    // Called before the return for an empty frame, so it runs with or without decals, and before
    // m_clusterZ is copied into the inputs.
    UpdateClusterDepths(view);
    // Published even when nothing is visible, so the shared slots refer to this draw frame's
    // buffers and not to those of another frame.
    fzgl::SetClusterDecalBuffer(fzgl::kDecalPositions, m_decalBuffers[f][kDecalBoxes]);
    fzgl::SetClusterDecalBuffer(fzgl::kDecalAttributes, m_decalBuffers[f][kDecalParameters]);
    if (m_visibleDecals[f] == 0) return;
    const CRenderManager* frames = GetFrameSource();
    const fzgl::CCamera* camera = frames != nullptr ? frames->GetDrawView(view) : nullptr;
    const fzgl::S_TEXTURE_BINDING* depth = m_depthSurface != nullptr ? &m_depthSurface->m_binding : nullptr;
    // The depth texture's own size decides the cluster grid when there is one; the resolution is
    // only the fallback.
    const std::uint32_t width = depth != nullptr ? depth->m_width : GetResolutionWidth();
    const std::uint32_t height = depth != nullptr ? depth->m_height : GetResolutionHeight();
    const clusterlights::SScreen screen = clusterlights::DecalScreenOf(width, height);
    // A depth texture larger than the screen the lists were made for would write past
    // them: no decal is drawn until the buffers are made again.
    if (camera == nullptr || m_decalAssignment == nullptr || m_bufferClear == nullptr || screen.clusters == 0 ||
        screen.indexBytes > m_decalClusterIndices->m_size) {
        // Without this reset, RenderDeferredDecals would still draw, reading cluster lists that
        // were not written for this frame.
        m_visibleDecals[f] = 0;
        return;
    }
    clusterlights::SAssignInputs in;
    in.width = width, in.height = height;
    // The programs need the way back from projection to view space, so the projection is inverted
    // here, while the view matrix goes in unchanged.
    Matrix44InverseCopy(&in.projectionToView, &camera->projection);
    in.worldToView = camera->view;
    // The length is taken from the member, so the array in the inputs must be at least as large.
    std::memcpy(in.clusterZ, m_clusterZ, sizeof m_clusterZ);
    clusterlights::RecordDecalAssignment(device, m_decalAssignmentPrograms,
                                         {m_decalBuffers[f][kDecalBoxes], m_decalBuffers[f][kDecalKinds],
                                          m_decalClusterIndices, m_decalClusterCounter},
                                         in, m_visibleDecals[f]);
}

namespace clusterlights {

SDecalAssignmentPrograms FindDecalAssignmentRegisters(fzgl::CDX11HLComputeShader* clear,
                                                      fzgl::CDX11HLComputeShader* assign) {
    // The order fixes the meaning of registers: 0 to 2 are the camera constants
    // PutAssignCameraConstants expects, 3 is the decal count and 4 the slice boundaries.
    // RecordDecalAssignment uses these same indices.
    static const char* const kConstants[5] = {"vScreenSize", "mP2V", "mW2V", "nDecalNum", "fClusterZ"};
    SDecalAssignmentPrograms programs;
    programs.clear = clear, programs.assign = assign;
    // A null program gives handle 0 instead of a lookup, so the registers are defined even when a
    // program is absent.
    programs.clearRegister = clear != nullptr ? clear->FindConstant("nClearValue") : 0;
    for (std::uint32_t i = 0; i < 5; ++i) programs.registers[i] = assign != nullptr ? assign->FindConstant(kConstants[i]) : 0;
    return programs;
}

void RecordDecalAssignment(fzgl::CDX11GraphicsDevice* device, const SDecalAssignmentPrograms& programs,
                           const SDecalAssignmentBuffers& buffers, const SAssignInputs& in, std::uint32_t count) {
    // Derived from the same width and height that go into the constants, so the counter's start,
    // the dispatched grid and the size the program reads agree.
    const SScreen screen = DecalScreenOf(in.width, in.height);
    // This sets the clear program, so it has to come before the assignment program is set; in the
    // other order the dispatch would run the clear again.
    RecordCounterClear(device, programs.clear, programs.clearRegister, screen.counterStart, buffers.counter);

    device->SetComputeProgram(programs.assign);
    const std::uint32_t* r = programs.registers;
    PutAssignCameraConstants(device, r, in);
    // A handle of 0 means there is no constant to write, and the count is then left out.
    if (r[3] != 0) cmd::PutConstant(device, fzgl::kGfxSetCsConstants, r[3], &count, 1);
    PutClusterBoundaries(device, r[4], in);
    RecordAssignDispatch(device, screen, buffers.boxes, buffers.kinds, buffers.list, buffers.counter);
}

} // namespace clusterlights

// Checks all it needs, copies the layers the shader reads, then draws one pass over all G-buffer
// targets. Early exits before the state snapshot change no render states; after it, both ways out
// restore them.
void CClusteredShadingMgr::RenderDeferredDecals(std::uint32_t view) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (m_buffersCreated == 0 || device == nullptr || m_visibleDecals[DrawFrame()] == 0) return;
    fzgl::CShader* shader = m_passShaders[kDeferredDecalPass];
    const fzgl::S_CAMERA* camera = ScreenPassCamera(view);
    if (shader == nullptr || shader->m_stateManager == nullptr || m_planeFigure == nullptr || camera == nullptr) return;
    fzgl::CDX11Surface* targets[kGBufferSurfaces] = {};
    // All layers are checked before anything is recorded, which also lets the copy loop below use
    // m_gbufferSurfaces[s] without another test.
    for (std::uint32_t s = 0; s < kGBufferSurfaces; ++s) {
        fzgl::CDX11Texture* layer = m_gbufferSurfaces[s];
        if (layer == nullptr || layer->m_surfaces == nullptr) return;
        targets[s] = layer->m_surfaces;
    }
    // Each layer the shader reads into its copy: a copy smaller than its layer cannot
    // hold it, and the pass would read stale texels.
    for (std::uint32_t s = 0; s < kCopiedLayers; ++s) {
        fzgl::CDX11Texture* copy = m_gbufferCopies[s];
        const fzgl::S_TEXTURE_BINDING& layer = m_gbufferSurfaces[s]->m_binding;
        if (copy == nullptr || copy->m_surfaces == nullptr || copy->m_binding.m_width < layer.m_width ||
            copy->m_binding.m_height < layer.m_height)
            return;
        const std::int32_t rect[4] = {0, 0, static_cast<std::int32_t>(layer.m_width),
                                      static_cast<std::int32_t>(layer.m_height)};
        fzgl::CDX11Surface* source[1] = {targets[s]};
        // CopySurfaceRect reads from the bound target, so each layer is pushed alone as target 0,
        // copied with equal rectangles and popped. A failed push can simply return, since blending
        // and colour writes are still untouched.
        if (!device->PushRenderTargets(source, 1, 1, 0, 0)) return;
        device->CopySurfaceRect(0, rect, copy->m_surfaces, rect);
        device->PopRenderTargets(1);
    }
    shader->SetResource(kDepthResource, m_depthSurface != nullptr ? &m_depthSurface->m_binding : nullptr, m_depthSurface);
    // The copies are bound, not the layers: Direct3D 11 cannot sample a texture while it is a
    // render target. They take resources 128 to 131.
    for (std::uint32_t s = 0; s < kCopiedLayers; ++s)
        shader->SetResource(kFirstLayerResource + s, &m_gbufferCopies[s]->m_binding, m_gbufferCopies[s]);
    // Taken before the first state change below; the custom pixel shader is held apart from the
    // mirror, so it is saved and restored with it.
    const fzgl::S_RENDER_STATE_MIRROR saved = device->m_states;
    fzgl::CDX11HLPixelShader* savedCustom2D = device->m_customPixelShader2D;
    for (std::uint32_t t = 0; t < kGBufferSurfaces; ++t) {
        fzgl::RecordColorWrite(device, t, 7, true);
        // With blending off the shader's output replaces the texel, so any mixing with the old
        // value has to be done in the shader from the copies.
        fzgl::RecordBlendEnable(device, t, false);
    }
    // The depth surface already in use is pushed again with the new targets, so the stencil test
    // sees the classes written to it earlier. It is read before the push, which changes the
    // current entry.
    const fzgl::S_RENDER_TARGET_ENTRY* current = device->CurrentEntry();
    if (!device->PushRenderTargetsWithDepth(targets, current != nullptr ? current->depth : nullptr, kGBufferSurfaces, 1,
                                            0, 0, 1.0f, 0)) {
        device->RestoreRenderStates(saved, savedCustom2D);
        return;
    }
    if (const CRenderManager* frames = GetFrameSource()) frames->ApplyFrameViewport(view);
    // Only the low two stencil bits count: a stored 5 gives 5 & 3 = 1 and passes, while 6 gives 2
    // and is rejected.
    SetStencilTest(true, kStencilEqual, kDecalReference, kDecalReadMask);
    fzgl::S_SCENE_VIEW_BLOCK scene;
    scene.m_camera = camera;
    // The counter rises only when the pass reports that it was drawn; the clean-up below runs
    // either way.
    if (DrawScreenPasses(device, shader, scene)) ++m_deferredDecalPasses;
    SetStencilTest(false, 0, 0, 0);
    device->PopRenderTargets(kPopTargets);

    // Comes after the targets are popped, so the states saved before the push are in force again
    // for the caller's targets.
    device->RestoreRenderStates(saved, savedCustom2D);
}
