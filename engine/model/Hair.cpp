#include "engine/model/Hair.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/graphics/Buffer.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "platform/gpu/GpuTypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace fzgl {

namespace {

constexpr const char* kHairParameterNames[CHairObject::kParameters] = {"fDensity", "fWidth", "fRootRadius",
                                                                        "fTipRadius", "fDeviationScale"};
// Element format codes of the shared tables: four and two half floats.
constexpr std::uint32_t kDeviationFormat = 6;
constexpr std::uint32_t kJitterFormat = 18;

// The shared tables and how many hair objects hold them. Hair is made and dropped on
// the thread that records the frame; the last holder releases them, so that no GPU
// buffer outlives the hair (and the device) that used it.
struct SHairTables {
    CDX11Buffer* deviations = nullptr;
    CDX11Buffer* jitters = nullptr;
    std::uint32_t holders = 0;
};
SHairTables g_hairTables;

void DropBuffer(CDX11Buffer*& buffer) {
    if (buffer) ReleaseRefLocked(buffer);
    buffer = nullptr;
}

bool AcquireHairTables(CDX11GraphicsDevice* device, CDX11Buffer** deviations, CDX11Buffer** jitters) {
    if (!g_hairTables.deviations) {
        std::vector<std::uint16_t> deviation(kHairTableEntries * 4), jitter(kHairTableEntries * 2);
        BuildHairDeviationTable(1, deviation.data());
        BuildHairJitterTable(1, jitter.data());
        g_hairTables.deviations = device->CreateBuffer(deviation.data(), deviation.size() * 2, kDeviationFormat, 0,
                                                       plat::kBindShaderResource, false);
        g_hairTables.jitters = g_hairTables.deviations ? device->CreateBuffer(jitter.data(), jitter.size() * 2,
                                                                              kJitterFormat, 0,
                                                                              plat::kBindShaderResource, false)
                                                       : nullptr;
        if (!g_hairTables.jitters) {
            DropBuffer(g_hairTables.deviations);
            return false;
        }
    }
    AddRefLocked(g_hairTables.deviations);
    AddRefLocked(g_hairTables.jitters);
    ++g_hairTables.holders;
    *deviations = g_hairTables.deviations;
    *jitters = g_hairTables.jitters;
    return true;
}

void ReleaseHairTables(CDX11Buffer*& deviations, CDX11Buffer*& jitters) {
    if (!deviations) return;
    DropBuffer(deviations);
    DropBuffer(jitters);
    if (--g_hairTables.holders == 0) {
        DropBuffer(g_hairTables.deviations);
        DropBuffer(g_hairTables.jitters);
    }
}

// The collider entries made with the object live right behind it, 16-byte aligned.
constexpr std::size_t kHairObjectBytes = (sizeof(CHairObject) + 15) & ~std::size_t{15};

template <class T>
CDX11Buffer* StrandBuffer(CDX11GraphicsDevice* device, const std::vector<T>& data, bool writable) {
    const std::uint32_t bind = plat::kBindShaderResource | (writable ? std::uint32_t{plat::kBindUnorderedAccess} : 0u);
    return device->CreateStructuredBuffer(data.data(), data.size() * sizeof(T), sizeof(T), 0, bind);
}

} // namespace

std::uint16_t FloatToHalf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const std::uint16_t sign = static_cast<std::uint16_t>((bits >> 16) & 0x8000u);
    const std::int32_t e = static_cast<std::int32_t>((bits >> 23) & 0xFFu);
    const std::int32_t k = e - 112;
    const std::uint32_t m = bits & 0x7FFFFFu;
    if (k >= 32) return sign | 0x7C00u;
    if (k >= 0) return static_cast<std::uint16_t>(sign | (k * 1024) | (m / 8192));
    if (k >= -18) return static_cast<std::uint16_t>(sign | ((m + 0x800000u) >> (125 - e)));
    return sign;
}

float NextHairRandom(std::uint32_t* state) {
    *state = 69069u * *state + 1u;
    return static_cast<float>(*state >> 16) / 65535.0f;
}

void BuildHairDeviationTable(std::uint32_t state, std::uint16_t out[kHairTableEntries * 4]) {
    for (std::uint32_t i = 0; i < kHairTableEntries; ++i) {
        float dx = 0.0f, dy = 0.0f;
        do {
            const float u1 = NextHairRandom(&state);
            const float u2 = NextHairRandom(&state);
            // u1 = 0 gives an infinite radius: outside, drawn again.
            const float radius = std::sqrt(-2.0f * std::log(u1));
            dx = 0.25f * radius * std::cos(6.28318531f * u2);
            dy = 0.25f * radius * std::sin(6.28318531f * u2);
        } while (!(dx * dx + dy * dy < 1.0f));
        out[4 * i] = FloatToHalf(dx);
        out[4 * i + 1] = FloatToHalf(dy);
        out[4 * i + 2] = FloatToHalf(0.2f + 0.8f * NextHairRandom(&state));
        out[4 * i + 3] = 0;
    }
}

void BuildHairJitterTable(std::uint32_t state, std::uint16_t out[kHairTableEntries * 2]) {
    for (std::uint32_t i = 0; i < 2 * kHairTableEntries; ++i) out[i] = FloatToHalf(NextHairRandom(&state) - 0.5f);
}

CHairObject* CHairObject::Create(CDX11GraphicsDevice* device, CModelData* model, std::uint32_t recordIndex,
                                 IModelAttachment* owner, IMemoryAllocator* allocator, std::uint32_t extraColliders) {
    if (!device || !model || !model->m_hair || recordIndex >= model->m_hair->count) return nullptr;
    const S_MODEL_HAIR& record = model->m_hair->Records<S_MODEL_HAIR>()[recordIndex];
    const std::uint32_t joints = model->m_skeletonCount ? model->m_skeletons[0]->posedCount : 0;
    const std::uint32_t groups = model->m_collision ? model->m_collision->count : 0;
    if (!CheckHairRecord(record, joints, groups)) return nullptr;
    const S_HAIR_HEADER header = HairHeader(record);
    // The collision shapes of the named groups, counted before the object is sized.
    std::uint64_t shapes = extraColliders;
    const S_MODEL_COLL_GROUP* collision = groups ? model->m_collision->Records<S_MODEL_COLL_GROUP>() : nullptr;
    for (std::uint32_t i = 0; i < header.collisionCount; ++i) {
        const S_MODEL_COLL_GROUP& group = collision[HairCollisionGroup(record, i)];
        for (std::uint32_t s = 0; s < group.shapeCount; ++s) shapes += group.shapes[s].values[0] == 0.0f ? 1 : 0;
    }
    if (shapes > 0xFFFFu) return nullptr;
    if (!allocator) allocator = GetSystem() ? GetSystem()->m_allocator : nullptr;
    if (!allocator) return nullptr;
    void* block = allocator->AllocAlignedZeroed(kHairObjectBytes + shapes * sizeof(S_HAIR_COLLIDER), 16,
                                                S_ALLOC_INFO{kModelAllocTag, 0, 0});
    if (!block) return nullptr;
    CHairObject* hair = new (block) CHairObject();
    hair->m_refCount = 1;
    hair->m_allocator = allocator;
    hair->m_record = &record;
    hair->m_owner = owner;
    hair->m_model = model;
    AddRefLocked(model);
    hair->m_iterations = header.iterations;
    hair->m_colliders = hair->InlineColliders();
    hair->m_colliderCapacity = static_cast<std::uint32_t>(shapes);
    if (!hair->Initialize(device)) {
        hair->Release();
        return nullptr;
    }
    for (std::uint32_t i = 0; i < header.collisionCount; ++i) {
        const S_MODEL_COLL_GROUP& group = collision[HairCollisionGroup(record, i)];
        for (std::uint32_t s = 0; s < group.shapeCount; ++s) {
            if (group.shapes[s].values[0] == 0.0f) hair->AddCollider(owner, &group.shapes[s]);
        }
    }
    return hair;
}

bool CHairObject::Initialize(CDX11GraphicsDevice* device) {
    if (!AcquireHairTables(device, &m_deviations, &m_jitters) || !BuildStrandBuffers(device)) return false;
    const S_HAIR_HEADER header = HairHeader(*m_record);
    if (header.parameterSet < m_model->m_paramSetCount) {
        const S_MODEL_PARAM_SET& set = m_model->m_paramSets[header.parameterSet];
        for (std::uint32_t p = 0; p < kParameters; ++p) {
            for (std::uint32_t i = 0; i < set.count && m_parameterIndex[p] < 0; ++i) {
                const S_MODEL_SHADER_PARAM& entry = set.params[i];
                const bool scalar = entry.bindingKind == 0 && entry.valueType == 1 && entry.elementCount == 1;
                if (scalar && entry.name && std::strcmp(entry.name, kHairParameterNames[p]) == 0) {
                    m_parameterIndex[p] = static_cast<std::int32_t>(i);
                }
            }
        }
    }
    m_reset = 1;
    return true;
}

bool CHairObject::BuildStrandBuffers(CDX11GraphicsDevice* device) {
    const S_HAIR_HEADER header = HairHeader(*m_record);
    std::vector<Vector4> rest(header.particleCount), frames(header.particleCount, Vector4{0, 0, 0, 1});
    std::vector<float> stiffness(header.particleCount), distance(header.particleCount), normalized(header.particleCount);
    std::vector<std::uint32_t> offsets(header.strandCount);
    for (std::uint32_t s = 0; s < header.strandCount; ++s) {
        const S_HAIR_STRAND strand = HairStrand(*m_record, s);
        offsets[s] = strand.firstParticle;
        for (std::uint32_t k = 0; k < strand.particleCount; ++k) {
            const std::uint32_t i = strand.firstParticle + k;
            const S_HAIR_PARTICLE p = HairParticle(*m_record, i);
            rest[i] = {p.position[0], p.position[1], p.position[2], 1.0f};
            stiffness[i] = p.stiffness;
            normalized[i] = strand.length > 0.0f ? p.lengthToRoot / strand.length : 0.0f;
            if (k > 0) {
                const Vector4& q = rest[i - 1];
                const float dx = rest[i].x - q.x, dy = rest[i].y - q.y, dz = rest[i].z - q.z;
                distance[i] = std::sqrt(dx * dx + dy * dy + dz * dz);
            }
        }
    }
    m_restPositions = StrandBuffer(device, rest, false);
    m_positions = StrandBuffer(device, rest, true);
    m_previousPositions = StrandBuffer(device, rest, true);
    m_frames = StrandBuffer(device, frames, true);
    m_strandOffsets = StrandBuffer(device, offsets, false);
    m_stiffnesses = StrandBuffer(device, stiffness, false);
    m_distances = StrandBuffer(device, distance, false);
    m_normalizedLengths = StrandBuffer(device, normalized, false);
    return m_restPositions && m_positions && m_previousPositions && m_frames && m_strandOffsets && m_stiffnesses &&
           m_distances && m_normalizedLengths;
}

CHairObject::~CHairObject() {
    ReleaseHairTables(m_deviations, m_jitters);
    for (CDX11Buffer** buffer : {&m_restPositions, &m_positions, &m_previousPositions, &m_frames, &m_strandOffsets,
                                 &m_stiffnesses, &m_distances, &m_normalizedLengths}) {
        DropBuffer(*buffer);
    }
    if (m_colliders && m_colliders != InlineColliders()) m_allocator->Free(m_colliders);
    if (m_model) ReleaseRefLocked(m_model);
}

S_HAIR_COLLIDER* CHairObject::InlineColliders() {
    return reinterpret_cast<S_HAIR_COLLIDER*>(reinterpret_cast<std::uint8_t*>(this) + kHairObjectBytes);
}

void CHairObject::Destroy() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CHairObject();
    allocator->Free(this);
}

void CHairObject::Release() {
    if (m_refCount && --m_refCount == 0) Destroy();
}

float CHairObject::GetParameter(E_PARAMETER parameter, float fallback) const {
    if (parameter >= kParameters || m_parameterIndex[parameter] < 0) return fallback;
    const S_MODEL_SHADER_PARAM& entry =
        m_model->m_paramSets[HairHeader(*m_record).parameterSet].params[m_parameterIndex[parameter]];
    float value = fallback;
    if (entry.value) std::memcpy(&value, entry.value, 4);
    return value;
}

void CHairObject::SetLod(std::uint32_t enabled, float nearDistance, float farDistance, float minimumDensity) {
    m_lodEnabled = enabled;
    m_nearDistance = std::max(nearDistance, 0.0f);
    m_farDistance = std::max(farDistance, m_nearDistance);
    m_minimumDensity = std::clamp(minimumDensity, 0.01f, 1.0f);
}

void CHairObject::UpdateLod(const Vector4& viewer) {
    if (!m_lodEnabled) return;
    const float dx = viewer.x - m_worldCentre.x, dy = viewer.y - m_worldCentre.y, dz = viewer.z - m_worldCentre.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    float scale = 1.0f;
    if (m_farDistance > m_nearDistance) {
        const float t = std::clamp((d - m_nearDistance) / (m_farDistance - m_nearDistance), 0.0f, 1.0f);
        scale = t * m_minimumDensity + (1.0f - t);
    } else if (d >= m_farDistance) {
        scale = m_minimumDensity;
    }
    m_densityScale = scale;
    m_widthScale = 1.0f / scale;
}

S_HAIR_COLLIDER* CHairObject::AddCollider(IModelAttachment* attachment, const S_MODEL_COLL_SHAPE* sphere) {
    if (m_colliderCount == m_colliderCapacity) {
        const std::uint32_t capacity = std::max(2 * m_colliderCapacity, kMinColliderGrowth);
        auto* grown = static_cast<S_HAIR_COLLIDER*>(m_allocator->AllocAlignedZeroed(
            std::uint64_t{capacity} * sizeof(S_HAIR_COLLIDER), 16, S_ALLOC_INFO{kModelAllocTag, 0, 0}));
        if (!grown) return nullptr;
        if (m_colliderCount) std::memcpy(grown, m_colliders, m_colliderCount * sizeof(S_HAIR_COLLIDER));
        if (m_colliders != InlineColliders()) m_allocator->Free(m_colliders);
        m_colliders = grown;
        m_colliderCapacity = capacity;
    }
    S_HAIR_COLLIDER& entry = m_colliders[m_colliderCount++];
    entry = {attachment, sphere, 1};
    return &entry;
}

CHairManager* CHairManager::Create(CDX11GraphicsDevice* device, CModelObject* object, IMemoryAllocator* allocator,
                                   std::uint32_t extraColliders) {
    CModelData* model = object ? object->modelData : nullptr;
    if (!model || !model->m_hair || model->m_hair->count == 0) return nullptr;
    if (!allocator) allocator = GetSystem() ? GetSystem()->m_allocator : nullptr;
    if (!allocator) return nullptr;
    const std::uint32_t count = model->m_hair->count;
    const std::size_t head = (sizeof(CHairManager) + 15) & ~std::size_t{15};
    void* block = allocator->AllocAlignedZeroed(head + sizeof(CHairObject*) * std::uint64_t{count}, 16,
                                                S_ALLOC_INFO{kModelAllocTag, 0, 0});
    if (!block) return nullptr;
    CHairManager* manager = new (block) CHairManager();
    manager->m_refCount = 1;
    manager->m_allocator = allocator;
    manager->m_hairs = reinterpret_cast<CHairObject**>(static_cast<std::uint8_t*>(block) + head);
    for (std::uint32_t i = 0; i < count; ++i) {
        CHairObject* hair = CHairObject::Create(device, model, i, object, allocator, extraColliders);
        if (!hair) {
            manager->Release();
            return nullptr;
        }
        manager->m_hairs[manager->m_hairCount++] = hair;
    }
    return manager;
}

CHairManager::~CHairManager() {
    for (std::uint32_t i = 0; i < m_hairCount; ++i) m_hairs[i]->Release();
}

void CHairManager::Destroy() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CHairManager();
    allocator->Free(this);
}

void CHairManager::Release() {
    if (m_refCount && --m_refCount == 0) Destroy();
}

void CHairManager::ResetSimulation() {
    for (std::uint32_t i = 0; i < m_hairCount; ++i) m_hairs[i]->ResetSimulation();
}

void CHairManager::SetLod(std::uint32_t enabled, float nearDistance, float farDistance, float minimumDensity) {
    for (std::uint32_t i = 0; i < m_hairCount; ++i) m_hairs[i]->SetLod(enabled, nearDistance, farDistance, minimumDensity);
}

} // namespace fzgl
