/*
 * Builds the hair of a model object from the model's hair records and advances it step by step.
 * CHairManager::Create makes one CHairObject per record; each uploads its strands to GPU buffers
 * and lists the model's collision shapes. A step goes from the manager to each hair, which reads
 * its root bone, runs the simulator, then tessellates and updates its level of detail. Two random
 * tables are shared between the hairs of one device, and one simulator and tessellator serve the
 * managers. Ownership is by reference count, and a creation that fails part-way is undone through
 * the ordinary Release.
 */
#include "engine/model/Hair.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/graphics/Buffer.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/model/ModelData.h"
#include "engine/math/MathVector.h"
#include "engine/model/HairSimulator.h"
#include "engine/model/HairTessellator.h"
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

// The shared tables: built by the first hair, holding the creation reference, and
// released when the device they were made on shuts down (no GPU buffer outlives its
// device); each hair object takes a reference of its own.
struct SHairTables {
    CDX11Buffer* deviations = nullptr;
    CDX11Buffer* jitters = nullptr;
    // Stays null until both buffers and the shutdown hook are in place, so a non-null device means
    // complete tables.
    CDX11GraphicsDevice* device = nullptr;
};
SHairTables g_hairTables;

// The simulator and tessellator every manager shares, from the first manager to the
// release of the last.
CHairSimulator* g_hairSimulator = nullptr;
CHairTessellator* g_hairTessellator = nullptr;

// Accepts null and clears the pointer, so a partly built owner can be torn down and a second drop
// does nothing.
void DropBuffer(CDX11Buffer*& buffer) {
    if (buffer) ReleaseRefLocked(buffer);
    buffer = nullptr;
}

void ReleaseHairTablesOfDevice(void* device) {
    // The tables may already be gone, or belong to another device, when a device shuts down; the
    // comparison then leaves them alone.
    if (g_hairTables.device == device) ReleaseHairSharedTables();
}

// Hands the caller its own reference to both tables, building them on first use. While the tables
// of another device are still held the call fails, because a buffer works only with the device
// that made it.
bool AcquireHairTables(CDX11GraphicsDevice* device, CDX11Buffer** deviations, CDX11Buffer** jitters) {
    if (g_hairTables.deviations && g_hairTables.device != device) return false;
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
        // A failed deviation buffer also ends here, since it leaves the jitter buffer null.
        // Without the hook nothing would release the tables at device shutdown, so they are given
        // up again.
        if (!g_hairTables.jitters || !device->AddShutdownRelease(ReleaseHairTablesOfDevice, device)) {
            ReleaseHairSharedTables();
            return false;
        }
        g_hairTables.device = device;
    }
    // These come on top of the creation reference, so the tables survive the last hair and the
    // next one need not rebuild them.
    AddRefLocked(g_hairTables.deviations);
    AddRefLocked(g_hairTables.jitters);
    *deviations = g_hairTables.deviations;
    *jitters = g_hairTables.jitters;
    return true;
}

// The collider entries made with the object live right behind it, 16-byte aligned.
constexpr std::size_t kHairObjectBytes = (sizeof(CHairObject) + 15) & ~std::size_t{15};

template <class T>
CDX11Buffer* StrandBuffer(CDX11GraphicsDevice* device, const std::vector<T>& data, bool writable) {
    const std::uint32_t bind = plat::kBindShaderResource | (writable ? std::uint32_t{plat::kBindUnorderedAccess} : 0u);
    return device->CreateStructuredBuffer(data.data(), data.size() * sizeof(T), sizeof(T), 0, bind);
}

// The tables' halves back as floats (no half is an infinity or NaN there).
float HalfToFloatForHair(std::uint16_t h) {
    const int e = (h >> 10) & 31, m = h & 1023;
    // Exponent field 0 holds the subnormals, m times 2^-24; otherwise a leading one is implied.
    // 0x3800 has e = 14 and m = 0 and gives 0.5.
    const float v = e == 0 ? std::ldexp(static_cast<float>(m), -24) : std::ldexp(1.0f + static_cast<float>(m) / 1024.0f, e - 15);
    return (h & 0x8000) ? -v : v;
}

} // namespace

// Drops just the shared slot's references: a hair that still holds its own keeps the buffers alive
// until it is destroyed.
void ReleaseHairSharedTables() {
    DropBuffer(g_hairTables.deviations);
    DropBuffer(g_hairTables.jitters);
    g_hairTables.device = nullptr;
}

std::uint16_t FloatToHalf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const std::uint16_t sign = static_cast<std::uint16_t>((bits >> 16) & 0x8000u);
    const std::int32_t e = static_cast<std::int32_t>((bits >> 23) & 0xFFu);
    const std::int32_t k = e - 112;
    const std::uint32_t m = bits & 0x7FFFFFu;
    if (k >= 32) return sign | 0x7C00u;
    // Moves the exponent from bias 127 to bias 15 and cuts the low 13 mantissa bits without
    // rounding. 1.0 has e = 127, so k = 15 and the result is 0x3C00; -0.5 gives 0xB800.
    if (k >= 0) return static_cast<std::uint16_t>(sign | (k * 1024) | (m / 8192));
    if (k >= -18) return static_cast<std::uint16_t>(sign | ((m + 0x800000u) >> (125 - e)));
    return sign;
}

float NextHairRandom(std::uint32_t* state) {
    *state = 69069u * *state + 1u;
    // The high 16 bits are divided by 65535, so both 0 and 1 can come out. State 1 becomes 69070,
    // whose high half is 1, and returns 1/65535.
    return static_cast<float>(*state >> 16) / 65535.0f;
}

// Draws normally distributed pairs by the Box-Muller method, scaled by 0.25 and kept inside the
// unit circle. The state is a copy, so the same starting value always gives the same table.
void BuildHairDeviationTable(std::uint32_t state, std::uint16_t out[kHairTableEntries * 4]) {
    for (std::uint32_t i = 0; i < kHairTableEntries; ++i) {
        float dx = 0.0f, dy = 0.0f;
        do {
            // The two draws are separate statements because their order is part of the sequence;
            // swapping them would change the whole table.
            const float u1 = NextHairRandom(&state);
            const float u2 = NextHairRandom(&state);
            // u1 = 0 gives an infinite radius: outside, drawn again.
            const float radius = std::sqrt(-2.0f * std::log(u1));
            dx = 0.25f * radius * std::cos(6.28318531f * u2);
            dy = 0.25f * radius * std::sin(6.28318531f * u2);
        } while (!(dx * dx + dy * dy < 1.0f));
        // The test above is written as a negated less-than so that a NaN, which an infinite radius
        // times zero would give, is drawn again too.
        out[4 * i] = FloatToHalf(dx);
        out[4 * i + 1] = FloatToHalf(dy);
        // A length scale from 0.2 to 1.0, so no hair of a clump shrinks to nothing.
        out[4 * i + 2] = FloatToHalf(0.2f + 0.8f * NextHairRandom(&state));
        out[4 * i + 3] = 0;
    }
}

void BuildHairJitterTable(std::uint32_t state, std::uint16_t out[kHairTableEntries * 2]) {
    // Two values an entry, each from -0.5 to 0.5.
    for (std::uint32_t i = 0; i < 2 * kHairTableEntries; ++i) out[i] = FloatToHalf(NextHairRandom(&state) - 0.5f);
}

// Returns a hair with one reference for the caller, or null with nothing left behind. The tests
// that need no memory come first, and object and colliders then share one block.
CHairObject* CHairObject::Create(CDX11GraphicsDevice* device, CModelData* model, std::uint32_t recordIndex,
                                 IModelAttachment* owner, IMemoryAllocator* allocator, std::uint32_t extraColliders,
                                 bool buildExpansion) {
    if (!device || !model || !model->m_hair || recordIndex >= model->m_hair->count) return nullptr;
    const S_MODEL_HAIR& record = model->m_hair->Records<S_MODEL_HAIR>()[recordIndex];
    const std::uint32_t joints = model->m_skeletonCount ? model->m_skeletons[0]->posedCount : 0;
    const std::uint32_t groups = model->m_collision ? model->m_collision->count : 0;
    // Must pass before the header and the group indices are used: the loops below index the
    // model's collision groups without a range test of their own.
    if (!CheckHairRecord(record, joints, groups)) return nullptr;
    const S_HAIR_HEADER header = HairHeader(record);
    // The collision shapes of the named groups, counted before the object is sized.
    std::uint64_t shapes = extraColliders;
    const S_MODEL_COLL_GROUP* collision = groups ? model->m_collision->Records<S_MODEL_COLL_GROUP>() : nullptr;
    for (std::uint32_t i = 0; i < header.collisionCount; ++i) {
        const S_MODEL_COLL_GROUP& group = collision[HairCollisionGroup(record, i)];
        // Only shapes whose first value is 0 become colliders. The fill loop at the end uses the
        // same test, so the places counted here suffice and AddCollider need not grow: 3 such
        // shapes and 4 extra give a capacity of 7, with 4 left free.
        for (std::uint32_t s = 0; s < group.shapeCount; ++s) shapes += group.shapes[s].values[0] == 0.0f ? 1 : 0;
    }
    if (shapes > 0xFFFFu) return nullptr;
    if (!allocator) allocator = GetSystem() ? GetSystem()->m_allocator : nullptr;
    if (!allocator) return nullptr;
    void* block = allocator->AllocAlignedZeroed(kHairObjectBytes + shapes * sizeof(S_HAIR_COLLIDER), 16,
                                                S_ALLOC_INFO{kModelAllocTag, 0, 0});
    if (!block) return nullptr;
    CHairObject* hair = new (block) CHairObject();
    // Count and allocator are set before anything can fail, because the Release after a failed
    // Initialize needs both to destroy the object.
    hair->m_refCount = 1;
    hair->m_allocator = allocator;
    hair->m_record = &record;
    // No reference is taken on the owner, unlike the model below, so it has to stay alive for as
    // long as this hair is simulated.
    hair->m_owner = owner;
    hair->m_model = model;
    // m_record and the collision shapes point into the model's data; this reference keeps them
    // valid, and the destructor gives it back.
    AddRefLocked(model);
    hair->m_iterations = header.iterations;
    hair->m_colliders = hair->InlineColliders();
    hair->m_colliderCapacity = static_cast<std::uint32_t>(shapes);
    if (!hair->Initialize(device, buildExpansion)) {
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

// On false the buffers made so far stay in their members for the destructor to drop. The strand
// buffers come before the dispatch check, which reads the size of one of them.
bool CHairObject::Initialize(CDX11GraphicsDevice* device, bool buildExpansion) {
    if (!AcquireHairTables(device, &m_deviations, &m_jitters) || !BuildStrandBuffers(device) ||
        !BuildTessellationBuffers(device)) {
        return false;
    }
    const S_HAIR_HEADER header = HairHeader(*m_record);
    // One group a strand: a dispatch of any other count would leave strands still or
    // run groups over particles that are not theirs.
    std::uint32_t built = 0;
    m_strandOffsets->GetSize(&built);
    // The offsets buffer holds one 4-byte entry a strand plus an end entry: 100 strands make 404
    // bytes, or 101 entries, so the record must ask for exactly 100 groups.
    if (header.dispatchGroups + 1 != built / 4) return false;
    if (header.parameterSet < m_model->m_paramSetCount) {
        const S_MODEL_PARAM_SET& set = m_model->m_paramSets[header.parameterSet];
        for (std::uint32_t p = 0; p < kParameters; ++p) {
            // The search ends at the first match, so of two entries with the same name the earlier
            // one counts.
            for (std::uint32_t i = 0; i < set.count && m_parameterIndex[p] < 0; ++i) {
                const S_MODEL_SHADER_PARAM& entry = set.params[i];
                // GetParameter copies four bytes out as one float, so an entry of any other shape
                // is passed over even when its name fits.
                const bool scalar = entry.bindingKind == 0 && entry.valueType == 1 && entry.elementCount == 1;
                if (scalar && entry.name && std::strcmp(entry.name, kHairParameterNames[p]) == 0) {
                    m_parameterIndex[p] = static_cast<std::int32_t>(i);
                }
            }
        }
    }
    // The first step then starts from the current bone matrix instead of a previous one that was
    // never set.
    m_reset = 1;
    return !buildExpansion || BuildExpansionInputs(device);
}

// Builds the per-strand and per-hair inputs of the expansion on the CPU. Width, density and spread
// are read once here, so a later change of the parameters does not reach these buffers.
bool CHairObject::BuildExpansionInputs(CDX11GraphicsDevice* device) {
    const S_HAIR_HEADER header = HairHeader(*m_record);
    // The set's values come from the file: a density that is not a number counts as 1.
    float density = GetParameter(kDensity, 1.0f);
    // The negated range test also catches NaN. It has to come before the cast below, as converting
    // a NaN or a negative float to an unsigned integer is undefined.
    if (!(density >= 0.0f && density <= static_cast<float>(kHairTableEntries))) density = 1.0f;
    // Rounds to the nearest count, with at least one hair a strand: density 0 gives 0.5, which is
    // cut to 0 and raised to 1.
    const auto hairs = std::clamp<std::uint32_t>(static_cast<std::uint32_t>(density * kHairsPerClump + 0.5f), 1,
                                                 kHairTableEntries);
    const float width = GetParameter(kWidth, 1.0f), spread = GetParameter(kDeviationScale, 1.0f);
    struct SWidthLength {
        float width, length;
    };
    struct SJitter {
        float x, y;
    };
    std::vector<std::uint32_t> counts(header.strandCount, hairs);
    std::vector<SWidthLength> widths(header.strandCount);
    for (std::uint32_t s = 0; s < header.strandCount; ++s) widths[s] = {width, HairStrand(*m_record, s).length};
    std::vector<std::uint16_t> deviation(kHairTableEntries * 4), jitter(kHairTableEntries * 2);
    // The same starting state as for the shared tables, and the trip through half floats, make
    // these values equal to the ones stored there.
    BuildHairDeviationTable(1, deviation.data());
    BuildHairJitterTable(1, jitter.data());
    std::vector<Vector4> offsets(kHairTableEntries), deviations(kHairTableEntries);
    std::vector<SJitter> jitters(kHairTableEntries);
    for (std::uint32_t i = 0; i < kHairTableEntries; ++i) {
        const float dx = HalfToFloatForHair(deviation[4 * i]), dy = HalfToFloatForHair(deviation[4 * i + 1]);
        const float length = HalfToFloatForHair(deviation[4 * i + 2]);
        deviations[i] = {dx, dy, length, 0.0f};
        // The deviation is laid in the x-z plane and widened by the spread, with the length scale
        // in w; the deviations buffer keeps the unscaled pair.
        offsets[i] = {dx * spread, 0.0f, dy * spread, length};
        jitters[i] = {HalfToFloatForHair(jitter[2 * i]), HalfToFloatForHair(jitter[2 * i + 1])};
    }
    m_strandCounts = StrandBuffer(device, counts, false);
    m_widthAndLengths = StrandBuffer(device, widths, false);
    m_offsetAndLengthScales = StrandBuffer(device, offsets, false);
    m_hairJitters = StrandBuffer(device, jitters, false);
    m_hairDeviations = StrandBuffer(device, deviations, false);
    return m_strandCounts && m_widthAndLengths && m_offsetAndLengthScales && m_hairJitters && m_hairDeviations;
}

bool CHairObject::BuildStrandBuffers(CDX11GraphicsDevice* device) {
    const S_HAIR_HEADER header = HairHeader(*m_record);
    std::vector<Vector4> rest(header.particleCount), frames(header.particleCount, Vector4{0, 0, 0, 1});
    std::vector<float> stiffness(header.particleCount), distance(header.particleCount), normalized(header.particleCount);
    // The first particle of each strand, and the end of the last.
    std::vector<std::uint32_t> offsets(header.strandCount + 1, header.particleCount);
    for (std::uint32_t s = 0; s < header.strandCount; ++s) {
        const S_HAIR_STRAND strand = HairStrand(*m_record, s);
        // Strands of 4 and 3 particles give the offsets 0, 4, 7. The final 7 is the fill value, so
        // a strand's end can be read from the next entry for the last strand too.
        offsets[s] = strand.firstParticle;
        for (std::uint32_t k = 0; k < strand.particleCount; ++k) {
            const std::uint32_t i = strand.firstParticle + k;
            const S_HAIR_PARTICLE p = HairParticle(*m_record, i);
            rest[i] = {p.position[0], p.position[1], p.position[2], 1.0f};
            stiffness[i] = p.stiffness;
            // A particle 3 units from the root on a strand of length 12 gets 0.25; a strand
            // without length gets 0 instead of a division by zero.
            normalized[i] = strand.length > 0.0f ? p.lengthToRoot / strand.length : 0.0f;
            // The root particle has no predecessor in its strand, so its distance stays 0. For the
            // others rest[i - 1] was filled one pass earlier.
            if (k > 0) {
                const Vector4& q = rest[i - 1];
                const float dx = rest[i].x - q.x, dy = rest[i].y - q.y, dz = rest[i].z - q.z;
                distance[i] = std::sqrt(dx * dx + dy * dy + dz * dz);
            }
        }
    }
    m_restPositions = StrandBuffer(device, rest, false);
    // Current and previous positions both start at rest, so the hair begins without velocity.
    // These and the frames are writable, as the simulation changes them.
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

bool CHairObject::BuildTessellationBuffers(CDX11GraphicsDevice* device) {
    const S_HAIR_HEADER header = HairHeader(*m_record);
    struct SVertex {
        std::uint32_t particle, step, first, last;
    };
    std::vector<SVertex> vertices;
    std::vector<float> lengths(header.particleCount);
    for (std::uint32_t s = 0; s < header.strandCount; ++s) {
        const S_HAIR_STRAND strand = HairStrand(*m_record, s);
        const std::uint32_t last = strand.firstParticle + strand.particleCount - 1;
        for (std::uint32_t i = strand.firstParticle; i <= last; ++i) {
            lengths[i] = HairParticle(*m_record, i).lengthToRoot;
            // Each particle but the last yields one vertex for each step towards its successor,
            // and the last just closes the strand. A strand of 3 particles gives 2 *
            // kHairSegmentSteps + 1 vertices.
            const std::uint32_t steps = i == last ? 1 : kHairSegmentSteps;
            for (std::uint32_t k = 0; k < steps; ++k) vertices.push_back({i, k, strand.firstParticle, last});
        }
    }
    m_vertexCount = static_cast<std::uint32_t>(vertices.size());
    m_tessellationVertices = StrandBuffer(device, vertices, false);
    m_lengthToRoots = StrandBuffer(device, lengths, false);
    // Written by the passes, read by the second pass and the hair shader.
    const std::uint64_t bytes = std::uint64_t{m_vertexCount} * 16;
    const std::uint32_t bind = plat::kBindShaderResource | plat::kBindStreamOutput;
    // The outputs start without data and have room for one 16-byte element a vertex, so the vertex
    // list must be complete before they are sized.
    m_tessellatedPositions = device->CreateStructuredBuffer(nullptr, bytes, 16, 0, bind);
    m_tessellatedTangents = device->CreateStructuredBuffer(nullptr, bytes, 16, 0, bind);
    m_tessellatedFrames = device->CreateStructuredBuffer(nullptr, bytes, 16, 0, bind);
    return m_tessellationVertices && m_lengthToRoots && m_tessellatedPositions && m_tessellatedTangents &&
           m_tessellatedFrames;
}

// Runs one step in a fixed order: root matrix, teleport test, world centre, simulation, then
// tessellation and level of detail. Either helper may be null, and its part is then left out.
void CHairObject::Simulate(CDX11SynergisticGraphicsContext* context, float timeStep, CHairSimulator* simulator,
                           CHairTessellator* tessellator, const Vector4& viewer) {
    // Starting from the previous matrix means a hair without an owner simply stays where it was.
    Matrix44 current = m_previousTransform;
    if (m_owner) m_owner->GetBoneMatrix(HairHeader(*m_record).rootJoint, &current);
    // A usable transform has 1 in its last element. An all-zero matrix, for example, is refused
    // and the last good one kept, so the strands do not collapse to the origin.
    if (std::fabs(current.m[3][3] - 1.0f) > 1.19e-5f) current = m_previousTransform;
    if (!m_reset && m_teleportDistance > 0.0f) {
        const float dx = current.m[3][0] - m_previousTransform.m[3][0];
        const float dy = current.m[3][1] - m_previousTransform.m[3][1];
        const float dz = current.m[3][2] - m_previousTransform.m[3][2];
        // A jump of the root is treated as a cut, not as motion that would whip the strands. With
        // a teleport distance of 2, a move of 3 along x resets; a distance of 0 switches the test
        // off.
        if (std::sqrt(dx * dx + dy * dy + dz * dz) >= m_teleportDistance) m_reset = 1;
    }
    Vector4Transform(&m_worldCentre, &current, &m_localCentre);
    if (simulator) {
        // On a reset the current matrix is passed as the previous one too, so the simulator sees
        // no root movement in this step.
        simulator->Simulate(context, timeStep, this, current, m_reset ? current : m_previousTransform, m_reset,
                            m_iterations);
    }
    // Stored only after the simulator has used the old value; earlier, each step would look
    // motionless.
    m_previousTransform = current;
    m_reset = 0;
    if (tessellator) {
        tessellator->Tessellate(context, this);
        m_computeExpanded = 0;
        // Relies on the world centre computed above. Without a tessellator the density and width
        // scales keep their last values.
        UpdateLod(viewer);
    }
}

CHairObject::~CHairObject() {
    DropBuffer(m_deviations);
    DropBuffer(m_jitters);
    for (CDX11Buffer** buffer : {&m_restPositions, &m_positions, &m_previousPositions, &m_frames, &m_strandOffsets,
                                 &m_stiffnesses, &m_distances, &m_normalizedLengths, &m_tessellationVertices,
                                 &m_lengthToRoots, &m_tessellatedPositions, &m_tessellatedTangents,
                                 &m_tessellatedFrames, &m_strandCounts, &m_widthAndLengths, &m_offsetAndLengthScales,
                                 &m_hairJitters, &m_hairDeviations}) {
        DropBuffer(*buffer);
    }
    // Colliders still in their first place are part of the object's own block and go with it; just
    // an array grown by AddCollider is a separate allocation.
    if (m_colliders && m_colliders != InlineColliders()) m_allocator->Free(m_colliders);
    if (m_model) ReleaseRefLocked(m_model);
}

S_HAIR_COLLIDER* CHairObject::InlineColliders() {
    return reinterpret_cast<S_HAIR_COLLIDER*>(reinterpret_cast<std::uint8_t*>(this) + kHairObjectBytes);
}

void CHairObject::Destroy() {
    // Copied out first, because the member may not be read once the destructor has run.
    IMemoryAllocator* allocator = m_allocator;
    this->~CHairObject();
    allocator->Free(this);
}

void CHairObject::Release() {
    // A count already at 0 is left alone instead of wrapping round.
    if (m_refCount && --m_refCount == 0) Destroy();
}

float CHairObject::GetParameter(E_PARAMETER parameter, float fallback) const {
    // An index is set only when the record's parameter set was in range, so the lookup below needs
    // no second check.
    if (parameter >= kParameters || m_parameterIndex[parameter] < 0) return fallback;
    const S_MODEL_SHADER_PARAM& entry =
        m_model->m_paramSets[HairHeader(*m_record).parameterSet].params[m_parameterIndex[parameter]];
    float value = fallback;
    if (entry.value) std::memcpy(&value, entry.value, 4);
    return value;
}

// Brings the inputs into the order UpdateLod counts on: 0 <= near <= far, and a density of at
// least 0.01. Near 10 with far 5 becomes 10 and 10.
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
        // Blends from full density at the near distance to the minimum at the far one. With near
        // 10, far 30, minimum 0.2 and d = 20, t is 0.5 and the scale 0.6.
        scale = t * m_minimumDensity + (1.0f - t);
    } else if (d >= m_farDistance) {
        // Equal distances would divide by zero above, so the density switches in one step at that
        // distance.
        scale = m_minimumDensity;
    }
    m_densityScale = scale;
    // Thinner hair is drawn wider so that density times width stays 1: scale 0.6 gives width 1.67.
    // The 0.01 floor in SetLod limits this to 100.
    m_widthScale = 1.0f / scale;
}

// Appends an entry, moving the array to a larger one when it is full. The returned pointer holds
// only until the next growth, since the entries are then copied elsewhere.
S_HAIR_COLLIDER* CHairObject::AddCollider(IModelAttachment* attachment, const S_MODEL_COLL_SHAPE* sphere) {
    if (m_colliderCount == m_colliderCapacity) {
        const std::uint32_t capacity = std::max(2 * m_colliderCapacity, kMinColliderGrowth);
        auto* grown = static_cast<S_HAIR_COLLIDER*>(m_allocator->AllocAlignedZeroed(
            std::uint64_t{capacity} * sizeof(S_HAIR_COLLIDER), 16, S_ALLOC_INFO{kModelAllocTag, 0, 0}));
        // The old array and its count are still untouched here, so a failed growth loses no
        // collider.
        if (!grown) return nullptr;
        if (m_colliderCount) std::memcpy(grown, m_colliders, m_colliderCount * sizeof(S_HAIR_COLLIDER));
        // The inline array lies inside the object's block and must not be handed to the allocator
        // by itself.
        if (m_colliders != InlineColliders()) m_allocator->Free(m_colliders);
        m_colliders = grown;
        m_colliderCapacity = capacity;
    }
    S_HAIR_COLLIDER& entry = m_colliders[m_colliderCount++];
    entry = {attachment, sphere, 1};
    return &entry;
}

CHairManager* CHairManager::Create(CDX11GraphicsDevice* device, CModelObject* object, IMemoryAllocator* allocator,
                                   std::uint32_t extraColliders, bool buildExpansion) {
    CModelData* model = object ? object->modelData : nullptr;
    if (!model || !model->m_hair || model->m_hair->count == 0) return nullptr;
    if (!allocator) allocator = GetSystem() ? GetSystem()->m_allocator : nullptr;
    if (!allocator) return nullptr;
    const std::uint32_t count = model->m_hair->count;
    // Rounded up to a multiple of 16, so a 40-byte manager would put the pointer array at offset
    // 48 of the same block.
    const std::size_t head = (sizeof(CHairManager) + 15) & ~std::size_t{15};
    void* block = allocator->AllocAlignedZeroed(head + sizeof(CHairObject*) * std::uint64_t{count}, 16,
                                                S_ALLOC_INFO{kModelAllocTag, 0, 0});
    if (!block) return nullptr;
    CHairManager* manager = new (block) CHairManager();
    manager->m_refCount = 1;
    manager->m_allocator = allocator;
    manager->m_hairs = reinterpret_cast<CHairObject**>(static_cast<std::uint8_t*>(block) + head);
    for (std::uint32_t i = 0; i < count; ++i) {
        CHairObject* hair = CHairObject::Create(device, model, i, object, allocator, extraColliders, buildExpansion);
        if (!hair) {
            // The count covers just the hairs finished so far, so this releases those and skips
            // the empty slots behind them.
            manager->Release();
            return nullptr;
        }
        manager->m_hairs[manager->m_hairCount++] = hair;
    }
    if (!g_hairSimulator) {
        g_hairSimulator = CHairSimulator::Create(device, nullptr);
        g_hairTessellator = g_hairSimulator ? CHairTessellator::Create(device, nullptr) : nullptr;
        // The two are made as a pair. If the tessellator fails the simulator is given up as well,
        // leaving the slot empty so that the next manager tries again.
        if (!g_hairTessellator) {
            if (g_hairSimulator) g_hairSimulator->Release();
            g_hairSimulator = nullptr;
            manager->Release();
            return nullptr;
        }
    }
    manager->m_simulator = g_hairSimulator;
    manager->m_tessellator = g_hairTessellator;
    // The shared slot keeps the creation reference and each manager adds one, which Release uses
    // to tell when the last manager has gone.
    ++g_hairSimulator->m_refCount;
    ++g_hairTessellator->m_refCount;
    return manager;
}

CHairManager::~CHairManager() {
    // The pointer array is part of the manager's block, so just the hairs themselves are released
    // here.
    for (std::uint32_t i = 0; i < m_hairCount; ++i) m_hairs[i]->Release();
    if (m_simulator) m_simulator->Release();
    if (m_tessellator) m_tessellator->Release();
}

void CHairManager::Destroy() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CHairManager();
    allocator->Free(this);
}

void CHairManager::Release() {
    if (!m_refCount || --m_refCount != 0) return;
    Destroy();
    // Only the shared slot holds the simulator now: the last manager is gone.
    if (g_hairSimulator && g_hairSimulator->m_refCount == 1) {
        g_hairSimulator->Release();
        g_hairSimulator = nullptr;
        if (g_hairTessellator) g_hairTessellator->Release();
        g_hairTessellator = nullptr;
    }
}

void CHairManager::Simulate(CDX11SynergisticGraphicsContext* context, float timeStep, const Vector4& viewer,
                            bool skipTessellation) {
    for (std::uint32_t i = 0; i < m_hairCount; ++i) {
        // Skipping tessellation passes null to the hair, which also leaves its level of detail as
        // it was.
        m_hairs[i]->Simulate(context, timeStep, m_simulator, skipTessellation ? nullptr : m_tessellator, viewer);
    }
}

void CHairManager::ResetSimulation() {
    for (std::uint32_t i = 0; i < m_hairCount; ++i) m_hairs[i]->ResetSimulation();
}

void CHairManager::SetLod(std::uint32_t enabled, float nearDistance, float farDistance, float minimumDensity) {
    // Each hair clamps and stores the values itself; its scales follow at the next step that
    // tessellates.
    for (std::uint32_t i = 0; i < m_hairCount; ++i) m_hairs[i]->SetLod(enabled, nearDistance, farDistance, minimumDensity);
}

} // namespace fzgl
