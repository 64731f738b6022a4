/*
 * Supplies three kinds of shader accessory, built by creators from a keyed record into memory the
 * caller provides. The first writes a matrix derived from the current view and notes its shader
 * type's layout in a process-wide table. The other two record buffer binds at Begin, write cluster
 * grid constants computed from the viewport and camera, and record null binds at End. Buffers and
 * distances live in file-level globals, so a setter call affects the next OnBegin of whichever
 * shader uses them. Constant indices come from the link made in ReserveConstants, which therefore
 * has to run before the other methods.
 */
#include "engine/shader/GBufferAccessory.h"

#include "engine/graphics/Buffer.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/math/MathMatrix.h"
#include "engine/shader/TileLightListAccessory.h"

#include <cmath>
#include <cstring>

namespace fzgl {

namespace {

constexpr S_SHADER_CONSTANT_DESC kGBufferNames[2] = {{"mITW2V", 2, kShaderMatrix, 0, 0}, {"mShdID", 2, kShaderInt, 0, 0}};
// Order matters: the enum below indexes this table, and WriteClusterGrid expects the Z vector
// directly after the pitch.
constexpr S_SHADER_CONSTANT_DESC kClusterLightNames[3] = {
    {"nClstPtch", 2, kShaderInt, 2, 0}, {"vClstZPrm", 2, kShaderFloat4, 0, 0}, {"vFadeDist", 2, kShaderFloat2, 0, 0}};
// Same pitch-then-Z order as the light table, so both kinds can share WriteClusterGrid.
constexpr S_SHADER_CONSTANT_DESC kClusterDecalNames[2] = {{"nDecalClstPtch", 2, kShaderInt, 2, 0},
                                                          {"vDecalClstZPrm", 2, kShaderFloat4, 0, 0}};
// Offsets added to m_constants.First(); they have to follow the order of kClusterLightNames.
enum : std::uint32_t { kClstPtch = 0, kClstZPrm, kFadeDist };
constexpr std::uint32_t kClusterTextureResource = 32;
constexpr std::int32_t kClusterViewSlots = 128;
constexpr std::uint32_t kComputeStage = 5;

// Process-wide: outlive every shader.
CDX11Buffer* g_clusterLightBuffers[kClusterLightBufferCount] = {};
CDX11Buffer* g_clusterDecalBuffers[kClusterDecalBufferCount] = {};
// The first two distances feed the logarithmic Z slices; the light Z2 also sets where the fade
// ends.
float g_clusterZ1 = 500.0f, g_clusterZ2 = 50000.0f, g_clusterFadeStart = 2000.0f;
float g_decalZ1 = 500.0f, g_decalZ2 = 50000.0f;
CGBufferAccOptions g_gbufferOptions;

// An absent key stores -1, which counts as success only when the slot is optional. A present value
// passes from 0 to 127; 128 fails, and a value of 2^31 or more turns negative in the cast and
// fails too.
bool ReadClusterSlot(const std::uint8_t* record, const char* name, bool required, std::int32_t* slot) {
    std::uint32_t value = 0;
    if (!AccessoryKey(record, name, &value)) {
        *slot = -1;
        return !required;
    }
    *slot = static_cast<std::int32_t>(value);
    return *slot >= 0 && *slot < kClusterViewSlots;
}

// The new reference is taken before the old one is dropped, so setting the buffer already held
// cannot release its last reference in between. Null empties the place.
void ReplaceBuffer(CDX11Buffer** held, CDX11Buffer* buffer) {
    if (buffer) AddRefLocked(buffer);
    if (*held) ReleaseRefLocked(*held);
    *held = buffer;
}

// Records one command of three words: a header, then the pointer in the remaining two. Slot 3 on
// stage 5 packs as 0x305. The slot must not be negative, as the shift would spread its sign bits
// over the header. A null buffer records an empty bind, and without room the command is dropped.
void RecordBufferView(CDX11SynergisticGraphicsContext* context, std::uint32_t stage, std::int32_t slot,
                      CDX11Buffer* buffer) {
    std::uint32_t* p = context->Reserve(3);
    if (!p) return;
    p[0] = GfxWord(kGfxSetBufferResource, (static_cast<std::uint32_t>(slot) << 8) | stage);
    GfxPutPointer(p + 1, buffer);
    context->Commit(p + 3);
}

// Writes the pitch and Z parameters of the shader's current viewport and view.
void WriteClusterGrid(CShader* shader, std::uint32_t pitchIndex, std::uint32_t clusterSize, std::uint32_t zCount,
                      float z1, float z2) {
    CShaderConstantSet* set = shader->m_constantSet;
    // The set receives the values, while the viewport and camera come from the context and the
    // view state; without one of them the constants keep their earlier values.
    if (!set || !shader->m_context || !shader->m_stateManager) return;
    S_VIEWPORT viewport{};
    shader->m_context->GetViewport(&viewport);
    const S_CAMERA& camera = CurrentViewCamera(shader);
    const S_CLUSTER_GRID grid = ComputeClusterGrid(viewport.width, viewport.height, clusterSize, zCount, camera.nearDistance,
                                                   camera.farDistance, (camera.flags & S_CAMERA::kReversedDepth) != 0, z1, z2);
    SetShaderParamIntArray(set, pitchIndex, 0, 2, grid.pitch);
    // Relies on the Z vector being declared right after the pitch in the name table.
    SetConstantVectorCached(set, pitchIndex + 1, grid.zParameters);
}

} // namespace

// --- options table ---

bool CGBufferAccOptions::Init(std::uint32_t capacity, IMemoryAllocator* allocator) {
    // A table is never resized in place; Clear has to come first, as in ResetGBufferOptions.
    if (m_entries) return false;
    allocator = AccessoryAllocator(allocator);
    if (!allocator || capacity == 0) return false;
    // Widened to 64 bits so that a large capacity cannot wrap the byte count.
    const std::uint64_t bytes = std::uint64_t{capacity} * sizeof(S_GBUFFER_OPTIONS_ENTRY);
    void* block = allocator->AllocAligned(bytes, 16, S_ALLOC_INFO{6, 0, 0});
    if (!block) return false;
    std::memset(block, 0, bytes);
    m_entries = static_cast<S_GBUFFER_OPTIONS_ENTRY*>(block);
    m_allocator = allocator;
    m_capacity = capacity;
    m_count = 0;
    return true;
}

// Entries are handed out from the front and the array does not move, so a returned pointer holds
// until Clear. The Find call keeps keys unique.
S_GBUFFER_OPTIONS_ENTRY* CGBufferAccOptions::Add(std::uint32_t shaderType) {
    if (shaderType == 0 || Find(shaderType) || m_count >= m_capacity) return nullptr;
    S_GBUFFER_OPTIONS_ENTRY* entry = m_entries + m_count++;
    std::memset(entry, 0, sizeof *entry);
    entry->shaderType = shaderType;
    return entry;
}

S_GBUFFER_OPTIONS_ENTRY* CGBufferAccOptions::Find(std::uint32_t shaderType) const {
    for (std::uint32_t i = 0; i < m_count; ++i)
        if (m_entries[i].shaderType == shaderType) return m_entries + i;
    return nullptr;
}

// Resets the fields as well as freeing, so that a repeated Clear does nothing and Init is accepted
// again.
void CGBufferAccOptions::Clear() {
    if (m_entries && m_allocator) m_allocator->Free(m_entries);
    m_entries = nullptr;
    m_allocator = nullptr;
    m_capacity = m_count = 0;
}

// Invalidates entry pointers obtained earlier. With a count of 0 the table stays without room, and
// constructing a "GBuffer" accessory then fails, since Add has nowhere to put its type.
bool ResetGBufferOptions(std::uint32_t count) {
    g_gbufferOptions.Clear();
    return count == 0 || g_gbufferOptions.Init(count, nullptr);
}

CGBufferAccOptions* GetGBufferOptions() { return &g_gbufferOptions; }

// --- "GBuffer" ---

const CShaderConstantTable* CGBufferAccessory::ReserveConstants(const CShaderConstantTable* chain) {
    return m_constants.Link(chain, kGBufferNames, 2);
}

bool CGBufferAccessory::Initialize(CShader* shader) {
    // The matrix constant is written through memory of its own.
    if (shader->m_constantSet) shader->m_constantSet->BindExternalStatic(m_constants.First(), &m_bound, sizeof m_bound);
    return true;
}

void CGBufferAccessory::Apply(CShader* shader) {
    CShaderConstantSet* set = shader->m_constantSet;
    // The inverse is skipped when the shader does not use the matrix.
    if (!set || !shader->m_stateManager || !ConstantUsed(set, m_constants.First())) return;
    Matrix44 inverse;
    // The inverse transpose is the form that keeps normals perpendicular to their surfaces. It is
    // rebuilt on each Apply because the current view can change between calls.
    Matrix44InverseCopy(&inverse, &CurrentViewCamera(shader).rolledView);
    Matrix44Transpose(&m_matrix, &inverse);
    SetShaderParamMatrix(set, m_constants.First(), m_matrix);
}

// The zeros stand in for absent keys. A record without "ShaderType" thus has type 0, which Add
// refuses unless it is found, so no accessory is made.
CShaderAccessory* CGBufferAccessoryCreator::Construct(void* memory, const std::uint8_t* record) {
    std::uint32_t type = 0, depthInMrt = 0, mrtCount = 0;
    AccessoryKey(record, "ShaderType", &type);
    AccessoryKey(record, "DepthInMRT", &depthInMrt);
    AccessoryKey(record, "MRTNum", &mrtCount);
    if (!memory || static_cast<std::int32_t>(type) < 0) return nullptr;
    // The first record of a type fixes its layout; later records of that type reuse the entry and
    // their own layout values are ignored.
    if (!g_gbufferOptions.Find(type)) {
        S_GBUFFER_OPTIONS_ENTRY* entry = g_gbufferOptions.Add(type);
        if (!entry) return nullptr;
        entry->depthInMrt = depthInMrt;
        entry->mrtCount = mrtCount;
    }
    return new (memory) CGBufferAccessory();
}

// --- the cluster grid ---

S_CLUSTER_GRID ComputeClusterGrid(std::uint32_t width, std::uint32_t height, std::uint32_t clusterSize,
                                  std::uint32_t zCount, float nearDistance, float farDistance, bool reversedDepth,
                                  float z1, float z2) {
    // Counts round up, so a partly covered tile gets a cluster: 1920x1080 with size 64 gives nx =
    // 1983 / 64 = 30 and ny = 1143 / 64 = 17, hence pitch {30, 510}. The second pitch is the
    // cluster count of one Z slice.
    S_CLUSTER_GRID g{};
    // A size of 0 is taken as 1, and 64-bit sums keep large sizes from overflowing.
    const std::int64_t size = clusterSize ? clusterSize : 1;
    const std::int64_t nx = (std::int64_t{width} - 1 + size) / size;
    const std::int64_t ny = (std::int64_t{height} - 1 + size) / size;
    g.pitch[0] = static_cast<std::int32_t>(nx);
    g.pitch[1] = static_cast<std::int32_t>(nx * ny);
    float d0 = nearDistance, d1 = farDistance;
    // d0 is the distance at depth 0 and d1 the one at depth 1; reversed depth has the far plane at
    // 0.
    if (reversedDepth) std::swap(d0, d1);
    // Needs positive, different z1 and z2, as the difference of their logarithms is the divisor.
    // With z1 below z2 the scale is negative.
    const float s = static_cast<float>(static_cast<std::int32_t>(zCount) - 1) / (std::log2(z1) - std::log2(z2));
    // These two make 1/distance linear in depth: depth * [0] + [1]. For 10 and 1000 they are
    // -0.099 and 0.1, giving 1/10 at depth 0 and 1/1000 at depth 1.
    g.zParameters[0] = (d0 - d1) / (d1 * d0);
    g.zParameters[1] = 1.0f / d0;
    g.zParameters[2] = s;
    // With this offset, s * log2(1/distance) + [3] is 1 at z1 and zCount at z2, so distances
    // nearer than z1 fall below 1, into slice 0.
    g.zParameters[3] = s * std::log2(z1) + 1.0f;
    return g;
}

// --- "ClusterLightList" ---

CClusterLightListAccessory::~CClusterLightListAccessory() { ReplaceOwner(&m_textureOwner, nullptr); }

const CShaderConstantTable* CClusterLightListAccessory::ReserveConstants(const CShaderConstantTable* chain) {
    return m_constants.Link(chain, kClusterLightNames, 3);
}

// Records the light buffers, or nulls in the same slots when `on` is false. The compute mode must
// stay the same from OnBegin to OnEnd, or the nulls go to another stage than the buffers did.
void CClusterLightListAccessory::Bind(CShader* shader, bool on) {
    CDX11SynergisticGraphicsContext* context = shader->m_context;
    if (!context) return;
    const std::uint32_t stage = m_computeMode ? kComputeStage : kGfxPixelStage;
    for (std::uint32_t b = 0; b < kClusterLightBufferCount; ++b) {
        // Optional buffers left out of the record have slot -1.
        if (m_slots[b] < 0) continue;
        RecordBufferView(context, stage, m_slots[b], on ? g_clusterLightBuffers[b] : nullptr);
    }
    // In compute mode the texture is bound here directly; otherwise it travels through the pending
    // textures set in Apply.
    if (!m_computeMode || !shader->m_shaderFile) return;
    const std::uint32_t slot = PendingSlotOfResource(shader, kClusterTextureResource);
    if (slot < kShaderTextureSlots) context->BindTextureCached(kComputeStage, slot, on ? m_texture : nullptr);
}

bool CClusterLightListAccessory::OnBegin(CShader* shader) {
    Bind(shader, true);
    WriteClusterGrid(shader, m_constants.First() + kClstPtch, m_clusterSize, m_clusterZCount, g_clusterZ1, g_clusterZ2);
    if (m_fadeOut && shader->m_constantSet) {
        // Both values are negated. The defaults give {-48000, -50000}; a fade start beyond Z2
        // clamps the length to 0.
        const float fade[2] = {-std::fmax(g_clusterZ2 - g_clusterFadeStart, 0.0f), -g_clusterZ2};
        SetShaderParamFloat2(shader->m_constantSet, m_constants.First() + kFadeDist, fade);
    }
    return true;
}

void CClusterLightListAccessory::OnEnd(CShader* shader) { Bind(shader, false); }

void CClusterLightListAccessory::Apply(CShader* shader) {
    const std::uint32_t slot = PendingSlotOfResource(shader, kClusterTextureResource);
    if (slot < kShaderTextureSlots) shader->m_pendingTextures[slot] = m_texture;
}

// The binding is kept as a plain pointer, and the owner held beside it keeps it alive. The result
// is 0 whether or not the id matched.
std::uint32_t CClusterLightListAccessory::SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture,
                                                      CResource* owner, CShader*) {
    if (id != kClusterTextureResource) return 0;
    m_texture = texture;
    ReplaceOwner(&m_textureOwner, owner);
    return 0;
}

CShaderAccessory* CClusterLightListAccessoryCreator::Construct(void* memory, const std::uint8_t* record) {
    std::int32_t slots[kClusterLightBufferCount];
    std::uint32_t curve = 1, occlusion = 0, spotCurve = 1, spotOcclusion = 0, size = 0, zCount = 0, fadeOut = 0;
    AccessoryKey(record, "AttCurv", &curve);
    AccessoryKey(record, "OccRate", &occlusion);
    AccessoryKey(record, "SptAttCurv", &spotCurve);
    AccessoryKey(record, "SptOccRate", &spotOcclusion);
    if (!memory || !ReadClusterSlot(record, "IndicesSlot", true, &slots[kClusterIndices]) ||
        !ReadClusterSlot(record, "PositionsSlot", true, &slots[kClusterPositions]) ||
        !ReadClusterSlot(record, "AttributesSlot", true, &slots[kClusterAttributes]) ||
        !ReadClusterSlot(record, "SptAttributesSlot", false, &slots[kClusterSpotAttributes])) {
        return nullptr;
    }
    // Preset because the two reads below are conditional; Bind skips a slot of -1.
    slots[kClusterExAttributes] = slots[kClusterSpotExAttributes] = -1;
    // The extra slot becomes mandatory only when the curve and occlusion settings call for extra
    // values per light.
    if (CountExtraValues(curve, occlusion != 0) > 0 && !ReadClusterSlot(record, "ExAttributesSlot", true, &slots[kClusterExAttributes]))
        return nullptr;
    if (CountExtraValues(spotCurve, spotOcclusion != 0) > 0 &&
        !ReadClusterSlot(record, "SptExAttributesSlot", true, &slots[kClusterSpotExAttributes]))
        return nullptr;
    // A cluster size of 0 would divide the viewport by zero.
    if (!AccessoryKey(record, "ClusterSize", &size) || !AccessoryKey(record, "ClusterZNum", &zCount) ||
        !AccessoryKey(record, "FadeOut", &fadeOut) || size == 0 || zCount == 0) {
        return nullptr;
    }
    // Built after the last check, so a refusal leaves no object in the caller's memory.
    auto* a = new (memory) CClusterLightListAccessory();
    for (std::uint32_t b = 0; b < kClusterLightBufferCount; ++b) a->m_slots[b] = slots[b];
    a->m_clusterSize = size;
    a->m_clusterZCount = zCount;
    a->m_fadeOut = fadeOut != 0;
    return a;
}

// --- "ClusterDecalList" ---

const CShaderConstantTable* CClusterDecalListAccessory::ReserveConstants(const CShaderConstantTable* chain) {
    return m_constants.Link(chain, kClusterDecalNames, 2);
}

void CClusterDecalListAccessory::Bind(CShader* shader, bool on) {
    if (!shader->m_context) return;
    // No test for negative slots is needed, as Construct refuses a record lacking one of the
    // three.
    for (std::uint32_t b = 0; b < kClusterDecalBufferCount; ++b)
        RecordBufferView(shader->m_context, kGfxPixelStage, m_slots[b], on ? g_clusterDecalBuffers[b] : nullptr);
}

bool CClusterDecalListAccessory::OnBegin(CShader* shader) {
    Bind(shader, true);
    // The pitch is the first decal constant, and the decal distances are separate from those of
    // the lights.
    WriteClusterGrid(shader, m_constants.First(), m_clusterSize, m_clusterZCount, g_decalZ1, g_decalZ2);
    return true;
}

void CClusterDecalListAccessory::OnEnd(CShader* shader) { Bind(shader, false); }

CShaderAccessory* CClusterDecalListAccessoryCreator::Construct(void* memory, const std::uint8_t* record) {
    std::int32_t slots[kClusterDecalBufferCount];
    std::uint32_t size = 0, zCount = 0;
    if (!memory || !ReadClusterSlot(record, "IndicesSlot", true, &slots[kDecalIndices]) ||
        !ReadClusterSlot(record, "PositionsSlot", true, &slots[kDecalPositions]) ||
        !ReadClusterSlot(record, "AttributesSlot", true, &slots[kDecalAttributes]) ||
        !AccessoryKey(record, "ClusterSize", &size) || !AccessoryKey(record, "ClusterZNum", &zCount) || size == 0 ||
        zCount == 0) {
        return nullptr;
    }
    auto* a = new (memory) CClusterDecalListAccessory();
    for (std::uint32_t b = 0; b < kClusterDecalBufferCount; ++b) a->m_slots[b] = slots[b];
    a->m_clusterSize = size;
    a->m_clusterZCount = zCount;
    return a;
}

void RegisterGBufferCreator() { RegisterCreatorOnce<CGBufferAccessoryCreator>(); }
void RegisterClusterLightListCreator() { RegisterCreatorOnce<CClusterLightListAccessoryCreator>(); }
void RegisterClusterDecalListCreator() { RegisterCreatorOnce<CClusterDecalListAccessoryCreator>(); }

// An index out of range is ignored. Commands already recorded keep the earlier pointer; the new
// buffer is picked up at the next OnBegin.
void SetClusterLightBuffer(E_CLUSTER_LIGHT_BUFFER which, CDX11Buffer* buffer) {
    if (which < kClusterLightBufferCount) ReplaceBuffer(&g_clusterLightBuffers[which], buffer);
}
void SetClusterDecalBuffer(E_CLUSTER_DECAL_BUFFER which, CDX11Buffer* buffer) {
    if (which < kClusterDecalBufferCount) ReplaceBuffer(&g_clusterDecalBuffers[which], buffer);
}
// Both values pass through log2 and their logarithms are subtracted, so they must be positive and
// differ.
void SetClusterDistances(float z1, float z2) { g_clusterZ1 = z1, g_clusterZ2 = z2; }
void GetClusterDistances(float* z1, float* z2) { *z1 = g_clusterZ1, *z2 = g_clusterZ2; }
void SetClusterFadeStart(float start) { g_clusterFadeStart = start; }
float GetClusterFadeStart() { return g_clusterFadeStart; }
void SetDecalClusterDistances(float z1, float z2) { g_decalZ1 = z1, g_decalZ2 = z2; }
void GetDecalClusterDistances(float* z1, float* z2) { *z1 = g_decalZ1, *z2 = g_decalZ2; }

} // namespace fzgl
