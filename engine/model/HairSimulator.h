#pragma once
// The one compute pass every hair shares: records, for one hair object, the dispatch
// that moves its strand particles under gravity, stiffness to the rest shape, length
// constraints and up to 16 collision spheres.
#include "engine/core/Resource.h"
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {

class CDX11GraphicsDevice;
class CDX11HLComputeShader;
class CDX11SynergisticGraphicsContext;
class CHairObject;
class IMemoryAllocator;

class CHairSimulator final : public CResource {
public:
    // The program's constants, in the order they are resolved.
    enum E_CONSTANT : std::uint32_t {
        kCurrentTransform, kPreviousTransform, kIterations, kGravity, kTimeStep, kBlendAxis, kRootStiffness,
        kTipStiffness, kAttenuateStart, kAttenuateEnd, kRecoveryThreshold, kSphereCount, kSphereMatrices,
        kSphereInverses, kIsFirst, kConstants
    };
    static constexpr std::uint32_t kMaxSpheres = 16;

    // Null when the program cannot be made or lacks any of its constants. A null
    // allocator is the system's.
    static CHairSimulator* Create(CDX11GraphicsDevice* device, IMemoryAllocator* allocator);
    void Destroy() override;
    void Release();

    // Records one step of `hair`: the dispatch of its groups with its buffers bound, the
    // transforms, its record's constants and the spheres of its enabled colliders.
    void Simulate(CDX11SynergisticGraphicsContext* context, float timeStep, CHairObject* hair,
                  const Matrix44& current, const Matrix44& previous, std::uint8_t reset, std::uint32_t iterations);

    IMemoryAllocator* m_allocator = nullptr;
    CDX11HLComputeShader* m_program = nullptr;
    std::uint32_t m_constants[kConstants] = {};
    std::uint32_t m_iterations = 20;
    float m_gravityScale = 100.0f;
    float m_blendAxis = 0.1f;

private:
    CHairSimulator() = default;
    ~CHairSimulator() override;
};

// A collision shape's sphere in the space of its joint: word 1 names the joint (as an
// integer), words 8-23 are its local matrix (the three axis rows scaled by the shape's
// extents, then its centre), so that the unit sphere in the matrix's space is the shape.
std::uint32_t HairSphereJoint(const struct S_MODEL_COLL_SHAPE& shape);
Matrix44 HairSphereLocalMatrix(const struct S_MODEL_COLL_SHAPE& shape);

} // namespace fzgl
