#pragma once
// Occluders: quads of a stage behind which nothing needs drawing. A fixed pool of quads
// loaded from "_COF" files becomes, once per view and camera, a sorted list of shadow
// volumes (the quad's plane and four planes through the eye and its edges); queries ask
// whether a shape lies strictly inside one of them.
#include "engine/collision/Frustum.h"
#include "engine/collision/ShapeRecords.h"
#include "engine/core/Resource.h"
#include "engine/math/Math.h"
#include "engine/shader/SceneInputs.h"

#include <cstdint>

namespace fzgl {

class IInputStream;
class IMemoryAllocator;

struct alignas(16) S_OCCLUDER_ELEMENT {
    Vector4 corners[4];
    std::int32_t groupId;  // index of the group's head element; -1 while free
    std::int32_t next;     // distance in elements to the next of its list, 0 none
    std::int32_t previous; // used list only
};

struct alignas(16) S_OCCLUDER_ACTIVE {
    Vector4 sides[4]; // left, right, top, bottom; inner side positive
    Vector4 plane;    // the occluder plane, hidden side positive
    S_OCCLUDER_ELEMENT* element;
    float depthKey;          // nearest corner's depth in front of the near plane
    std::uint8_t cornerBits; // top-left, top-right, bottom-left, bottom-right: 2 bits each
    std::uint8_t hidden;
};

class COccluder final : public CResource {
public:
    static constexpr std::uint32_t kAllocTag = 36;

    static COccluder* Create(std::uint32_t capacity, IMemoryAllocator* allocator);
    void Release();
    void Destroy() override;

    // The group id (>= 0), or -1 with the set unchanged.
    std::int32_t Load(IInputStream* stream);
    // Skipped while the camera's frustum is unchanged and nothing was loaded.
    bool Build(const S_CAMERA& camera);
    bool IsBoxOccluded(const S_AABB& box) const;
    bool IsOrientedBoxOccluded(const S_ORIENTED_BOX& box) const;
    bool IsCapsuleOccluded(const S_CAPSULE& capsule) const;
    bool IsSphereOccluded(const S_SPHERE& sphere) const;

    S_OCCLUDER_ELEMENT* AllocateElement();
    // Answers the element's former successor in the used list.
    S_OCCLUDER_ELEMENT* FreeElement(S_OCCLUDER_ELEMENT* element);
    void ResetElements();

    std::uint32_t Index(const S_OCCLUDER_ELEMENT* e) const { return static_cast<std::uint32_t>(e - m_elements); }
    static std::uint32_t Corner(std::uint8_t bits, std::uint32_t which) { return (bits >> (2 * which)) & 3; }

    IMemoryAllocator* m_allocator = nullptr;
    S_OCCLUDER_ELEMENT* m_elements = nullptr;
    S_OCCLUDER_ELEMENT* m_usedHead = nullptr;
    S_OCCLUDER_ELEMENT* m_freeHead = nullptr;
    S_OCCLUDER_ACTIVE* m_active = nullptr;
    S_FRUSTUM m_frustum{};
    std::uint32_t m_capacity = 0;
    std::uint32_t m_usedCount = 0;
    std::uint32_t m_activeCount = 0;
    std::uint8_t m_built = 0;

private:
    COccluder() = default;
    ~COccluder() override = default;
    // The nearest record deeper than key answers false; a record holding the shape true.
    template <class Inside>
    bool Query(float key, Inside inside) const;
    // Boxes by their support points: nearest point for the depth key, deepest point
    // outside each plane for the plane tests.
    template <class Support>
    bool IsConvexOccluded(Support support) const;
};

} // namespace fzgl
