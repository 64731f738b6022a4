/*
 * Keeps the constant sets shared between shaders and brings them, with the current shader's own
 * sets, into the command stream. Setters store values and mark them dirty, SetCurrentShader
 * chooses the shader's sets and the mask of active globals, SetProgram or SetRegisterTable ties
 * constants to registers, and Commit writes what is both dirty and used. The shader has to be set
 * before its programs or table, because binding walks the current shader's sets. The light arrays
 * go their own way: BuildLights writes them straight to the stream, and Commit leaves their dirty
 * bits alone. The resource lock guards the instance pointer and its reference count, not the
 * constant values.
 */
#include "engine/shader/ShaderStateManager.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/math/Math.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderFile.h"
#include "engine/shader/ShaderRegisterTable.h"
#include "platform/Assert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace fzgl {

namespace {

// Holds no reference of its own; it is read and written under the resource lock and cleared when
// the last reference goes.
CShaderStateManager* g_stateManager = nullptr;

constexpr float kFloatMax = 3.4028235e38f;
// Bits 3 to 9 of the light set, seven constants; BuildLights clears them, not Commit.
constexpr std::uint64_t kLightArrayBits = 0x3F8; // litDir .. litOcc
// One bit for each of the four light types in the light list set.
constexpr std::uint64_t kLightListBits = 0xF;
constexpr S_ALLOC_INFO kShaderAllocInfo{6, 0, 0};

plat::CriticalSection* StateResourceLock() {
    CDX11System* system = GetSystem();
    return system ? &system->m_resourceLock : nullptr;
}

// Keeps the lock pointer it entered with, so the destructor leaves that same lock. Without a
// system there is no lock, and the hold does nothing.
struct StateLockHold {
    plat::CriticalSection* lock = StateResourceLock();
    StateLockHold() {
        if (lock) lock->Enter();
    }
    ~StateLockHold() {
        if (lock) lock->Leave();
    }
};

std::uint64_t StateAlign16(std::uint64_t n) { return (n + 15) & ~std::uint64_t{15}; }

// Storage of the six sets behind the object, then the fixed memory.
struct StateLayout {
    std::uint64_t sets[kStateSetCount];
    std::uint64_t data;
    std::uint64_t total;
};

// Create uses the total for the allocation and Construct uses the offsets, so both calls must give
// the same answer; the set tables may not change size in between.
StateLayout StateStorageLayout() {
    StateLayout l{};
    std::uint64_t at = StateAlign16(sizeof(CShaderStateManager));
    for (std::uint32_t s = 0; s < kStateSetCount; ++s) {
        l.sets[s] = at;
        const std::uint32_t n = StateSetTable(s)->Total();
        // The global set has a larger embedded form, which also carries its active mask, so it is
        // sized by a different function.
        at += StateAlign16(s == kSetGlobal ? EmbeddedConstantSetBytes(n) : ShaderConstantSetBytes(n));
    }
    l.data = at;
    l.total = at + StateAlign16(sizeof(CShaderStateManager::S_GLOBAL_DATA));
    return l;
}

// The fog constants of ln(0.05) / ln(2), computed once.
struct FogConstants {
    float k, c[5];
};
// k is about -4.3219, the power to which 2 must be raised to give 0.05. That makes c[2] about
// 4.3219 and c[3], its root, about 2.0789. The local static is initialised once even when several
// threads arrive together.
const FogConstants& StateFogConstants() {
    static const FogConstants constants = [] {
        FogConstants f{};
        f.k = static_cast<float>(std::log(0.05) / std::log(2.0));
        f.c[0] = 0.0f;
        f.c[1] = 1.0f;
        f.c[2] = -f.k;
        f.c[3] = std::sqrt(-f.k);
        f.c[4] = 1.0f;
        return f;
    }();
    return constants;
}

// Stage numbers run vertex, pixel, hull, domain, geometry, compute, as in the register table.
// SetContextProgram and the command arrays below must keep this order.
CDX11ShaderConstTable* ContextProgram(const CDX11SynergisticGraphicsContext* c, std::uint32_t stage) {
    switch (stage) {
    case 0: return c->m_vertexShader;
    case 1: return c->m_pixelShader;
    case 2: return c->m_hullShader;
    case 3: return c->m_domainShader;
    case 4: return c->m_geometryShader;
    default: return c->m_computeShader;
    }
}

void SetContextProgram(CDX11SynergisticGraphicsContext* c, std::uint32_t stage, CDX11ShaderConstTable* p) {
    switch (stage) {
    case 0: c->m_vertexShader = static_cast<CDX11HLVertexShader*>(p); break;
    case 1: c->m_pixelShader = static_cast<CDX11HLPixelShader*>(p); break;
    case 2: c->m_hullShader = static_cast<CDX11HLHullShader*>(p); break;
    case 3: c->m_domainShader = static_cast<CDX11HLDomainShader*>(p); break;
    case 4: c->m_geometryShader = static_cast<CDX11HLGeometryShader*>(p); break;
    default: c->m_computeShader = static_cast<CDX11HLComputeShader*>(p); break;
    }
}

constexpr std::uint32_t kProgramOps[6] = {kGfxSetVertexShader, kGfxSetPixelShader, kGfxSetHullShader,
                                          kGfxSetDomainShader, kGfxSetGeometryShader, kGfxSetComputeShader};
constexpr std::uint32_t kArrayOps[6] = {kGfxSetVsConstantArray, kGfxSetPsConstantArray, kGfxSetHsConstantArray,
                                        kGfxSetDsConstantArray, kGfxSetGsConstantArray, kGfxSetCsConstantArray};

// An exact comparison, used to skip writes; a NaN component never compares equal, so such a value
// is written again.
bool VectorEquals(const Vector4& a, const Vector4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
Vector4 VectorMul(const Vector4& a, const Vector4& b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }

void SetVector(CShaderConstantSet* set, std::uint32_t index, const Vector4& v) { SetConstantVectorCached(set, index, &v.x); }

Matrix44 IdentityMatrix() {
    Matrix44 m;
    Matrix44Identity(&m);
    return m;
}

// One binding of a program record: where the program holds the named constant.
void FillStateBinding(S_SHADER_PROGRAM_RECORD* record, std::uint32_t at, const char* name) {
    auto* bindings = const_cast<S_SHADER_REGISTER_BINDING*>(record->Bindings());
    // A code packs the address in bits 0-15 and 28-31 and the count in bits 16-27: 0x10030040
    // gives address 0x10000040 and count 3. A name the program does not have gives 0 in all three
    // fields, which the register table reads as not used.
    const std::uint32_t code = record->program ? record->program->FindConstant(name) : 0;
    bindings[at].code = code;
    bindings[at].address = code ? (code & 0xF000FFFFu) : 0;
    bindings[at].count = static_cast<std::uint16_t>((code >> 16) & 0xFFFu);
}

} // namespace

// Sets *next even when it returns false, so it then holds the end the set would have needed. The
// room is checked for the whole set first, so a record that is too short gets none of this set's
// bindings. A null set takes no room and succeeds.
bool FillProgramBindings(S_SHADER_PROGRAM_RECORD* record, std::uint32_t stage, std::uint32_t first,
                         const CShaderConstantSet* set, std::uint32_t* next) {
    const std::uint32_t n = set ? set->GetStageCount(stage) : 0;
    *next = first + n;
    if (!set) return true;
    if (first + n > record->bindingCount) return false;
    for (std::uint32_t i = 0; i < set->GetConstantCount(); ++i) {
        const std::int16_t at = set->Slot(i)->stageIndex[stage];
        if (at >= 0) FillStateBinding(record, first + static_cast<std::uint32_t>(at), set->GetDescriptor(i)->name);
    }
    return true;
}

// Sends the same vectors to the stages in which the slot has a code, past the dirty tracking of
// the sets. If the stream has no room it stops, and the later stages get nothing.
void WriteConstantArrayDirect(CDX11SynergisticGraphicsContext* context, const S_SHADER_CONSTANT_SLOT& slot,
                              const Vector4* vectors, std::uint32_t count) {
    if (!context) return;
    for (std::uint32_t stage = 0; stage < 6; ++stage) {
        const std::uint32_t code = slot.code[stage];
        if (!code) continue;
        // No more vectors than the stage's registers hold, with a register count of 0 taken as 1:
        // ten vectors for a stage with 6 registers send 6.
        const std::uint32_t n = std::min<std::uint32_t>(count, slot.registerCount[stage] ? slot.registerCount[stage] : 1);
        if (n == 0) continue;
        // Three header words and four words a vector: 6 vectors need 27 words.
        std::uint32_t* p = context->Reserve(3 + 4 * n);
        if (!p) return;
        p[0] = GfxWord(kArrayOps[stage], 16);
        p[1] = code;
        p[2] = n << 16;
        std::memcpy(p + 3, vectors, 16u * n);
        context->Commit(p + 3 + 4 * n);
    }
}

// ---- creation and lifetime --------------------------------------------------------

CShaderStateManager* CShaderStateManager::Create(CDX11SynergisticGraphicsContext* context, IMemoryAllocator* allocator) {
    // Held over the whole creation, so two threads cannot both build an instance. When one exists
    // the caller gets another reference to it, and both arguments are ignored.
    StateLockHold hold;
    if (g_stateManager) {
        ++g_stateManager->m_refCount;
        return g_stateManager;
    }
    if (!allocator) {
        CDX11System* system = GetSystem();
        allocator = system ? system->m_allocator : nullptr;
    }
    if (!allocator) return nullptr;
    const StateLayout layout = StateStorageLayout();
    // The offsets inside the block are multiples of 16, so the block itself must start on 16 for
    // the sets and matrices to be aligned.
    void* block = allocator->AllocAligned(layout.total, 16, kShaderAllocInfo);
    if (!block) return nullptr;
    auto* manager = new (block) CShaderStateManager();
    manager->m_allocator = allocator;
    manager->m_context = context;
    if (context) AddRefLocked(context); // counted as every other holder of the context counts it
    manager->Construct();
    manager->m_refCount = 1;
    // Published only once construction is complete.
    g_stateManager = manager;
    return manager;
}

// Adds no reference: the pointer holds only as long as somebody else keeps one.
CShaderStateManager* CShaderStateManager::GetInstance() {
    StateLockHold hold;
    return g_stateManager;
}

void CShaderStateManager::AddRef() {
    StateLockHold hold;
    ++m_refCount;
}

void CShaderStateManager::Release() {
    bool last = false;
    {
        StateLockHold hold;
        OVT_ASSERT(m_refCount > 0);
        // The outcome is kept in a local because, once the lock is left, the count may no longer
        // be read; only the caller that brought it to 0 goes on to Destroy.
        last = --m_refCount == 0;
        // Cleared in the same hold, so Create never hands out an object being freed.
        if (last && g_stateManager == this) g_stateManager = nullptr;
    }
    if (last) Destroy();
}

// Gives back the references on the context and the register table first, while the object still
// exists. The allocator is copied out because the destructor ends the member's life before the
// block is freed.
void CShaderStateManager::Destroy() {
    if (m_context) ReleaseRefLocked(m_context);
    m_context = nullptr;
    if (m_registerTable) m_registerTable->Release();
    m_registerTable = nullptr;
    IMemoryAllocator* allocator = m_allocator;
    this->~CShaderStateManager();
    allocator->Free(this);
}

CShaderStateManager::~CShaderStateManager() = default;

// Expects the raw storage behind the object that Create allocated, and lays the sets and the fixed
// memory into it.
void CShaderStateManager::Construct() {
    const StateLayout layout = StateStorageLayout();
    auto* base = reinterpret_cast<std::uint8_t*>(this);
    for (std::uint32_t s = 0; s < kStateSetCount; ++s) {
        m_sets[s] = s == kSetGlobal ? CShaderConstantSet::AttachEmbedded(base + layout.sets[s], StateSetTable(s))
                                    : CShaderConstantSet::Attach(base + layout.sets[s], StateSetTable(s));
    }
    m_data = new (base + layout.data) S_GLOBAL_DATA();
    std::memset(static_cast<void*>(m_data), 0, sizeof(S_GLOBAL_DATA));
    const Matrix44 identity = IdentityMatrix();
    m_data->w2p = m_data->l2p = m_data->l2wt = m_data->wv = identity;
    for (int i = 0; i < 4; ++i) m_data->w2s[i] = m_data->p2s[i] = identity;

    CShaderConstantSet* transform = m_sets[kSetTransform];
    CShaderConstantSet* global = m_sets[kSetGlobal];
    // These constants take their values from m_data instead of their slots. Code that writes
    // m_data directly must therefore mark the constant dirty itself, as SetSkinningMode does for
    // kWMask.
    transform->BindExternalStatic(kL2W, m_data->palette, sizeof m_data->palette);
    transform->BindExternalStatic(kW2P, &m_data->w2p, 64);
    transform->BindExternalStatic(kW2S, m_data->w2s, 256);
    transform->BindExternal(kP2S, m_data->p2s, 256);
    global->BindExternal(kL2P, &m_data->l2p, 64);
    global->BindExternal(kL2WT, &m_data->l2wt, 64);
    global->BindExternal(kWV, &m_data->wv, 64);
    global->BindExternalStatic(kTexIdx, m_data->texIdx, 32);
    global->BindExternalStatic(kTexBlend, m_data->texBlend, 336);
    global->BindExternalStatic(kScat, m_data->scat, 64);
    global->BindExternalStatic(kWMask, m_data->wmask, 32);
    // The light arrays hold no value: the light build writes them into the stream.
    for (std::uint32_t c = kLitDir; c <= kLitOcc; ++c) m_sets[kSetLight]->Slot(c)->storage = kStorageLightList;

    SetVector(global, kTimer, {0, 0, 3600, 0});
    SetVector(global, kJitter, {1, 1, 1, 1});
    CShaderConstantSet* material = m_sets[kSetMaterial];
    SetVector(material, kDiff, {1, 1, 1, 1});
    SetVector(material, kAmb, {1, 1, 1, 1});
    SetVector(material, kSpec, {0, 0, 0, 1});
    SetVector(material, kEmis, {0, 0, 0, 1});
    SetVector(material, kDiffSrc, {0, 0, 1, 1});
    SetShaderParamInt(material, kBSpec, 0);
    const std::int32_t zero3[3] = {0, 0, 0};
    SetShaderParamIntArray(global, kBSM, 0, 3, zero3);
    // Without a scene camera: at the origin looking along +z, a quarter turn of view,
    // depth 0.01 to 1; the camera above would build the same matrices.
    S_CAMERA& c = m_defaultCamera;
    c.view = Matrix44{{{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}}};
    c.rolledView = c.view;
    constexpr float kFocal = 2.4142135f; // 1 / tan(pi / 8)
    // With row vectors, a view z of -0.01 gives depth 0, and a z of -1 gives depth 1 with w 1.
    c.projection = Matrix44{{{kFocal, 0, 0, 0}, {0, kFocal, 0, 0}, {0, 0, -1.0101010f, -1}, {0, 0, -0.01010101f, 0}}};
    // RefreshFromSceneContext takes the finished product from the camera, so it has to be computed
    // here.
    Matrix44Product(&c.viewProjection, &c.rolledView, &c.projection);
}

// ---- scene, shader and programs ---------------------------------------------------

std::uint32_t CShaderStateManager::TotalLights(std::uint32_t type) const {
    const std::uint32_t scene = m_sceneContext ? m_sceneContext->m_lightCounts[type] : 0;
    return scene + m_extraLightCounts[type];
}

// When the light type mode names this type (mode = type + 1), one light is left out of the count:
// mode 1 with three lights of type 0 writes 2. The test for n > 0 keeps the unsigned count from
// wrapping.
void CShaderStateManager::WriteCountConstant(std::uint32_t type) {
    std::uint32_t n = TotalLights(type);
    if (m_lightTypeMode == type + 1 && n > 0) --n;
    SetShaderParamInt(m_sets[kSetGlobal], kNDirLit + type, static_cast<std::int32_t>(n));
}

void CShaderStateManager::SetSceneContext(S_SCENE_VIEW_BLOCK* scene) {
    m_sceneContext = scene;
    // Without an occlusion source BuildLights fills the occlusion array with 1.0.
    m_lightOcclusionSource = nullptr;
    RefreshFromSceneContext();
}

void CShaderStateManager::SetSceneContextWithOcclusion(S_SCENE_VIEW_BLOCK* scene) {
    m_sceneContext = scene;
    m_lightOcclusionSource = scene;
    RefreshFromSceneContext();
}

void CShaderStateManager::RefreshFromSceneContext() {
    S_SCENE_VIEW_BLOCK* scene = m_sceneContext;
    CShaderConstantSet* list = m_sets[kSetLightList];
    // Bytes per light of each type: 2, 4, 6 and 3 vectors of 16, which must match kRows in
    // BuildLights.
    static constexpr std::uint32_t kRecordBytes[4] = {32, 64, 96, 48};
    for (std::uint32_t t = 0; t < 4; ++t) {
        const std::uint32_t n = scene ? std::min(scene->m_lightCounts[t], kMaxLightsPerType) : 0;
        // A type without lights is bound to null with size 0, so no pointer into an earlier
        // scene's list stays behind. Three lights of type 2 bind 288 bytes.
        list->BindExternal(t, scene && n ? scene->m_lights[t] : nullptr, n * kRecordBytes[t]);
        list->MarkDirty(t);
        WriteCountConstant(t);
    }
    m_lightListChanged = true;
    // Without a scene only the lights are taken away; ambient, eye, matrices and fog keep their
    // last values.
    if (!scene) return;
    SetVector(m_sets[kSetLight], kAmbLit, scene->m_ambient);
    const S_CAMERA& camera = scene->m_camera ? *scene->m_camera : m_defaultCamera;
    CShaderConstantSet* eye = m_sets[kSetEye];
    SetVector(eye, kEye, camera.eye);
    const float range = camera.farDistance - camera.nearDistance;
    // x and y turn a distance into 0 at the near and 1 at the far plane: near 1 and far 101 give
    // {0.01, -0.01, 100, 1}. The two distances must differ.
    SetVector(eye, kCamD, {1.0f / range, -camera.nearDistance / range, range, camera.nearDistance});
    SetConstantMatrixIfChanged(m_sets[kSetTransform], kW2P, camera.viewProjection);
    Matrix44 wv;
    Matrix44Transpose(&wv, &camera.rolledView);
    SetConstantMatrixIfChanged(m_sets[kSetGlobal], kWV, wv);
    SetViewParameters(scene->m_view);
}

void CShaderStateManager::SetCurrentShader(CShader* shader) {
    // The same pointer is left at once, so sets exchanged inside the current shader are not
    // noticed here.
    if (shader == m_currentShader) return;
    CShaderConstantSet* global = m_sets[kSetGlobal];
    std::uint64_t mask = 0;
    if (shader) {
        CShaderConstantSet* sets[5] = {shader->m_constantSet, shader->m_extraConstantSets[0],
                                       shader->m_extraConstantSets[1], shader->m_extraConstantSets[2],
                                       shader->m_extraConstantSets[3]};
        for (std::uint32_t i = 0; i < 5; ++i) {
            // A set that is new in its place is marked whole, because the registers may still hold
            // another shader's values.
            if (sets[i] && sets[i] != m_shaderSets[i]) sets[i]->MarkAllDirty();
            m_shaderSets[i] = sets[i];
        }
        // A shader without a file has no mask; bits past the 44 globals name nothing.
        mask = shader->m_shaderFile ? shader->m_shaderFile->GetGlobalMask() & kGlobalMaskBits : 0;
        if (shader->m_featureBits & 1u) {
            std::uint8_t counts[4];
            for (std::uint32_t t = 0; t < 4; ++t) {
                // The number a light build would use for this shader: 5 lights with room for 3
                // count as 3. If the four numbers differ from those of the last build, the arrays
                // have to be built again even though no light has changed.
                counts[t] = static_cast<std::uint8_t>(std::min<std::uint32_t>(TotalLights(t), shader->m_technique[1 + t]));
            }
            if (std::memcmp(counts, m_usedLightCounts, 4) != 0) {
                m_lightListChanged = true;
                m_sets[kSetLightList]->m_dirtyMask |= kLightListBits;
            }
        }
    } else {
        for (CShaderConstantSet*& s : m_shaderSets) s = nullptr;
    }
    if (mask != global->Embedded()->activeMask) {
        // The active mask decides which globals occupy positions, and so where the sets after them
        // begin; with a new mask every stage has to bind again.
        global->SetActiveMask(mask);
        for (std::uint8_t& d : m_stageDirty) d = 1;
    }
    m_currentShader = shader;
}

void CShaderStateManager::SetLightTypeMode(std::uint32_t mode) {
    if (mode == 4) mode = 0;
    if (mode == m_lightTypeMode) return;
    const std::uint32_t old = m_lightTypeMode;
    // Stored before the counts are written, because WriteCountConstant reads it to decide whether
    // to leave one light out.
    m_lightTypeMode = mode;
    if (old >= 1 && old <= 3) {
        const std::uint32_t scene = m_sceneContext ? m_sceneContext->m_lightCounts[old - 1] : 0;
        SetShaderParamInt(m_sets[kSetGlobal], kNDirLit + old - 1, static_cast<std::int32_t>(scene));
    }
    if (mode >= 1 && mode <= 3) WriteCountConstant(mode - 1);
}

// Walks the shared sets, then the globals, then the shader's own sets. This order must match the
// one in which BindGlobalSets fills a program record, since a set finds its bindings only by its
// offset.
void CShaderStateManager::BindSets(std::uint32_t stage, const S_SHADER_PROGRAM_RECORD* record, bool rebind,
                                   bool onlyShaderSets) {
    std::uint32_t offset = 0;
    for (std::uint32_t s = kSetTransform; s <= kSetEye; ++s) {
        if (!onlyShaderSets) m_sets[s]->BindStageRegisters(stage, record, offset, rebind);
        // Counted even when the set is not bound, so the shader's sets keep their right offsets.
        offset += m_sets[s]->GetStageCount(stage);
    }
    if (!onlyShaderSets) m_sets[kSetGlobal]->BindStageRegistersListed(stage, record, offset, rebind);
    offset += m_sets[kSetGlobal]->GetStageCount(stage);
    for (CShaderConstantSet* set : m_shaderSets) {
        if (!set) continue;
        set->BindStageRegisters(stage, record, offset, rebind);
        offset += set->GetStageCount(stage);
    }
}

void CShaderStateManager::SetProgram(std::uint32_t stage, S_SHADER_PROGRAM_RECORD* record) {
    CDX11ShaderConstTable* program = record ? record->program : nullptr;
    CDX11ShaderConstTable* cached = m_context ? ContextProgram(m_context, stage) : nullptr;
    // A stage fixed by the register table has its registers already, so a change of program needs
    // no binding there.
    const bool fixed = m_registerTable && m_registerTable->IsFixed(stage);
    if (!fixed) {
        CDX11ShaderConstTable* current = m_programs[stage] ? m_programs[stage]->program : nullptr;
        // The context's program can differ from the one this object set last; the registers are
        // then bound anew.
        const bool cacheAgrees = cached == current;
        const bool clean = !m_stageDirty[stage] && cacheAgrees && record == m_programs[stage];
        const bool rebind = m_stageDirty[stage] || !cacheAgrees;
        // Cleared only on this path: a stage fixed by a table keeps its mark, and binds again once
        // the table no longer covers it.
        m_stageDirty[stage] = 0;
        if (!clean) {
            BindSets(stage, record, rebind, false);
        } else if (!record) {
            // With no program before or after, the shared sets were already bound to none. The
            // shader's own sets may have been exchanged by SetCurrentShader without marking the
            // stage, so they still are gone through.
            BindSets(stage, record, false, true);
        }
    }
    m_programs[stage] = record;
    if (m_context && cached != program) {
        // The context's program is updated only when the command was recorded. After a failure it
        // still differs from the record, so the next SetProgram rebinds and tries again.
        if (std::uint32_t* p = m_context->Reserve(3)) {
            p[0] = kProgramOps[stage];
            GfxPutPointer(p + 1, program);
            m_context->Commit(p + 3);
            SetContextProgram(m_context, stage, program);
        }
    }
}

// Returns false and keeps the present table when the new one does not suit the current shader. The
// object holds a reference on the table it uses, and null gives that up.
bool CShaderStateManager::SetRegisterTable(CShaderRegisterTable* table) {
    if (table == m_registerTable) return true;
    if (!table) {
        m_registerTable->Release();
        m_registerTable = nullptr;
        return true;
    }
    CShader* shader = m_currentShader;
    if (!shader || !shader->m_shaderFile) return false;
    // The mask decides which globals have entries, so a table built for another mask would assign
    // the wrong registers.
    if ((shader->m_shaderFile->GetGlobalMask() & kGlobalMaskBits) != table->GetMask()) return false;
    for (std::uint32_t s = 0; s < 6; ++s) {
        if (!table->IsFixed(s)) continue;
        std::uint32_t total = GetGlobalRegisterCount(s, shader);
        for (CShaderConstantSet* set : m_shaderSets) total += set ? set->GetStageCount(s) : 0;
        // A differing total means the table was built for other sets. Unfixed stages are not
        // compared, as SetProgram binds those from the program records.
        if (table->GetStageCount(s) != total) return false;
    }
    table->AddRef();
    if (m_registerTable) m_registerTable->Release();
    m_registerTable = table;
    bool rebind[6];
    for (std::uint32_t s = 0; s < 6; ++s) rebind[s] = m_stageDirty[s] != 0;
    // Next free entry in each stage. It advances in the order MergeProgram used to place the sets,
    // with the shader's own sets last.
    std::uint32_t first[6] = {};
    for (std::uint32_t set = kSetTransform; set <= kSetGlobal; ++set) {
        m_sets[set]->BindRegisterTable(table, first, rebind);
        for (std::uint32_t s = 0; s < 6; ++s) first[s] += m_sets[set]->GetStageCount(s);
    }
    for (CShaderConstantSet* set : m_shaderSets) {
        if (!set) continue;
        set->BindRegisterTable(table, first, rebind);
        for (std::uint32_t s = 0; s < 6; ++s) first[s] += set->GetStageCount(s);
    }
    return true;
}

// Takes the mask from the shader passed in rather than from the active one, so it also answers for
// a shader that is not current. Without a shader or file the mask is 0, and only the unmasked sets
// count.
std::uint32_t CShaderStateManager::GetGlobalRegisterCount(std::uint32_t stage, const CShader* shader) const {
    std::uint32_t n = 0;
    for (std::uint32_t s = kSetTransform; s <= kSetEye; ++s) n += m_sets[s]->GetStageCount(stage);
    const std::uint64_t mask = shader && shader->m_shaderFile ? shader->m_shaderFile->GetGlobalMask() & kGlobalMaskBits : 0;
    const CShaderConstantTable* table = StateSetTable(kSetGlobal);
    for (std::uint32_t i = 0; i < kGlobalCount; ++i) {
        if ((mask >> i & 1u) && (table->descriptors[i].stageMask >> stage & 1u)) ++n;
    }
    return n;
}

// Fills the front part of a program record; the shader's own sets follow from
// GetGlobalRegisterCount on. False means the record has too few bindings, and those filled up to
// then remain.
bool CShaderStateManager::BindGlobalSets(std::uint32_t stage, S_SHADER_PROGRAM_RECORD* record,
                                         const CShader* shader) const {
    std::uint32_t at = 0;
    for (std::uint32_t s = kSetTransform; s <= kSetEye; ++s) {
        if (!FillProgramBindings(record, stage, at, m_sets[s], &at)) return false;
    }
    const std::uint64_t mask = shader && shader->m_shaderFile ? shader->m_shaderFile->GetGlobalMask() & kGlobalMaskBits : 0;
    const CShaderConstantTable* table = StateSetTable(kSetGlobal);
    for (std::uint32_t i = 0; i < kGlobalCount; ++i) {
        // A global takes a position only when both the shader's mask and the constant's stage mask
        // include it, so the active ones lie close together: globals 2 and 7 take two neighbouring
        // places.
        if (!(mask >> i & 1u) || !(table->descriptors[i].stageMask >> stage & 1u)) continue;
        if (at >= record->bindingCount) return false;
        FillStateBinding(record, at++, table->descriptors[i].name);
    }
    return true;
}

void CShaderStateManager::SetGlobalConstant(std::uint32_t set, std::uint32_t index, const std::int32_t values[4]) {
    // Out-of-range numbers are ignored without notice; the set is tested first because it indexes
    // m_sets.
    if (set >= kStateSetCount || index >= m_sets[set]->GetConstantCount()) return;
    m_sets[set]->SetValue(index, kShaderFloat4, values);
}

// ---- fog and scattering -----------------------------------------------------------

void CShaderStateManager::SetViewParameters(const S_VIEW_RECORD& view) {
    m_view = view;
    const FogConstants& fc = StateFogConstants();
    const float k = fc.k;
    const std::uint32_t f = m_fogFormula;
    const bool fogOn = m_fogEnabled && view.fogMode != 0 && f != 0;
    CShaderConstantSet* light = m_sets[kSetLight];
    if (!(fogOn && f == 4)) {
        SetVector(light, kCFog, view.fogColor);
    } else {
        // With scattering fog the colour is not written; RunScattering works it into its own
        // constants at the next Commit.
        m_scatteringPending = 1;
    }
    const float s = view.fogStart, e = view.fogEnd, d = view.middleDistance;
    // An empty or reversed range gives a very steep slope instead of a division by zero or a
    // negative one.
    const float inv = s < e ? 1.0f / (e - s) : kFloatMax;
    float x = 0.0f, y = 0.0f;
    bool threePoint = false;
    // Makes x * depth + y equal to 0 at the start and c[g] at the end: g 2 with start 10 and end
    // 60 gives x about 0.0864 and y about -0.864.
    auto byCoefficient = [&](std::uint32_t g) {
        x = fc.c[g] * inv;
        y = -(fc.c[g] * s * inv);
    };
    if (m_fogKind == 1) {
        if (fogOn) {
            const std::uint32_t g = f == 5 ? view.fogMode : f;
            if (g == 6) {
                x = d;
                y = e;
                threePoint = true;
            } else if (g <= 4) {
                // The bound of 4 keeps g inside the five coefficients; index 0 yields a factor and
                // offset of zero.
                byCoefficient(g);
            }
        }
    } else if (fogOn) {
        auto formula = [&](std::uint32_t g) {
            switch (g) {
            case 1: x = -inv; y = e * inv; break;
            case 2: x = k * inv; y = -(s * k * inv); break;
            case 3: {
                // Formula 3 is linear in the square of the depth: s * s gives 0 and e * e gives k.
                const float q = s < e ? k / (e * e - s * s) : -kFloatMax;
                x = q;
                y = -(s * s * q);
                break;
            }
            case 4: x = inv; y = -(s * inv); break;
            case 6: x = d; y = e; threePoint = true; break;
            default: break;
            }
        };
        if (f == 5) {
            // Formula 5 leaves the choice to the view; a mode outside this list keeps x and y at
            // 0.
            if (view.fogMode == 1 || view.fogMode == 2 || view.fogMode == 3 || view.fogMode == 6) formula(view.fogMode);
        } else {
            formula(f);
        }
    } else if (f == 1 || (f == 5 && view.fogMode == 1)) {
        // Formula 1 yields 1 at the start of the fog, so a factor of 0 and an offset of 1 hold
        // that value at every depth.
        y = 1.0f;
    } else if (f == 4) {
        std::memset(m_data->scat, 0, sizeof m_data->scat);
        m_data->scat[3].w = 1.0f;
        CShaderConstantSet* global = m_sets[kSetGlobal];
        global->MarkDirty(kScat);
        global->WidenDirty(kScat, 0, 4);
        // Dropped so that Commit does not replace these neutral values with a new scattering
        // result.
        m_scatteringPending = 0;
    }
    const float w = f == 5 ? static_cast<float>(view.fogMode) : 0.0f;
    SetVector(light, kFog, {x, y, 0.0f, w});
    if (threePoint) {
        // Start 10, middle 30 and end 80 give slopes of -0.05 and -0.02. A stretch of no length
        // gets the largest float instead of a division by zero.
        const float a = d <= s ? kFloatMax : -1.0f / (d - s);
        const float b = e <= d ? kFloatMax : -1.0f / (e - d);
        const float density = std::clamp(view.middleDensity, 0.0f, 1.0f);
        CShaderConstantSet* global = m_sets[kSetGlobal];
        SetVector(global, kFogParam1For3PL, {a, b, density, 1.0f - density});
        SetVector(global, kFogParam2For3PL,
                  {view.fogColor.x - view.secondColor.x, view.fogColor.y - view.secondColor.y,
                   view.fogColor.z - view.secondColor.z, view.fogColor.w - view.secondColor.w});
    }
}

// Works out the four scattering vectors from the stored view, the scene's first directional light
// and a sky colour. Commit calls it when something has asked for it and formula 4 is set. Without
// a directional light the sun is black, so the terms scaled by it become 0.
void CShaderStateManager::RunScattering() {
    static const float kMinusInvLn2 = static_cast<float>(-1.0 / std::log(2.0));
    const S_SCENE_VIEW_BLOCK* scene = m_sceneContext;
    Vector4 sun{0, 0, 0, 0};
    if (scene && scene->m_lightCounts[0] && scene->Directional()) sun = scene->Directional()[0].color;
    Vector4 sky = m_view.fogColor;
    if (m_scatteringSource) {
        // With a scattering source the sky is the scene's ambient plus that of its hemisphere
        // lights; otherwise it is the fog colour.
        sky = scene ? scene->m_ambient : Vector4{0, 0, 0, 0};
        const std::uint32_t hemis = scene && scene->Hemisphere() ? std::min(scene->m_lightCounts[3], kMaxLightsPerType) : 0;
        for (std::uint32_t i = 0; i < hemis; ++i) {
            const Vector4& a = scene->Hemisphere()[i].ambient;
            sky.x += a.x;
            sky.y += a.y;
            sky.z += a.z;
        }
    }
    const Vector4& r = m_view.rayleigh;
    const Vector4& m = m_view.mie;
    const float g = m_view.asymmetry;
    Vector4* scat = m_data->scat;
    const float rv[3] = {r.x, r.y, r.z}, mv[3] = {m.x, m.y, m.z}, sv[3] = {sun.x, sun.y, sun.z};
    const float previous[3] = {scat[0].x, scat[0].y, scat[0].z};
    float b[3], t[3];
    for (int c = 0; c < 3; ++c) {
        b[c] = rv[c] + mv[c];
        // A sum near zero would blow up the division, so the component of scat[0] from the last
        // run stands in.
        const float ratio = std::fabs(b[c]) <= 1.1920929e-5f ? previous[c] : r.w / b[c];
        t[c] = sv[c] * ratio;
    }
    // The factor -1 / ln 2 changes the base: 2 raised to this value times a distance equals e
    // raised to -b times that distance. A b of 0.1 gives about -0.144.
    scat[0] = {b[0] * kMinusInvLn2, b[1] * kMinusInvLn2, b[2] * kMinusInvLn2, m_view.scatterW};
    scat[1] = {sky.x * m_view.intensity, sky.y * m_view.intensity, sky.z * m_view.intensity, sky.w};
    const float rk = 0.059683103f, mk = (1.0f - g) * (1.0f - g) * 0.07957747f;
    // The asymmetry travels in the w of these two vectors: 0.5 gives -1 here and 1.25 in the next.
    scat[2] = {rv[0] * rk * t[0], rv[1] * rk * t[1], rv[2] * rk * t[2], -2.0f * g};
    scat[3] = {mv[0] * mk * t[0], mv[1] * mk * t[1], mv[2] * mk * t[2], 1.0f + g * g};
    CShaderConstantSet* global = m_sets[kSetGlobal];
    global->MarkDirty(kScat);
    global->WidenDirty(kScat, 0, 4);
    m_scatteringPending = 0;
}

// ---- lights -----------------------------------------------------------------------

void CShaderStateManager::SetExtraLights(std::uint32_t type, std::uint32_t count, const void* lights) {
    m_extraLightCounts[type] = lights ? std::min(count, kMaxLightsPerType) : 0;
    m_extraLights[type] = lights;
    WriteCountConstant(type);
    m_sets[kSetLightList]->MarkDirty(type);
    m_lightListChanged = true;
    if (type == 0 && !(m_sceneContext && m_sceneContext->m_lightCounts[0])) m_scatteringPending = 1;
    if (type == 3) m_scatteringPending = 1;
}

// Any of the three marks calls for a light build, and BuildLights clears all of them at its end.
bool CShaderStateManager::LightsDirty() const {
    return m_lightListChanged || (m_sets[kSetLight]->m_dirtyMask & kLightArrayBits) ||
           (m_sets[kSetLightList]->m_dirtyMask & kLightListBits);
}

void CShaderStateManager::BuildLightConstants(const std::uint32_t limits[4]) { BuildLights(limits, nullptr, false); }

void CShaderStateManager::BuildTerrainLightConstants(const std::uint32_t limits[4], const Matrix44& local, bool normalize) {
    BuildLights(limits, &local, normalize);
}

// Writes the light arrays of the light set for the registers now bound, so programs must be set
// first. `limits` gives the places reserved for each type; places without a light get a filler,
// which keeps the next type at its fixed position. With a matrix, the light vectors pass through
// it on the way.
void CShaderStateManager::BuildLights(const std::uint32_t limits[4], const Matrix44* local, bool normalize) {
    CShaderConstantSet* light = m_sets[kSetLight];
    const S_SCENE_VIEW_BLOCK* scene = m_sceneContext;
    std::uint32_t counts[4];
    for (std::uint32_t t = 0; t < 4; ++t) {
        counts[t] = std::min(limits[t], TotalLights(t));
        // Remembered so SetCurrentShader can tell whether another shader needs other numbers; held
        // at 255 because 256 would wrap to 0 in a byte.
        m_usedLightCounts[t] = static_cast<std::uint8_t>(std::min<std::uint32_t>(counts[t], 255));
    }
    // Light i of a type: scene lights first, then the extra ones.
    auto record = [&](std::uint32_t type, std::uint32_t i, std::uint32_t rows) -> const Vector4* {
        const std::uint32_t inScene = scene ? scene->m_lightCounts[type] : 0;
        // A light is a run of `rows` vectors: light 2 of a type with 4 rows starts at vector 8.
        if (i < inScene) return static_cast<const Vector4*>(scene->m_lights[type]) + rows * i;
        // With 2 scene lights, index 3 is the extra light 1.
        return static_cast<const Vector4*>(m_extraLights[type]) + rows * (i - inScene);
    };
    static constexpr std::uint32_t kRows[4] = {2, 4, 6, 3};
    // Field row per constant and type; -1: the type takes no part.
    static constexpr std::int32_t kField[6][4] = {
        {0, -1, 1, 0},   // litDir
        {-1, 0, 0, -1},  // litPos
        {1, 1, 2, 1},    // litCol
        {-1, 2, 3, 2},   // litAmb
        {-1, 3, 4, -1},  // litAtt
        {-1, -1, 5, -1}, // litCos
    };
    Vector4 eye{0, 0, 0, 1};
    // The eye position is read only when the slot itself holds the value; otherwise the origin
    // stands in.
    if (m_sets[kSetEye]->Slot(kEye)->storage == kStorageSlot) std::memcpy(&eye, m_sets[kSetEye]->Slot(kEye)->value.bytes, 16);
    // One filler for each row of kField: an unused direction points up, an unused position lies at
    // the eye, unused colours are black.
    const Vector4 fillers[6] = {{0, 1, 0, 0}, eye, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}};
    constexpr std::uint32_t kMaxVectors = 64;
    Vector4 vectors[kMaxVectors];
    for (std::uint32_t c = kLitDir; c <= kLitOcc; ++c) {
        const S_SHADER_CONSTANT_SLOT& slot = *light->Slot(c);
        if (!(light->m_usedMask >> c & 1u)) continue;
        if (!light->IsDirty(c) && !m_lightListChanged && !(m_sets[kSetLightList]->m_dirtyMask & kLightListBits)) continue;
        // Only what the programs' registers hold is built.
        std::uint32_t cap = 0;
        for (std::uint32_t s = 0; s < 6; ++s) {
            // The stage with the most registers sets the size; WriteConstantArrayDirect then cuts
            // it down for the others.
            if (slot.code[s]) cap = std::max<std::uint32_t>(cap, slot.registerCount[s] ? slot.registerCount[s] : 1);
        }
        cap = std::min(cap, kMaxVectors);
        std::uint32_t n = 0;
        if (c == kLitOcc) {
            float values[kMaxVectors * 4];
            std::uint32_t v = 0;
            for (std::uint32_t t = 0; t < 3 && v < cap * 4; ++t) {
                const float* occ = m_lightOcclusionSource ? m_lightOcclusionSource->m_lightOcclusion[t] : nullptr;
                const std::uint32_t inScene = scene ? scene->m_lightCounts[t] : 0;
                for (std::uint32_t i = 0; i < limits[t] && v < cap * 4; ++i) {
                    // Occlusion values exist only for scene lights; extra lights, empty places and
                    // a missing source get 1.0.
                    values[v++] = i < counts[t] && occ && i < inScene ? occ[i] : 1.0f;
                }
            }
            // Four values share a vector: limits of 2, 1 and 2 give five values, so two vectors,
            // the last three places of which are set to 1.0 below.
            n = (v + 3) / 4;
            for (std::uint32_t i = v; i < n * 4; ++i) values[i] = 1.0f;
            std::memcpy(vectors, values, 16u * n);
        } else {
            const std::uint32_t row = c - kLitDir;
            for (std::uint32_t t = 0; t < 4 && n < cap; ++t) {
                const std::int32_t field = kField[row][t];
                if (field < 0) continue;
                // Runs to the limit, not to the count: with two places for type 1 and one such
                // light, the second position becomes the eye, and type 2 still starts at index 2.
                for (std::uint32_t i = 0; i < limits[t] && n < cap; ++i) {
                    if (i >= counts[t]) {
                        vectors[n++] = fillers[row];
                        continue;
                    }
                    Vector4 v = record(t, i, kRows[t])[field];
                    if (local) {
                        const bool position = c == kLitPos;
                        Vector4 out;
                        // A w of 0 keeps the matrix's translation out; a position goes in with its
                        // own w.
                        const Vector4 in = position ? v : Vector4{v.x, v.y, v.z, 0.0f};
                        Vector4Transform(&out, local, &in);
                        if (!position) out.w = v.w;
                        if (!position && c == kLitDir && normalize) {
                            const float len = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z);
                            // A direction of almost no length stays as it is, since dividing by it
                            // would give huge or invalid values.
                            if (len > 1.1920929e-5f) {
                                out.x /= len;
                                out.y /= len;
                                out.z /= len;
                            }
                        }
                        v = out;
                    }
                    vectors[n++] = v;
                }
            }
        }
        if (n) WriteConstantArrayDirect(m_context, slot, vectors, n);
    }
    light->m_dirtyMask &= ~kLightArrayBits;
    m_sets[kSetLightList]->m_dirtyMask &= ~kLightListBits;
    m_lightListChanged = false;
}

// ---- skinning, shadows, material ----------------------------------------------------

void CShaderStateManager::SetSkinningMode(std::uint32_t mode) {
    CShaderConstantSet* global = m_sets[kSetGlobal];
    const S_SHADER_CONSTANT_SLOT& loop = *global->Slot(kNBLoop);
    // Not a real mode, so when the slot holds no value the comparison fails and the constants are
    // written.
    std::int32_t current = -1;
    if (loop.storage == kStorageSlot) std::memcpy(&current, loop.value.bytes, 4);
    if (current == static_cast<std::int32_t>(mode)) return;
    SetShaderParamInt(global, kNBLoop, static_cast<std::int32_t>(mode));
    // Bits 1, 0 and 2 of the mode, in that order: mode 1 gives {0, 1, 0}, mode 2 {1, 0, 0} and
    // mode 4 {0, 0, 1}.
    const std::int32_t skin[3] = {static_cast<std::int32_t>(mode >> 1 & 1u), static_cast<std::int32_t>(mode & 1u),
                                  static_cast<std::int32_t>(mode >> 2 & 1u)};
    SetShaderParamIntArray(global, kBSkin, 0, 3, skin);
    float* w = &m_data->wmask[0].x;
    // Treats the two vectors as eight floats and sets the first `mode` of them to 1: mode 4 fills
    // the first vector and clears the second.
    for (std::uint32_t i = 0; i < 8; ++i) w[i] = i < mode ? 1.0f : 0.0f;
    global->MarkDirty(kWMask);
    global->WidenDirty(kWMask, 0, 2);
}

void CShaderStateManager::SetSampleModeConstants() {
    CShaderConstantSet* global = m_sets[kSetGlobal];
    const std::uint32_t mode = m_shadowSampleMode;
    if (mode == 0) {
        const std::int32_t zero[3] = {0, 0, 0};
        SetShaderParamIntArray(global, kBSM, 0, 3, zero);
        return;
    }
    // Modes 1 to 3 become 0 to 2, and the higher ones 3. Its two bits follow the leading 1 below:
    // mode 2 gives {1, 1, 0}, mode 3 {1, 0, 1} and mode 4 {1, 1, 1}.
    const std::uint32_t i = (mode & 4u) ? 3 : (mode < 8 ? mode - 1 : 3);
    const std::int32_t bsm[3] = {1, static_cast<std::int32_t>(i & 1u), static_cast<std::int32_t>(i >> 1 & 1u)};
    SetShaderParamIntArray(global, kBSM, 0, 3, bsm);
    if (mode & 4u) {
        // Mode 4 gives 4 loops, mode 5 gives 12 and mode 7 gives 28; the jitter's z for mode 4 is
        // then 1 / 16.
        const std::int32_t loops = 8 * static_cast<std::int32_t>(mode) - 28;
        SetShaderParamInt(global, kNSSLoop, loops);
        const S_SHADER_CONSTANT_SLOT& j = *global->Slot(kJitter);
        Vector4 jitter{1, 1, 1, 1};
        // The present jitter is read first, so that only its z changes.
        if (j.storage == kStorageSlot) std::memcpy(&jitter, j.value.bytes, 16);
        jitter.z = 1.0f / static_cast<float>(loops * 2 + 8);
        SetVector(global, kJitter, jitter);
    }
}

// Builds a plane whose value falls from 1 at the fade start to 0 at the fade end, then takes it
// through the inverse of w2s[0]. Both w2p and w2s[0] must be up to date before the call. When the
// end does not lie past the start, the plane is the constant 1 before that transform.
void CShaderStateManager::ComputeShadowFadePlane() {
    Vector4 plane{0, 0, 0, 1};
    if (m_shadowFadeEnd > m_shadowFadeStart) {
        const Matrix44& p = m_data->w2p;
        const float scale = -1.0f / (m_shadowFadeEnd - m_shadowFadeStart);
        // The last column of w2p yields a point's w. With start 50 and end 100 the scale is -0.02,
        // so a w of 75 gives (75 - 100) * -0.02 = 0.5.
        plane = {p.m[0][3] * scale, p.m[1][3] * scale, p.m[2][3] * scale, (p.m[3][3] - m_shadowFadeEnd) * scale};
    }
    Matrix44 inverse;
    Vector4 determinant;
    Matrix44Inverse(&inverse, &determinant, &m_data->w2s[0]);
    Vector4 out;
    Vector4Transform(&out, &inverse, &plane);
    SetVector(m_sets[kSetGlobal], kSdPlane, out);
}

// The stored colours are kept without the scale, so a new scale replaces the old one instead of
// multiplying onto it.
void CShaderStateManager::SetMaterialColor(const Vector4& color) {
    if (VectorEquals(color, m_materialScale)) return;
    m_materialScale = color;
    SetVector(m_sets[kSetMaterial], kDiff, VectorMul(m_storedDiffuse, color));
    SetVector(m_sets[kSetMaterial], kAmb, VectorMul(m_storedAmbient, color));
}

void CShaderStateManager::ApplyColorSources(std::uint32_t word, const Vector4 colors[4]) {
    CShaderConstantSet* material = m_sets[kSetMaterial];
    // Four bits for each colour, diffuse lowest: 0x0021 means diffuse 1 and ambient 2. Bit 0 of a
    // field takes the colour from `colors`, bit 1 goes into the source flags.
    const std::uint32_t diffuse = word & 0xF, ambient = word >> 4 & 0xF, specular = word >> 8 & 0xF,
                        emissive = word >> 12 & 0xF;
    if (word != m_colorSourceWord) {
        const std::uint32_t changed = word ^ m_colorSourceWord;
        // The low byte covers diffuse and ambient, the next one specular and emissive, so a change
        // in one pair leaves the other's constants alone.
        if (changed & 0xFF) {
            const float d = static_cast<float>(diffuse >> 1 & 1u), a = static_cast<float>(ambient >> 1 & 1u);
            // Diffuse 2 and ambient 1 give d = 1 and a = 0, so {1, 0, 1, 0}.
            SetVector(material, kDiffSrc, {d, a, 1.0f - a, 1.0f - d});
            if (!(diffuse & 1u)) {
                SetVector(material, kDiff, m_materialScale);
                // White is stored as well, so a later SetMaterialColor scales white and not the
                // colour of an earlier material.
                m_storedDiffuse = {1, 1, 1, 1};
            }
            if (!(ambient & 1u)) {
                SetVector(material, kAmb, m_materialScale);
                m_storedAmbient = {1, 1, 1, 1};
            }
        }
        if (changed & 0xFF00) {
            SetShaderParamInt(material, kBSpec, static_cast<std::int32_t>(specular));
            SetVector(material, kMatSrc,
                      {static_cast<float>(specular >> 1 & 1u), static_cast<float>(emissive >> 1 & 1u), 0.0f, 0.0f});
            if (!(specular & 1u)) SetVector(material, kSpec, {0, 0, 0, 1});
            if (!(emissive & 1u)) SetVector(material, kEmis, {0, 0, 0, 1});
        }
        m_colorSourceWord = word;
    }
    // Runs even when the word is the same, since the colours can change on their own; the unscaled
    // colour is what gets compared and stored.
    if ((diffuse & 1u) && !VectorEquals(colors[0], m_storedDiffuse)) {
        m_storedDiffuse = colors[0];
        SetVector(material, kDiff, VectorMul(colors[0], m_materialScale));
    }
    if ((ambient & 1u) && !VectorEquals(colors[1], m_storedAmbient)) {
        m_storedAmbient = colors[1];
        SetVector(material, kAmb, VectorMul(colors[1], m_materialScale));
    }
    // Specular and emissive take no material scale and have no stored copy.
    if (specular & 1u) SetVector(material, kSpec, colors[2]);
    if (emissive & 1u) SetVector(material, kEmis, colors[3]);
}

// ---- commit -------------------------------------------------------------------------

void CShaderStateManager::Commit() {
    CShaderConstantSet* transform = m_sets[kSetTransform];
    CShaderConstantSet* global = m_sets[kSetGlobal];
    // Skipped when no bound program uses either derived matrix, or when the first three transform
    // constants have not changed.
    if ((global->m_usedMask & ((1u << kL2P) | (1u << kL2WT))) && (transform->m_dirtyMask & 0x7)) {
        // The palette's first bone as a row-vector 4 x 4: its rows become columns.
        const Vector4* rows = m_data->palette;
        Matrix44 m{};
        for (int r = 0; r < 4; ++r) {
            m.m[r][0] = (&rows[0].x)[r];
            m.m[r][1] = (&rows[1].x)[r];
            m.m[r][2] = (&rows[2].x)[r];
            m.m[r][3] = r == 3 ? 1.0f : 0.0f;
        }
        Matrix44 l2p, l2wt = IdentityMatrix();
        Matrix44Multiply(&l2p, &m_data->w2p, &m);
        Matrix44Inverse3x3(&l2wt, &m);
        SetConstantMatrixIfChanged(global, kL2P, l2p);
        SetConstantMatrixIfChanged(global, kL2WT, l2wt);
    }
    // Has to come before the globals are written, because it fills and marks kScat. Under another
    // formula the request stays pending.
    if (m_scatteringPending && m_fogFormula == 4) RunScattering();
    for (std::uint32_t s = kSetTransform; s <= kSetEye; ++s) {
        CShaderConstantSet* set = m_sets[s];
        // The light arrays have no value here to write, so their dirty bits are left standing for
        // BuildLights.
        const std::uint64_t keep = s == kSetLight ? kLightArrayBits : 0;
        CommitFull(set, m_context, set->m_dirtyMask & set->m_usedMask & ~keep);
        set->m_dirtyMask &= keep;
    }
    // The globals are written by their list of active constants rather than as a full set, as
    // SetProgram also binds them.
    CommitListed(global, m_context, global->m_dirtyMask & global->m_usedMask);
    global->m_dirtyMask = 0;
    for (CShaderConstantSet* set : m_shaderSets) {
        if (!set) continue;
        CommitFull(set, m_context, set->m_dirtyMask & set->m_usedMask);
        set->m_dirtyMask = 0;
    }
}

} // namespace fzgl
