#pragma once
// The battle's collision world so far: up to 1,024 objects, each a sphere, capsule or
// oriented box with its group flags, kind, tag and id word, and the casts against
// them. Casts and changes take the world's lock, so actors cast from both job threads
// while the battle adds and moves objects.
#include "engine/collision/ShapeRecords.h"
#include "game/action/core/CollisionObjectVisitor.h"

#include <cstdint>
#include <mutex>

class CBattleCollisionWorld {
public:
    static constexpr std::uint32_t kMaxObjects = 1024;
    static constexpr std::uint32_t kNone = kMaxObjects;
    enum class Shape : std::uint8_t { kNone, kSphere, kCapsule, kBox };

    struct SHitInfo {
        Vector4 normal = {0.0f, 1.0f, 0.0f, 0.0f};
        std::uint32_t objectId = kNone;
    };

    CBattleCollisionWorld();
    ~CBattleCollisionWorld();
    CBattleCollisionWorld(const CBattleCollisionWorld&) = delete;
    CBattleCollisionWorld& operator=(const CBattleCollisionWorld&) = delete;
    static CBattleCollisionWorld* GetInstance();

    // The id of the new object; kNone when the world is full.
    std::uint32_t AddSphere(const SBattleCollisionObject& object, const fzgl::S_SPHERE& sphere);
    std::uint32_t AddCapsule(const SBattleCollisionObject& object, const fzgl::S_CAPSULE& capsule);
    std::uint32_t AddBox(const SBattleCollisionObject& object, const fzgl::S_ORIENTED_BOX& box);
    void Remove(std::uint32_t id);
    // Moves the object's shape so its centre is at the position.
    void MoveObject(std::uint32_t id, const Vector4& centre);

    // Out hit point and info, start, unit direction, length, group mask and visitor
    // (null accepts every object of the groups): the nearest accepted object the ray
    // meets within the length, or a value above 1023.
    std::uint32_t CastRay(Vector4* hit, SHitInfo* info, const Vector4& start, const Vector4& direction, float length,
                          std::uint64_t groupMask, ICollisionObjectVisitor* visitor);
    // Leaves the object's centre in the vector; unchanged for an id that names none.
    void GetObjectCentre(std::uint32_t id, Vector4* inOut) const;
    // Half sizes of the object's shape (x, y, z; w 0): a capsule stands on its axis.
    Vector4 GetObjectExtent(std::uint32_t id) const;
    // The object's position with w 0; zero for an id that names none.
    Vector4 GetObjectPosition(std::uint32_t id) const;
    std::uint16_t GetObjectTagValue(std::uint32_t id) const;
    std::int32_t GetObjectKind(std::uint32_t id) const;
    std::uint32_t GetObjectCount() const;

private:
    struct SObject {
        SBattleCollisionObject view;
        Shape shape = Shape::kNone;
        fzgl::S_SPHERE sphere{};
        fzgl::S_CAPSULE capsule{};
        fzgl::S_ORIENTED_BOX box{};
    };
    // The slot taken for the object; null when the world is full.
    SObject* AddLocked(const SBattleCollisionObject& object, Shape shape);
    std::uint32_t IdOf(const SObject* object) const;
    const SObject* FindLocked(std::uint32_t id) const;
    static Vector4 CentreOf(const SObject& object);
    static bool CastOne(const SObject& object, const fzgl::S_RAY& ray, Vector4* point, Vector4* normal);

    mutable std::mutex m_lock;
    SObject m_objects[kMaxObjects];
    std::uint32_t m_count = 0;
};
