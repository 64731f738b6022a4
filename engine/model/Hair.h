#pragma once
// Strand hair of a model: one hair object per hair record, holding its strands' GPU
// buffers, its level of detail, the collision spheres it respects and the named values
// of its parameter set; the lookup tables every hair shares (strand deviations and
// tangent jitters as half floats) are built by the first hair and kept until the
// graphics device shuts down. The simulator and tessellator every manager shares move
// and expand the strands on the GPU.
#include "engine/core/Resource.h"
#include "engine/math/MathTypes.h"
#include "engine/model/HairRecord.h"

#include <cstdint>

namespace fzgl {

class CDX11Buffer;
class CDX11GraphicsDevice;
class CDX11SynergisticGraphicsContext;
class CHairSimulator;
class CHairTessellator;
class CModelData;
class IMemoryAllocator;
class CModelObject;
class IModelAttachment;

// f32 to half: overflow to infinity, denormals from the mantissa, tiny values to 0.
std::uint16_t FloatToHalf(float value);

// The tables' random numbers: r = 69069 r + 1 (32-bit), each number the upper 16
// bits of r divided by 65535.
float NextHairRandom(std::uint32_t* state);
constexpr std::uint32_t kHairTableEntries = 1024;
// Four halves an entry: a Gaussian pair of deviation 0.25 strictly inside the unit
// circle (redrawn otherwise), a value in 0.2 .. 1.0, the fourth left 0.
void BuildHairDeviationTable(std::uint32_t state, std::uint16_t out[kHairTableEntries * 4]);
// Two halves an entry, each in -0.5 .. 0.5.
void BuildHairJitterTable(std::uint32_t state, std::uint16_t out[kHairTableEntries * 2]);

// Releases the shared tables (a later hair builds them again); the graphics device
// calls it as it shuts down.
void ReleaseHairSharedTables();

// Steps a strand segment is cut into by the tessellation: a strand of n particles gives
// (n - 1) x steps + 1 tessellated vertices.
constexpr std::uint32_t kHairSegmentSteps = 4;

// Where a hair's clump radii come from when the parameter set should not decide them.
class IHairRadiusProvider {
public:
    virtual ~IHairRadiusProvider() = default;
    // Operation 0 the root radius, 1 the tip radius.
    virtual float GetHairRadius(std::uint32_t operation) = 0;
};

struct S_HAIR_COLLIDER {
    IModelAttachment* attachment;
    const S_MODEL_COLL_SHAPE* sphere;
    std::uint8_t enabled;
};

class CHairObject final : public CResource {
public:
    enum E_PARAMETER : std::uint32_t { kDensity, kWidth, kRootRadius, kTipRadius, kDeviationScale, kParameters };
    static constexpr std::uint32_t kMinColliderGrowth = 16;

    // The hair of record `recordIndex` of the model, or null: a missing or unsimulatable
    // record, or a failed allocation or buffer. Every collision shape of the groups the
    // record names (shapes whose first word is 0) is added as a collider of `owner`.
    // `buildExpansion` also makes the inputs of the compute expansion.
    static CHairObject* Create(CDX11GraphicsDevice* device, CModelData* model, std::uint32_t recordIndex,
                               IModelAttachment* owner, IMemoryAllocator* allocator, std::uint32_t extraColliders,
                               bool buildExpansion);
    void Destroy() override;
    void Release();

    // One frame: the root joint's transform (the previous one when it is not affine),
    // a teleport check, the world centre, the simulation (from the rest pose after a
    // reset), then with a tessellator the tessellation and the level of detail.
    void Simulate(CDX11SynergisticGraphicsContext* context, float timeStep, CHairSimulator* simulator,
                  CHairTessellator* tessellator, const Vector4& viewer);

    // The parameter's current value through its index, or the default when the set
    // has no such scalar float.
    float GetParameter(E_PARAMETER parameter, float fallback) const;
    // near >= 0, far >= near, minimum density 0.01 .. 1.
    void SetLod(std::uint32_t enabled, float nearDistance, float farDistance, float minimumDensity);
    // The density and width scales for a viewer, while the level of detail is on.
    void UpdateLod(const Vector4& viewer);
    // The entry, or null when the list is full and cannot grow to max(2 x capacity, 16).
    S_HAIR_COLLIDER* AddCollider(IModelAttachment* attachment, const S_MODEL_COLL_SHAPE* sphere);
    void ResetSimulation() { m_reset = 1; }

    IMemoryAllocator* m_allocator = nullptr;
    const S_MODEL_HAIR* m_record = nullptr;
    IModelAttachment* m_owner = nullptr;
    CModelData* m_model = nullptr;
    float m_densityScale = 1.0f;
    float m_widthScale = 1.0f;
    std::uint32_t m_lodEnabled = 0;
    float m_nearDistance = 0.0f;
    float m_farDistance = 0.0f;
    float m_minimumDensity = 1.0f;
    Matrix44 m_previousTransform{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    Vector4 m_localCentre{0, 0, 0, 1};
    Vector4 m_worldCentre{0, 0, 0, 1};
    std::uint32_t m_iterations = 0;
    std::uint8_t m_reset = 0;
    float m_teleportDistance = -1.0f;
    S_HAIR_COLLIDER* m_colliders = nullptr; // first behind the object, in its block
    std::uint32_t m_colliderCapacity = 0;
    std::uint32_t m_colliderCount = 0;
    // The shared tables, and the strands' buffers: rest positions (the original master
    // strand), current and previous positions, coordinate frames, first particle of each
    // strand, stiffnesses, rest distances between neighbours and normalized lengths.
    CDX11Buffer* m_deviations = nullptr;
    CDX11Buffer* m_jitters = nullptr;
    CDX11Buffer* m_restPositions = nullptr;
    CDX11Buffer* m_positions = nullptr;
    CDX11Buffer* m_previousPositions = nullptr;
    CDX11Buffer* m_frames = nullptr;
    CDX11Buffer* m_strandOffsets = nullptr;
    CDX11Buffer* m_stiffnesses = nullptr;
    CDX11Buffer* m_distances = nullptr;
    CDX11Buffer* m_normalizedLengths = nullptr;
    // The tessellation's inputs (a uint4 a tessellated vertex: particle, step, the
    // strand's first and last particle; lengths to the root a particle) and outputs
    // (positions and tangents of the first pass, frames of the second).
    CDX11Buffer* m_tessellationVertices = nullptr;
    CDX11Buffer* m_lengthToRoots = nullptr;
    CDX11Buffer* m_tessellatedPositions = nullptr;
    CDX11Buffer* m_tessellatedTangents = nullptr;
    CDX11Buffer* m_tessellatedFrames = nullptr;
    std::uint32_t m_vertexCount = 0;
    std::int32_t m_parameterIndex[kParameters] = {-1, -1, -1, -1, -1};
    std::uint8_t m_computeExpanded = 0;
    IHairRadiusProvider* m_radiusProvider = nullptr;
    // The compute expansion's inputs, made only when asked: hairs a clump (one a master
    // strand) and its width and length; a hair's offset (w: length scale), tangent jitter
    // and deviation, 1024 hairs from the shared tables' values.
    static constexpr std::uint32_t kHairsPerClump = 16;
    CDX11Buffer* m_strandCounts = nullptr;
    CDX11Buffer* m_widthAndLengths = nullptr;
    CDX11Buffer* m_offsetAndLengthScales = nullptr;
    CDX11Buffer* m_hairJitters = nullptr;
    CDX11Buffer* m_hairDeviations = nullptr;

private:
    CHairObject() = default;
    ~CHairObject() override;
    bool Initialize(CDX11GraphicsDevice* device, bool buildExpansion);
    bool BuildStrandBuffers(CDX11GraphicsDevice* device);
    bool BuildTessellationBuffers(CDX11GraphicsDevice* device);
    bool BuildExpansionInputs(CDX11GraphicsDevice* device);
    S_HAIR_COLLIDER* InlineColliders();
};

// The hair of one model object: a hair object per hair record of its model, in record
// order, made and dropped together.
class CHairManager final : public CResource {
public:
    // Null when the model has no hair records or any of them cannot be made (whatever
    // was made is released). A null allocator is the system's.
    static CHairManager* Create(CDX11GraphicsDevice* device, CModelObject* object, IMemoryAllocator* allocator,
                                std::uint32_t extraColliders, bool buildExpansion);
    void Destroy() override;
    void Release();
    // Every hair restarts from its rest pose at the next simulation.
    void ResetSimulation();
    // Simulates every hair, tessellating it unless `skipTessellation` is set.
    void Simulate(CDX11SynergisticGraphicsContext* context, float timeStep, const Vector4& viewer,
                  bool skipTessellation);
    // The game sets (1, 200, 500, 0.05).
    void SetLod(std::uint32_t enabled, float nearDistance, float farDistance, float minimumDensity);

    IMemoryAllocator* m_allocator = nullptr;
    CHairObject** m_hairs = nullptr; // behind the manager, in its block
    std::uint32_t m_hairCount = 0;
    CHairSimulator* m_simulator = nullptr;
    CHairTessellator* m_tessellator = nullptr;

private:
    CHairManager() = default;
    ~CHairManager() override;
};

} // namespace fzgl
