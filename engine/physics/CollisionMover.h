#pragma once
// Moves a capsule through a collision world by a desired motion per step: it keeps the
// contact planes around the capsule from step to step, pushes it out of shallow
// penetrations, slides the motion along the planes it touches and stops it at the first
// impact of a sweep. The world must not change while a mover moves.
#include <atomic>
#include <cstdint>

#include "engine/core/Resource.h"
#include "engine/math/MathTypes.h"
#include "engine/physics/ShapeKinds.h"

namespace fzgl {

class CCollisionShape;
class CCollisionWorld;
class IMemoryAllocator;

struct alignas(16) S_MOVER_CONTACT {
    Vector4 plane;   // unit normal from the touched object toward the capsule
    float depth;     // signed separation: 0 or negative
    float approach;  // work value of the current projection
    uint8_t projected;
    uint8_t seen;    // confirmed by the current gathering
};

struct alignas(16) S_MOVER_FOUND_CONTACT {
    S_MOVER_CONTACT contact;  // a blocking plane's depth holds the travelled distance
    uint8_t found;
};

class CCollisionMover final : public CResource {
public:
    // One reference; null when the context, the memory or the capsule is missing.
    static CCollisionMover* Create(const S_SHAPE_CAPSULE& capsule);
    // Frees the contacts and drops the mover's reference on its capsule.
    void Destroy() override;

    // One step: gather the planes, resolve the motion against them, apply it.
    void Move(uint8_t flag);
    void SetMotion(const Vector4& motion) { m_motion = motion; }
    void Translate(const Vector4& delta);
    // Adds the capsule to the world and moves in it.
    bool AttachToWorld(CCollisionWorld* world);
    void DetachFromWorld(CCollisionWorld* world);

    Vector4 GetCentre() const;
    uint64_t GetCategoryBits() const;
    int32_t GetCategoryBitIndex() const;
    uint64_t GetIgnoreBits() const;
    void SetCategoryBit(uint32_t index);
    void SetCategoryBits(uint64_t bits);
    void SetIgnoreBits(uint64_t bits);
    void AddIgnoreBit(uint32_t index);

    CCollisionShape* GetShape() const { return m_shape; }
    uint64_t GetContactCount() const { return m_contactCount; }
    const S_MOVER_CONTACT& GetContact(uint64_t i) const { return m_contacts[i]; }

    // The world's walks call these for each of its objects.
    void ContactWith(CCollisionShape* object, uint8_t flag);
    // Time of impact along the motion, 1.0 for none.
    float Sweep(CCollisionShape* object, uint8_t flag);

    // An alternative resolver (Move does not use it): a direction out of the kept
    // planes for contact index and step value; true when a slide direction was accepted,
    // false with the plain correction (or zero for a bad index or step).
    bool SolveAgainstPlanes(Vector4* direction, uint64_t contact, float step);

    Vector4 m_motion{0, 0, 0, 0};
    Vector4 m_position{0, 0, 0, 1};
    Vector4 m_up{0, 1, 0, 0};
    uint8_t m_onGround = 0;
    uint64_t m_maxSweepIterations = 5;
    float m_contactTolerance = 0.0011920929f;
    float m_skin = 0.005f;
    float m_maxTurnAngle = 90.0f;
    float m_groundAngle = 90.0f;
    S_MOVER_FOUND_CONTACT m_newContact{};
    S_MOVER_FOUND_CONTACT m_blockingContact{};

private:
    CCollisionMover() = default;
    ~CCollisionMover() override;
    void GatherContacts(uint8_t flag);
    void Resolve(uint8_t flag);
    Vector4 ProjectMotion(Vector4 motion);
    void MergePlane(const Vector4& normal, float depth);
    void RecordImpact(const Vector4& normal, float time);
    bool Append(const S_MOVER_CONTACT& contact);
    bool SkipObject(const CCollisionShape* object) const;
    void Lock();
    void Unlock();

    IMemoryAllocator* m_allocator = nullptr;
    CCollisionShape* m_shape = nullptr;
    CCollisionWorld* m_world = nullptr;
    std::atomic<uint32_t> m_lock{0};
    uint32_t m_lockCompanion = 0;
    S_MOVER_CONTACT* m_contacts = nullptr;
    uint64_t m_contactCount = 0;
    uint64_t m_contactCapacity = 0;
};

}  // namespace fzgl
