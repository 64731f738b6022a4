#pragma once
// The collision module classes: hit primitives and attack bodies that follow the
// actor (Prim), the push-back out of walls, bodies and closed areas of every unit and
// item (PBPrim), and the weapon-trail triangles of a swung weapon (Poly).
#include "game/action/actions/CollisionBodies.h"
#include "game/action/actions/ModuleBases.h"

#include <cstdint>

class CAllJointData;
struct CJointData;
class CVeskDataBase;

class CVeskModuleCollisionPrim : public CVeskModuleCollisionBase {
public:
    static constexpr std::int32_t kMaxPrimitives = 49;
    static constexpr std::int32_t kAttackBodies = 4;
    static constexpr std::int32_t kRingSize = 6;
    // Entries read from a unit's collision table: no more than it holds.
    static constexpr std::int32_t kMaxEntries = 64;

    CVeskModuleCollisionPrim();

    void Init() override;
    void Term() override;
    void UpdateActive() override;
    void UpdateInactive() override;
    void EnableAttackBody(std::int32_t body) override;
    void DisableAttackBody(std::int32_t body) override;
    bool IsAttackBodyEnabled(std::int32_t body) const override;
    void UpdatePrimitives() override;
    void UpdateAfterPrimitives() override;
    std::int32_t GetPrimitiveCount() const override;
    std::int32_t GetPrimitiveId(std::int32_t index) const override;
    std::int32_t GetPrimitiveKind(std::int32_t objectId) const override;
    std::int32_t GetPrimitiveJoint(std::int32_t objectId) const override;
    bool IsPrimitiveEnabled(std::int32_t objectId) const override;
    bool HasMultiplePrimitives() const override;
    Vector4* GetCenter(Vector4* out) const override;

    // Init's unit step over a collision table (null: none), with the action-state
    // flags that gate entries.
    void InitFromEntries(const CAllJointData* entries, std::uint32_t actionStateFlags);
    // A unit's primitives from its personal record's collision table; false while the
    // unit has no record (its primitives wait for one).
    bool BindUnitEntries();
    void SetupAttackBodies();
    void UpdateAttackBody(std::int32_t body);
    void SyncBodies();
    void UpdateMasks();
    Vector4 GetCollisionRoot(const Vector4& position) const;
    bool AnyPrimitiveOwned() const;
    std::int32_t GetEntryCount() const;
    const S_COLLISION_BODY& GetPrimitive(std::int32_t i) const { return m_primitives[i]; }
    const S_COLLISION_BODY& GetAttackBody(std::int32_t i) const { return m_attackBodies[i]; }
    // The entry a primitive slot was made from; -1 for none.
    std::int32_t GetPrimitiveEntry(std::int32_t i) const { return i >= 0 && i < kMaxPrimitives ? m_entryOf[i] : -1; }

protected:
    bool IsUnit() const;
    CVeskDataBase* Actor() const;
    const CJointData* Entry(std::int32_t index) const;
    // The unit's collision table; null for other actors or without one.
    const CAllJointData* Entries() const;
    float EntrySizeA(const CJointData* entry) const;
    float EntrySizeB(std::int32_t entryIndex, const CJointData* entry) const;
    std::int32_t PrimitiveOfObject(std::int32_t objectId) const;
    void MovePrimitive(std::int32_t i, const CAllJointData* entries);

    S_COLLISION_BODY m_primitives[kMaxPrimitives];
    S_COLLISION_BODY m_attackBodies[kAttackBodies];
    std::int32_t m_entryOf[kMaxPrimitives] = {};
    Vector4 m_ring[kRingSize] = {};
    std::int32_t m_ringIndex = 0;
    std::int32_t m_primitiveCount = 0;
    bool m_entriesBound = false;
};

class CVeskModuleCollisionPBPrim : public CVeskModuleCollisionPrim {
public:
    void Init() override;
    void Term() override;
    void UpdateActive() override;
    void UpdateInactive() override;
    void UpdatePrimitives() override;
    void UpdateAfterPrimitives() override;
    void NotifyBlocked() override;
    void ResolveCollision(CVeskModulePositionBase* position, bool skipGroundSweeps) override;
    void UpdateContactStates(CVeskModulePositionBase* position) override;
    void AddPush(const Vector4& push) override;
    void AddStageContact(std::int32_t part, const Vector4& vector) override;
    void AddActorPush(const Vector4& push) override;
    bool HasStagePush() const override { return m_contact.stagePushCount > 0; }
    bool WasLiftedThisFrame() const override { return (m_contact.contactFlags & 2u) != 0; }
    bool HasFacingPart() const override { return m_facingPart != kNoFacingPart; }
    bool HasAnyPush() const override { return m_contact.stagePushCount > 0 || m_contact.pushCount > 0; }
    bool HasWallHit() const override { return (m_flags & (1u << 17)) != 0; }
    std::uint32_t GetFacingPart() const override { return m_facingPart; }
    void SetContactOwner(std::int32_t id) override { m_contactOwner = id; }
    std::int32_t GetContactOwner() const override { return m_contactOwner; }

    struct SContactRecord {
        Vector4 push = {0.0f, 0.0f, 0.0f, 0.0f};
        Vector4 stagePush = {0.0f, 0.0f, 0.0f, 0.0f};
        Vector4 actorPush = {0.0f, 0.0f, 0.0f, 0.0f};
        std::uint16_t pushCount = 0;
        std::uint16_t stagePushCount = 0;
        std::uint16_t actorPushCount = 0;
        std::uint8_t responseFlags = 0;
        std::uint8_t contactFlags = 0;
    };
    const SContactRecord& GetContactRecord() const { return m_contact; }
    // Any of the contact flags in the mask (bit 0: a part solid only for this actor).
    bool TestContactFlags(std::uint8_t mask) const { return (m_contact.contactFlags & mask) != 0; }

protected:
    void ClearContactRecord();
    void RefreshScaleFlags();
    void FollowJoints();
    void FollowRoot();
    void ResizeByFlags();
    void UpdateAttackBodiesPushBack();
    void UpdateGatedBodies();
    void UpdateContactBits(const CVeskModulePositionBase* position);
    void WallSweep(CVeskModulePositionBase* position, float radius);
    void RaisedSweep(CVeskModulePositionBase* position, float radius);
    void KeepInsideAreas(CVeskModulePositionBase* position);
    void UpdateFreeOfAreaPushes(CVeskModulePositionBase* position);
    void UpdateFacingPart(CVeskModulePositionBase* position);
    void UpdatePartnerPrompt();
    bool IsPlayerControlled() const;

    std::int32_t m_contactOwner = -1;
    std::uint32_t m_facingPart = kNoFacingPart;
    SContactRecord m_contact;
};

// Where a swung weapon is at an action time: the weapon's matrix in the actor's frame
// before the actor's yaw and position are applied. Without one the weapon sits at the
// actor's origin, unturned.
using WeaponMatrixQuery = bool (*)(const CVeskDataBase* actor, float time, Matrix44* out);

class CVeskModuleCollisionPoly : public CVeskModuleCollisionBase {
public:
    static constexpr std::int32_t kTriangles = 14;
    static constexpr std::int32_t kEdges = 7;

    CVeskModuleCollisionPoly();
    void Init() override;
    void Term() override;
    void UpdateActive() override { BuildTrail(); }
    void UpdateInactive() override;

    void BuildTrail();
    // False (nothing written) when a table or the edge is missing.
    bool GetEdgePoints(std::int32_t record, std::int32_t edge, Vector4* start, Vector4* end) const;
    std::int32_t CreateTrailTriangle(const Vector4& a, const Vector4& b, const Vector4& c) const;
    void GetTrailHitInfo(Vector4* direction, Vector4* centre, Vector4* midpoint) const;
    std::int32_t GetTriangleId(std::int32_t i) const { return i >= 0 && i < kTriangles ? m_triangleIds[i] : -1; }

    std::int32_t m_triangleIds[kTriangles] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    Vector4 m_previousStart[kEdges] = {};
    Vector4 m_previousEnd[kEdges] = {};
    std::int32_t m_bodyType = -1;
    std::int32_t m_shapeKind = 8;
    float m_lastActionTime = -1.0f;
    std::uint32_t m_weaponId = 0;
    float m_lengthScale = 1.0f;
    float m_turnAngle = 0.0f;
    std::uint32_t m_pointMode = 0;
    WeaponMatrixQuery m_weaponMatrix = nullptr;

private:
    bool WeaponMatrix(float time, Matrix44* out) const;
    std::int32_t EdgeRecordCount() const;
};
