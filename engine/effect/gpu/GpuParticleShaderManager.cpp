/*
 * Makes the compute programs of the GPU particle passes from byte images linked into the program,
 * and works out how the depth collision decodes and addresses its depth texture. Create allocates
 * the manager and runs CreateShaders, which picks an image for each group and kind, makes the
 * program and looks up its constants by name. Programs and handles land in tables with the same
 * two indices, and Program and Handles read them back. The name lists and the handle enums of the
 * header are tied by position alone, so both must change together. SetDepthBuffer is separate from
 * creation and may be called again whenever the depth inputs change.
 */
#include "engine/effect/gpu/GpuParticleShaderManager.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/effect/GpuParticlePrograms.h"
#include "engine/effect/data/EffectData.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/SceneInputs.h"

#include <new>

namespace fzgl {

namespace {

// The position of a name here is its handle index: kInitMax is 0, kInitCounter 1, kInitPrototype
// 2. Reordering the list without the enum would send values to the wrong constants, with no
// compile error.
const char* const kInitNames[3] = {"nMaxParticleNum", "nCounterOffset", "prototype"};
const char* const kEmitNames[7] = {"nMaxParticleNum",         "nCreateNum",   "nStartIndex", "nSourceAddress",
                                   "nFactoryAddress", "nParticleManagerAddress", "nRandomNumber"};
// These follow the seven emission names in the same handle row, so "nCounterOffset" is at 7 + 2 =
// 9, which is kEmitCounter.
const char* const kEmitExtraNames[4] = {"nMaxMainParticleNum", "nMainParticleManagerAddress", "nCounterOffset",
                                        "fProbability"};
// The longest list: its thirteen names fill a handle row (kMaxHandles) completely, so one more
// name needs a larger kMaxHandles too.
const char* const kScreenEmitNames[13] = {
    "nMaxParticleNum", "nCounterOffset", "vScreenSize", "vRecipScreenSize", "fProbabilityScale",
    "nSourceAddress",  "nFactoryAddress", "nParticleManagerAddress", "matC2W", "nDepthFormat",
    "vDDot",           "vDPort",          "nRandomNumber"};
// The child and update programs share these seven names; several are no constants of
// theirs and stay 0.
const char* const kUpdateNames[7] = {"nMaxParticleNum", "dt", "nParticleManagerAddress", "matP2W", "matW2P",
                                     "matVelocity", "fSubDistance"};
// Stored after the seven shared names, at 7 and 8 (kChildMainMax and kChildMainManager).
const char* const kChildExtraNames[2] = {"nMaxMainParticleNum", "nMainParticleManagerAddress"};
const char* const kDepthNames[9] = {"nMaxParticleNum", "dt", "nParticleManagerAddress", "matW2V", "matV2W",
                                    "matW2C", "nDepthFormat", "vDDot", "vDPort"};
const char* const kIndirectNames[1] = {"nIndirectOffset"};
const char* const kVertexNames[10] = {"nMaxParticleNum", "nIndirectOffset", "matW2C", "vecCameraClipScale",
                                      "matLookAt", "clrSpriteNormal", "clrSpriteTangent", "clrSpriteVolumeNormal",
                                      "clrSpriteVolumeNormal2", "clrSpriteDir"};
const char* const kLightNames[10] = {"nMaxParticleNum", "nParticleManagerAddress", "nMaxMainParticleNum",
                                     "nMainParticleManagerAddress", "nExAttrFlags", "nExAttrNum", "nAttType",
                                     "fOccRate", "vScatterAttr", "nStartIndex"};

// The size is held by address and read when the program is made; `bytes` must be tested first,
// since kNone has a null `size` as well.
struct SProgramImage {
    const std::uint8_t* bytes;
    const std::size_t* size;
};
constexpr SProgramImage kNone{nullptr, nullptr};

// The program of each kind in a group. The sprite kinds 0 and 1 share their emission
// and update images (each kind gets its own object) and differ in their vertex pass;
// the plane (2) has its own of each, its pattern state lying past its matrix. The
// light kinds (10, 11) emit from their main element, follow it and write lights.
SProgramImage LightImageOf(EGpuParticleGroup group, std::uint32_t kind) {
    // Anything but 11 counts as a point light here; ImageOf passes on kinds 10 and 11 alone.
    const bool spot = kind == 11;
    switch (group) {
    case kGpuEmitGroup:
        return spot ? SProgramImage{kGpuParticleLightEmitSpotProgram, &kGpuParticleLightEmitSpotProgramSize}
                    : SProgramImage{kGpuParticleLightEmitPointProgram, &kGpuParticleLightEmitPointProgramSize};
    case kGpuChildUpdateGroup:
        return spot ? SProgramImage{kGpuParticleLightUpdateSpotProgram, &kGpuParticleLightUpdateSpotProgramSize}
                    : SProgramImage{kGpuParticleLightUpdatePointProgram, &kGpuParticleLightUpdatePointProgramSize};
    case kGpuLightOutputGroup:
        return spot ? SProgramImage{kGpuParticleLightOutputSpotProgram, &kGpuParticleLightOutputSpotProgramSize}
                    : SProgramImage{kGpuParticleLightOutputPointProgram, &kGpuParticleLightOutputPointProgramSize};
    default: return kNone;
    }
}

// A null image is no error: it says that the kind has no program in that group, and CreateShaders
// passes over it, leaving a null program and handles of 0.
SProgramImage ImageOf(EGpuParticleGroup group, std::uint32_t kind) {
    if (kind == 10 || kind == 11) return LightImageOf(group, kind);
    if (kind > 2) return kNone;
    const bool plane = kind == 2;
    switch (group) {
    case kGpuEmitGroup:
        return plane ? SProgramImage{kGpuParticleEmitPlaneProgram, &kGpuParticleEmitPlaneProgramSize}
                     : SProgramImage{kGpuParticleEmitProgram, &kGpuParticleEmitProgramSize};
    case kGpuScreenEmitGroup:
        return plane ? SProgramImage{kGpuParticleScreenEmitPlaneProgram, &kGpuParticleScreenEmitPlaneProgramSize}
                     : SProgramImage{kGpuParticleScreenEmitProgram, &kGpuParticleScreenEmitProgramSize};
    case kGpuUpdate0Group:
        return plane ? SProgramImage{kGpuParticleUpdate0PlaneProgram, &kGpuParticleUpdate0PlaneProgramSize}
                     : SProgramImage{kGpuParticleUpdate0Program, &kGpuParticleUpdate0ProgramSize};
    case kGpuUpdate1Group:
        return plane ? SProgramImage{kGpuParticleUpdate1PlaneProgram, &kGpuParticleUpdate1PlaneProgramSize}
                     : SProgramImage{kGpuParticleUpdate1Program, &kGpuParticleUpdate1ProgramSize};
    case kGpuUpdate2Group:
        return plane ? SProgramImage{kGpuParticleUpdate2PlaneProgram, &kGpuParticleUpdate2PlaneProgramSize}
                     : SProgramImage{kGpuParticleUpdate2Program, &kGpuParticleUpdate2ProgramSize};
    case kGpuVertexGroup:
        if (plane) return {kGpuParticleVertexPlaneProgram, &kGpuParticleVertexPlaneProgramSize};
        return kind == 0 ? SProgramImage{kGpuParticleVertexSpriteProgram, &kGpuParticleVertexSpriteProgramSize}
                         : SProgramImage{kGpuParticleVertexRotatedProgram, &kGpuParticleVertexRotatedProgramSize};
    // For kinds 0 to 2 this takes the child update and light output groups, which belong to the
    // light kinds.
    default: return kNone;
    }
}

void DropProgram(CDX11HLComputeShader*& program) {
    if (program) ReleaseRefLocked(program);
    program = nullptr;
}

// The new texture is counted before the old one is let go, so setting the texture already held
// cannot drop its last reference on the way. Passing null just releases.
void SwapTexture(CDX11Texture*& held, CDX11Texture* next) {
    if (next) AddRefLocked(next);
    if (held) ReleaseRefLocked(held);
    held = next;
}

} // namespace

CDX11GPUParticleShaderManager* CDX11GPUParticleShaderManager::Create(CDX11GraphicsDevice* device,
                                                                     IMemoryAllocator* allocator) {
    if (!device) return nullptr;
    allocator = EffectAllocatorOrSystem(allocator);
    if (!allocator) return nullptr;
    void* memory = allocator->AllocAlignedZeroed(sizeof(CDX11GPUParticleShaderManager),
                                                 alignof(CDX11GPUParticleShaderManager), S_ALLOC_INFO{kEffectAllocTag, 0, 0});
    if (!memory) return nullptr;
    auto* manager = new (memory) CDX11GPUParticleShaderManager();
    AddRefLocked(device);
    manager->m_device = device;
    // The allocator is kept without a reference, and Destroy frees through it, so it must outlive
    // the manager.
    manager->m_allocator = allocator;
    // Taken before the programs are made, so that the failure path can give the manager up through
    // the same release as any other owner. On success this reference passes to the caller.
    AddRefLocked(manager);
    if (!manager->CreateShaders()) {
        ReleaseRefLocked(manager);
        return nullptr;
    }
    return manager;
}

CDX11HLComputeShader* CDX11GPUParticleShaderManager::MakeProgram(const std::uint8_t* bytes, std::size_t size,
                                                                 const char* const* names, std::uint32_t count,
                                                                 std::uint32_t* handles) {
    if (!bytes || size == 0) return nullptr;
    CDX11HLComputeShader* program = m_device->CreateComputeShader(bytes, size);
    if (!program) return nullptr;
    // Handles are written once the program exists; after a failure the caller's array is
    // untouched. With a count of 0 neither `names` nor `handles` is read, so both may be null.
    for (std::uint32_t k = 0; k < count; ++k) handles[k] = program->FindConstant(names[k]);
    return program;
}

// Stops at the first program that cannot be made. Those already made stay in their members, and
// the destructor releases them.
bool CDX11GPUParticleShaderManager::CreateShaders() {
    m_init = MakeProgram(kGpuParticleInitProgram, kGpuParticleInitProgramSize, kInitNames, 3, m_initHandles);
    if (!m_init) return false;
    struct SGroupNames {
        EGpuParticleGroup group;
        const char* const* names;
        std::uint32_t count;
        const char* const* extra;
        std::uint32_t extraCount;
    };
    // Creation order: emission, screen emission, child update, the three update stages,
    // then (after the depth collision and the indirect arguments) vertices and lights.
    const SGroupNames before[] = {
        {kGpuEmitGroup, kEmitNames, 7, kEmitExtraNames, 4},
        {kGpuScreenEmitGroup, kScreenEmitNames, 13, nullptr, 0},
        {kGpuChildUpdateGroup, kUpdateNames, 7, kChildExtraNames, 2},
        {kGpuUpdate0Group, kUpdateNames, 7, nullptr, 0},
        {kGpuUpdate1Group, kUpdateNames, 7, nullptr, 0},
        {kGpuUpdate2Group, kUpdateNames, 7, nullptr, 0},
    };
    const SGroupNames after[] = {
        {kGpuVertexGroup, kVertexNames, 10, nullptr, 0},
        {kGpuLightOutputGroup, kLightNames, 10, nullptr, 0},
    };
    // Fills one group's row over all kinds. A program is stored in its slot after its handles are
    // complete, and a slot without an image keeps its initial null and zeros.
    auto build = [&](const SGroupNames& g) {
        for (std::uint32_t kind = 0; kind < kGpuParticleKinds; ++kind) {
            const SProgramImage image = ImageOf(g.group, kind);
            if (!image.bytes) continue;
            std::uint32_t* handles = m_handles[g.group][kind];
            CDX11HLComputeShader* program = MakeProgram(image.bytes, *image.size, g.names, g.count, handles);
            if (!program) return false;
            // The extra names continue the row where the shared ones end, which is why the enums
            // of the extra handles start at 7.
            for (std::uint32_t k = 0; k < g.extraCount; ++k) handles[g.count + k] = program->FindConstant(g.extra[k]);
            m_programs[g.group][kind] = program;
        }
        return true;
    };
    for (const SGroupNames& g : before)
        if (!build(g)) return false;
    m_depthCollision = MakeProgram(kGpuParticleDepthCollisionProgram, kGpuParticleDepthCollisionProgramSize,
                                   kDepthNames, 9, m_depthCollisionHandles);
    if (!m_depthCollision) return false;
    m_indirectArgs = MakeProgram(kGpuParticleIndirectArgsProgram, kGpuParticleIndirectArgsProgramSize, kIndirectNames,
                                 1, &m_indirectArgsHandle);
    if (!m_indirectArgs) return false;
    for (const SGroupNames& g : after)
        if (!build(g)) return false;
    // This program takes no constants, hence no names and no handles.
    m_countClear = MakeProgram(kGpuParticleCountClearProgram, kGpuParticleCountClearProgramSize, nullptr, 0, nullptr);
    return m_countClear != nullptr;
}

// Must cope with a half-built manager, as CreateShaders may have stopped anywhere: null programs
// and textures are passed over. The device goes last, after everything made from it.
CDX11GPUParticleShaderManager::~CDX11GPUParticleShaderManager() {
    DropProgram(m_init);
    for (auto& group : m_programs)
        for (CDX11HLComputeShader*& program : group) DropProgram(program);
    DropProgram(m_depthCollision);
    DropProgram(m_indirectArgs);
    DropProgram(m_countClear);
    SwapTexture(m_depthTexture, nullptr);
    SwapTexture(m_normalTexture, nullptr);
    if (m_device) ReleaseRefLocked(m_device);
    m_device = nullptr;
}

// The object was built by placement new in allocator memory, so it is destroyed and freed by hand.
// The allocator is copied out first because the member may not be read once the destructor has
// run.
void CDX11GPUParticleShaderManager::Destroy() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CDX11GPUParticleShaderManager();
    allocator->Free(this);
}

CDX11HLComputeShader* CDX11GPUParticleShaderManager::Program(EGpuParticleGroup group, std::uint32_t kind) const {
    return group < kGpuGroupCount && kind < kGpuParticleKinds ? m_programs[group][kind] : nullptr;
}

// Never null: indices out of range give a row of zeros, so a caller can index the result without a
// test.
const std::uint32_t* CDX11GPUParticleShaderManager::Handles(EGpuParticleGroup group, std::uint32_t kind) const {
    static const std::uint32_t kNoHandles[kMaxHandles] = {};
    return group < kGpuGroupCount && kind < kGpuParticleKinds ? m_handles[group][kind] : kNoHandles;
}

void CDX11GPUParticleShaderManager::SetDepthBuffer(CDX11Texture* depth, CDX11Texture* normal, const S_CAMERA* camera,
                                                   std::uint32_t depthFormat, const S_GPU_DEPTH_REGION* region,
                                                   const S_GPU_DEPTH_VIEWPORT* viewport, bool depthIsViewport) {
    SwapTexture(m_depthTexture, depth);
    SwapTexture(m_normalTexture, normal);
    // Only the pointer is kept, with no reference, so the camera must live as long as DepthCamera
    // is used. The vectors below are worked out from its distances now; a later change of near or
    // far needs another call.
    m_camera = camera;
    m_depthFormat = depthFormat;
    // A missing texture or a size of 0 counts as 1, which keeps the divisions below finite.
    const float textureWidth = depth && depth->m_binding.m_width ? static_cast<float>(depth->m_binding.m_width) : 1.0f;
    const float textureHeight = depth && depth->m_binding.m_height ? static_cast<float>(depth->m_binding.m_height) : 1.0f;
    float x = 0, y = 0, w = textureWidth, h = textureHeight;
    if (region) {
        m_region = *region;
        x = static_cast<float>(region->left), y = static_cast<float>(region->top);
        w = static_cast<float>(region->right - region->left), h = static_cast<float>(region->bottom - region->top);
    }
    const S_PRESENT_PARAMETERS& screen = m_device->PresentParameters();
    // Without a viewport the whole screen with depth 0 to 1 is taken, for which s and t below both
    // come to 1.
    if (viewport) m_viewport = *viewport;
    else m_viewport = {screen.width, screen.height, 0, 0, 0.0f, 1.0f};
    m_flags = depthIsViewport ? 1u : 0u;

    // Stays all zero without a camera or for a depth format outside 1 to 8.
    m_depthDot = {0, 0, 0, 0};
    if (camera) {
        const float n = camera->nearDistance, f = camera->farDistance;
        float s = 1.0f, t = 1.0f;
        // When the texture covers just the viewport, its depth range is undone too. With near 1,
        // far 100 and range 0.5 to 1: s = 2, t = 1.99, a = -1.98, b = 1.99, so a stored 0.5 gives
        // 1 (1 / near) and a stored 1 gives 0.01 (1 / far).
        if (m_flags & 1u) {
            s = 1.0f / (m_viewport.maxDepth - m_viewport.minDepth);
            t = 1.0f + m_viewport.minDepth * (f - n) * s / f;
        }
        // Formats 5 to 8 use the channel layouts of 1 to 4 with linear depth: format 6 is laid out
        // as case 2. For the others, a x depth + b is the reciprocal of the view distance.
        const bool linear = depthFormat >= 5 && depthFormat <= 8;
        const float a = linear ? (f - n) * s : (1.0f / f - 1.0f / n) * s;
        const float b = linear ? 1.0f / f : t / n;
        switch (linear ? depthFormat - 4 : depthFormat) {
        // Depth split over three channels. The last weight has 256 where the others have 255 so
        // that the three add up to exactly 1: (16711680 + 65280 + 256) / 16777216. Full channels
        // therefore decode to a stored depth of 1.
        case 1: m_depthDot = {a * 255.0f / 256.0f, a * 255.0f / 65536.0f, a * 256.0f / 16777216.0f, b}; break;
        // The same weights in reverse channel order, with the offset in the first component.
        case 2: m_depthDot = {b, a * 256.0f / 16777216.0f, a * 255.0f / 65536.0f, a * 255.0f / 256.0f}; break;
        case 3: m_depthDot = {a, 0, 0, b}; break;
        case 4: m_depthDot = {b, 0, 0, a}; break;
        default: break;
        }
    }

    m_depthPort = {0, 0, 0, 0};
    if (depth) {
        // Scale and offset from clip space (-1 to 1) to 0 to 1 across the viewport; the y scale is
        // negative because clip y points up and texture rows run down.
        float pa = 0.5f, pb = 0.5f, pc = -0.5f, pd = 0.5f;
        if (!(m_flags & 1u)) {
            // A device without a screen size maps as a one-pixel screen.
            const float sw = screen.width ? static_cast<float>(screen.width) : 1.0f;
            const float sh = screen.height ? static_cast<float>(screen.height) : 1.0f;
            const float vw = static_cast<float>(m_viewport.width), vh = static_cast<float>(m_viewport.height);
            // Here the texture covers the whole screen, so the viewport is placed within it: 960
            // wide at x 0 on a 1920 screen gives pa = pb = 0.25, and clip x -1 to 1 becomes 0 to
            // 0.5.
            pa = vw * 0.5f / sw;
            pb = (static_cast<float>(m_viewport.x) + vw * 0.5f) / sw;
            pc = vh * -0.5f / sh;
            pd = (static_cast<float>(m_viewport.y) + vh * 0.5f) / sh;
        }
        // Narrows the mapping to the region in texels. With a region from 512 to 1536 of a 2048
        // texture and pa = pb = 0.5, the x scale is 0.25 and the offset 0.5, so clip x -1 to 1
        // reads 0.25 to 0.75.
        m_depthPort = {pa * w / textureWidth, (w * pb + x) / textureWidth, pc * h / textureHeight,
                       (h * pd + y) / textureHeight};
    }
}

} // namespace fzgl
