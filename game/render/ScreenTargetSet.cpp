// The skin filter's screen targets and shader (SceneRenderSystems.h).
#include "engine/core/MemoryHeap.h"
#include "engine/graphics/Figure.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/math/MathMatrix.h"
#include "engine/shader/SSSTransmitAccessory.h"
#include "engine/shadow/CascadeShadowMapper.h"
#include "engine/shader/SceneInputs.h"
#include "engine/shader/ShaderStateCommands.h"
#include "engine/shader/ShaderStateManager.h"
#include "engine/shader/ShaderFromMemory.h"
#include "game/main/DataArchive.h"
#include "game/main/PackedContainer.h"
#include "game/render/DeferredRendererEntries.h"
#include "game/render/SceneRenderSystems.h"
#include "game/render/SubsurfaceFilterShader.h"
#include "source/system/DeviceSetupDisplay.h"
#include "source/system/GraphicsLock.h"
#include "source/system/LogFile.h"
#include "source/system/Settings.h"
#include "source/system/SystemHeap.h"

namespace {

// Takes the pointer by reference and nulls it, so a repeated release finds nothing to do.
template <class T>
void ScreenTargetRelease(T*& object) {
    if (object != nullptr) fzgl::ReleaseRefLocked(object);
    object = nullptr;
}

constexpr std::uint32_t kPopColour = 1;
// Used for the intermediate target alone; the frame is pushed with 0 so that the picture already
// in it stays.
constexpr std::uint32_t kClearAll = 15;
constexpr std::uint32_t kQuadColour = 0xFF000000u;
constexpr float kDegreesPerRadian = 57.29578f;

// A null texture empties the slot, as the binding is passed as null along with it.
void FilterTexture(CQ7Shader* shader, std::uint32_t id, fzgl::CDX11Texture* texture) {
    shader->SetResource(id, texture != nullptr ? &texture->m_binding : nullptr, texture);
}

// A true result means the target was pushed and the caller owes one PopRenderTargets; on false, a
// null target included, there is nothing to pop.
bool PushFilterTarget(fzgl::CDX11GraphicsDevice* device, fzgl::CDX11Surface* target, std::uint32_t clear) {
    fzgl::CDX11Surface* surfaces[1] = {target};
    // The filter targets are of the reduced size: no depth of the frame's fits them.
    return target != nullptr && device->PushRenderTargets(surfaces, 1, 1, static_cast<std::uint8_t>(clear), 0);
}

} // namespace

CScreenTargetSet::~CScreenTargetSet() = default;

// The pieces are stacked: the block holds the heap's memory and the heap holds the plane. A
// failure part way leaves the earlier pieces in the members, where the next ReleaseQuad frees
// them.
bool CScreenTargetSet::CreateQuad() {
    ReleaseQuad();
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (device == nullptr) return false;
    m_quadBlock = SystemHeapAllocAligned(16, kQuadHeapBytes);
    if (m_quadBlock == nullptr) return false;
    m_quadHeap = std::make_unique<fzgl::CMemoryAllocator>();
    m_quadHeap->Initialize(m_quadBlock, kQuadHeapBytes, 4, 4, 16);
    LockGraphics();
    m_quad = fzgl::CFigurePlane::Create(device, m_quadHeap.get(), kQuadColour, 2.0f, 2.0f, m_quadHeap.get());
    UnlockGraphics();
    return m_quad != nullptr;
}

// Runs in the reverse order of creation: the plane was allocated from the heap and the heap works
// inside the block, so freeing the block sooner would pull memory from under both. Each step copes
// with a piece that was never made.
void CScreenTargetSet::ReleaseQuad() {
    ScreenTargetRelease(m_quad);
    if (m_quadHeap != nullptr) m_quadHeap->Terminate();
    m_quadHeap.reset();
    if (m_quadBlock != nullptr) SystemHeapFree(m_quadBlock);
    m_quadBlock = nullptr;
}

// All or nothing: if one target cannot be made, those already made are released and the members
// are null again. A resolution of zero, in either direction, fails before anything is created, but
// after the old targets have gone.
bool CScreenTargetSet::CreateTargets() {
    ReleaseTargets();
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    const std::uint32_t width = GetResolutionWidth(), height = GetResolutionHeight();
    if (device == nullptr || width == 0 || height == 0) return false;
    static constexpr std::uint32_t kOrder[kTargets] = {kTargetB, kTargetA, kTargetC};
    LockGraphics();
    bool made = true;
    for (std::uint32_t i : kOrder) {
        m_targets[i] = device->CreateRenderTexture(width, height, 1, kTargetFormat, 0, 0);
        if (m_targets[i] == nullptr) {
            made = false;
            break;
        }
        // The filter reads its neighbours clamped by hand: the sampler's addressing is off.
        m_targets[i]->m_binding.m_samplerWord &= ~static_cast<std::uint64_t>(0x07FF);
    }
    UnlockGraphics();
    if (!made) ReleaseTargets();
    return made;
}

void CScreenTargetSet::ReleaseTargets() {
    for (fzgl::CDX11Texture*& target : m_targets) ScreenTargetRelease(target);
}

// Failure is not reported: m_filter simply stays null, and Filter then declines to run.
void CScreenTargetSet::LoadFilterShader() {
    ReleaseFilterShader();
    // An archive without the filter leaves the skin unfiltered; asking its size first
    // keeps every preview's set-up from logging the same failed read.
    if (GetArchiveFileSize(kFilterFileId) == 0) return;
    CPackedContainer package;
    if (!package.LoadFile(0, kFilterFileId) || package.GetCountHeld() == 0) return;
    m_filter = fzgl::CreateShaderFromMemoryWithTable<CQ7Shader>(package.GetItem(0), package.GetItemSize(0),
                                                                CQ7Shader::ConstantTable(), true, 0, nullptr);
}

void CScreenTargetSet::ReleaseFilterShader() { ScreenTargetRelease(m_filter); }

// Starting from Terminate lets it be called again on a set that is already built. A missing quad
// or target is a failure, a missing shader is not. The filter width returns to its default here,
// while Rebuild keeps the current one.
bool CScreenTargetSet::Initialize() {
    Terminate();
    if (!CreateQuad()) return false;
    if (!CreateTargets()) return false;
    LoadFilterShader();
    m_filterWidth = kFilterWidth;
    m_secondFilterValue = 0.0f;
    return true;
}

void CScreenTargetSet::Terminate() {
    ReleaseFilterShader();
    ReleaseTargets();
    ReleaseQuad();
    m_inputsWritten = 0;
}

// Renews what a display change affects. The quad is kept because its creation does not use the
// resolution. If the targets fail, the shader stays released too, so Filter returns false until a
// later rebuild or set-up succeeds.
bool CScreenTargetSet::Rebuild() {
    ReleaseFilterShader();
    m_inputsWritten = 0;
    if (!CreateTargets()) return false;
    LoadFilterShader();
    return true;
}

void CScreenTargetSet::Setup() {
    (void)Initialize();
    // Ready means that set-up was run, not that every piece exists: the result of Initialize is
    // dropped, and Filter tests the quad, shader and targets itself. A later display change can
    // therefore still build the targets.
    m_ready = 1;
    // The hook function rebuilds the shared set only, so another instance neither installs it nor,
    // in End, removes it.
    if (this == &GetScreenTargetSet()) SetScreenTargetSetDisplayHook(&RebuildScreenTargetSetForDisplay);
}

void CScreenTargetSet::End() {
    // The scene's closing figures: a filter that never ran shows here as asked but not
    // written (no skin pass wrote targets A and B) or as without a shader.
    if (m_ready != 0)
        LogPrintf(GetLog(),
                  "Screen Target Set : the skin filter ran in %llu of %llu views asked (%llu with skin written), "
                  "%s %d\n",
                  static_cast<unsigned long long>(m_filterRuns), static_cast<unsigned long long>(m_filterAsks),
                  static_cast<unsigned long long>(m_filterInputs),
                  m_filter != nullptr ? "its shader from file" : "no filter shader from file", kFilterFileId);
    // The hook goes before the teardown, so that a display change cannot rebuild targets that are
    // being released.
    if (this == &GetScreenTargetSet()) SetScreenTargetSetDisplayHook(nullptr);
    Terminate();
    m_ready = 0;
}

void RebuildScreenTargetSetForDisplay() {
    CScreenTargetSet& set = GetScreenTargetSet();
    if (set.IsReady()) (void)set.Rebuild();
}

void CScreenTargetSet::SetThreeTargetStates(fzgl::CDX11GraphicsDevice* device) {
    if (device == nullptr) return;
    for (std::uint32_t t = 0; t < kTargets; ++t) {
        fzgl::RecordBlendEnable(device, t, false);
        fzgl::RecordColorWrite(device, t, 7, true);
    }
    fzgl::RecordAlphaTest(device, false);
}

namespace {

constexpr std::uint32_t kTransmitDepthResource = 28;

// The cast is unchecked: it relies on whatever is registered as "SSSTransmit" being of this type.
// A failed lookup stays null through the cast, and callers take that as a shader without
// transmission.
fzgl::CSSSTransmitAccessory* TransmitAccessory(fzgl::CShader* shader) {
    return shader != nullptr ? static_cast<fzgl::CSSSTransmitAccessory*>(shader->FindAccessory("SSSTransmit"))
                             : nullptr;
}

} // namespace

// Returns false only when the shader has no transmission accessory. Without a shadow system the
// depth textures are set to null, and without cascades the matrices and offsets keep their earlier
// values; the light and scale are set in both cases.
bool CScreenTargetSet::Transmission(std::uint32_t, const Vector4& direction, const Vector4& colour,
                                    fzgl::CShader* shader, const fzgl::CCascadeShadowMapper* cascades) const {
    fzgl::CSSSTransmitAccessory* sss = TransmitAccessory(shader);
    if (sss == nullptr) return false;
    const CShadowRenderSystem* shadows = CShadowRenderSystem::Get();
    fzgl::CDX11Texture* first = shadows != nullptr ? shadows->GetCascadeMap(0) : nullptr;
    shader->SetResource(kTransmitDepthResource, first != nullptr ? &first->m_binding : nullptr, first);
    for (std::uint32_t c = 0; c < CShadowRenderSystem::kCascades; ++c) {
        const auto cascade = static_cast<std::int32_t>(c);
        if (cascades != nullptr) {
            sss->SetSssWorldToTexture(cascades->GetCascadeMatrix(c), cascade);
            sss->SetSssCascadeOffset(cascades->m_atlasOffsets[c], cascade);
        }
        fzgl::CDX11Texture* map = shadows != nullptr ? shadows->GetCascadeMap(c) : nullptr;
        sss->SetSssDepthTexture(cascade, map != nullptr ? &map->m_binding : nullptr, map);
    }
    sss->SetSssLight(direction, colour);
    // The scene scale carries the depth bias as its third term (0.005 of it).
    sss->SetSssSceneScale(kDistanceScale);
    return true;
}

// Clears the depth texture of each cascade; the matrices, offsets, light and scale stay as last
// set.
void CScreenTargetSet::TransmissionOff(fzgl::CShader* shader) {
    fzgl::CSSSTransmitAccessory* sss = TransmitAccessory(shader);
    if (sss == nullptr) return;
    for (std::int32_t c = 0; c < static_cast<std::int32_t>(CShadowRenderSystem::kCascades); ++c)
        sss->SetSssDepthTexture(c, nullptr, nullptr);
}

// Blurs the skin in two passes over the full-screen quad and writes the result into the colour
// target current at the call. The three counters separate calls made, calls with skin written and
// calls that drew, which End logs.
bool CScreenTargetSet::Filter(std::uint32_t view, const fzgl::S_CAMERA* camera) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    // What the skin passes wrote is this frame's only: the next frame writes it anew.
    const bool written = m_inputsWritten != 0;
    // Cleared ahead of the early returns, so a call that cannot run still uses up the mark and old
    // skin data is not filtered later.
    m_inputsWritten = 0;
    ++m_filterAsks;
    if (written) ++m_filterInputs;
    if (device == nullptr || m_filter == nullptr || m_quad == nullptr || camera == nullptr || !written || view >= 2 ||
        m_filter->m_stateManager == nullptr)
        return false;
    for (fzgl::CDX11Texture* target : m_targets)
        if (target == nullptr || target->m_surfaces == nullptr) return false;
    const fzgl::S_RENDER_TARGET_ENTRY* current = device->CurrentEntry();
    if (current == nullptr || current->count == 0 || current->colors[0] == nullptr) return false;
    // Taken before the first push, because pushing a target changes the device's current entry.
    fzgl::CDX11Surface* frame = current->colors[0];
    CQ7Shader& f = *m_filter;
    // The camera's angle is in radians and the shader's field in degrees, so 0.8 becomes about
    // 45.8. ProjectionValues below takes the radians unchanged.
    f.m_fieldOfView = camera->fieldOfView * kDegreesPerRadian;
    f.m_width = m_filterWidth;
    f.m_variants[0] = f.m_variants[1] = 1;
    f.m_distanceScale = kDistanceScale;
    CQ7Shader::ProjectionValues(camera->nearDistance, camera->farDistance, 1.0f, camera->fieldOfView, camera->aspect,
                                f.m_projection);
    const std::uint32_t width = GetResolutionWidth(), height = GetResolutionHeight();
    const fzgl::CDX11Surface& size = m_targets[kTargetC]->m_surfaces[0];
    f.m_viewport[0] = f.m_viewport[1] = 0.0f;
    // The share of the full resolution that the target covers: 960 of 1920 gives 0.5. A zero
    // resolution gives 1 rather than a division by zero.
    f.m_viewport[2] = width != 0 ? static_cast<float>(size.m_width) / static_cast<float>(width) : 1.0f;
    f.m_viewport[3] = height != 0 ? static_cast<float>(size.m_height) / static_cast<float>(height) : 1.0f;
    Matrix44InverseCopy(&f.m_inverseView, &camera->view);
    FilterTexture(&f, 128, GetDepthSurface());
    FilterTexture(&f, 130, m_targets[kTargetB]);

    // A copy by value, taken before the passes record any state, so the restore at the end brings
    // back what the caller had set.
    const fzgl::S_RENDER_STATE_MIRROR saved = device->m_states;
    fzgl::CDX11HLPixelShader* savedCustom2D = device->m_customPixelShader2D;
    fzgl::S_SCENE_VIEW_BLOCK block;
    block.m_camera = camera;
    f.m_stateManager->SetSceneContext(&block);
    bool ran = false;
    if (f.Begin()) {
        for (std::uint32_t p = 0; p < f.GetPassCount(); ++p) {
            // Pass 0 along x from A into C (cleared first), pass 1 along y from C into the
            // frame; a library's further passes only end.
            const bool intoFrame = p == 1;
            if (p > 1 || !PushFilterTarget(device, intoFrame ? frame : m_targets[kTargetC]->m_surfaces,
                                           intoFrame ? 0 : kClearAll)) {
                // Nothing was pushed on this path, so it skips the pop as well as the draw; the
                // pass is still opened and closed as a pair.
                if (f.BeginPass(p)) f.EndPass();
                continue;
            }
            fzgl::RecordBlendEnable(device, 0, false);
            fzgl::RecordAlphaTest(device, false);
            fzgl::RecordDepthWrite(device, false);
            fzgl::RecordDepthTest(device, false);
            // The source changes with the pass so that none reads the texture it writes: C is the
            // target in pass 0 and is read only after that target has been popped.
            FilterTexture(&f, 129, m_targets[intoFrame ? kTargetC : kTargetA]);
            if (f.BeginPass(p)) {
                f.Apply();
                // Draw stands on the left so that it is called in both passes; with the operands
                // swapped, a successful pass 0 would short-circuit pass 1's draw.
                ran = m_quad->Draw() || ran;
                f.ResetPass();
                f.EndPass();
            }
            device->PopRenderTargets(kPopColour);
        }
        f.End();
    }
    // The block is a local of this call, so the state manager must let go of it before the
    // function returns.
    f.m_stateManager->SetSceneContext(nullptr);
    // Slot 129 would otherwise keep C, which the next call's pass 0 renders into.
    FilterTexture(&f, 129, nullptr);
    device->RestoreRenderStates(saved, savedCustom2D);
    if (ran) ++m_filterRuns;
    return ran;
}
