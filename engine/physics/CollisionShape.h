#pragma once
// One shape of the collision world: a kind, its record, its placement and filter words,
// and the bookkeeping by which its world learns of every change. Objects live in slots
// of the collision context's pool and go back there with their last reference. Queries
// reach the routine of the kind through tables, never through virtual calls.

#include <atomic>
#include <cstdint>
#include <new>

#include "engine/core/Resource.h"
#include "engine/math/MathTypes.h"
#include "engine/physics/ShapeKinds.h"

namespace fzgl {

class CCollisionContext;
class CCollisionWorld;
class CConvexHullResource;
class CMeshBvhResource;

class CCollisionShape final : public CResource {
public:
    // Each answers the new object with one reference, or null when the pool has no slot.
    static CCollisionShape* CreateBox(CCollisionContext* context, const S_SHAPE_BOX& record);
    static CCollisionShape* CreateSphere(CCollisionContext* context, const S_SHAPE_SPHERE& record);
    static CCollisionShape* CreateCylinder(CCollisionContext* context, const S_SHAPE_CYLINDER& record);
    static CCollisionShape* CreateCapsule(CCollisionContext* context, const S_SHAPE_CAPSULE& record);
    static CCollisionShape* CreateTriangle(CCollisionContext* context, const S_SHAPE_TRIANGLE& record);
    // These take over the reference the record holds on its data (on success only).
    static CCollisionShape* CreateHullInstance(CCollisionContext* context, const S_SHAPE_INSTANCE& record);
    static CCollisionShape* CreateMeshInstance(CCollisionContext* context, const S_SHAPE_INSTANCE& record);
    static CCollisionShape* CreateHeightfieldFromRecord(CCollisionContext* context, const S_SHAPE_HEIGHTFIELD& record);
    // These add their own reference to the record's data; a failed creation leaves the
    // count as it was.
    static CCollisionShape* CreateHullInstanceAddRef(CCollisionContext* context, const S_SHAPE_INSTANCE& record);
    static CCollisionShape* CreateMeshInstanceAddRef(CCollisionContext* context, const S_SHAPE_INSTANCE& record);
    static CCollisionShape* CreateHeightfieldAddRef(CCollisionContext* context, const S_SHAPE_HEIGHTFIELD& record);
    // Identity placement over shared data (one reference added, dropped again on failure).
    static CCollisionShape* CreateMeshShape(CCollisionContext* context, CMeshBvhResource* mesh);
    static CCollisionShape* CreateHullShape(CCollisionContext* context, CConvexHullResource* hull);
    static CCollisionShape* CreateHeightfield(CCollisionContext* context, CHeightField* heightField);
    // Same kind, record bytes, orientation and filter bits; listener words start afresh.
    static CCollisionShape* Clone(CCollisionContext* context, const CCollisionShape* source);

    // The last reference: destructor, then the slot goes back to the pool.
    void Destroy() override;

    // Setters: under the object's lock; the world hears of the first change of a batch.
    void SetOrientation(const Quaternion& rotation);
    void SetCentre(const Vector4& point);
    void SetSize(const Vector4& size);
    void Scale(float factor);
    void SetDirty(uint8_t flag);
    // Filter words under the object's lock.
    void SetCategoryBits(uint64_t bits) {
        Lock();
        m_categoryBits = bits;
        Unlock();
    }
    void SetIgnoreBits(uint64_t bits, bool add) {
        Lock();
        m_ignoreBits = add ? m_ignoreBits | bits : bits;
        Unlock();
    }

    // Readers: no lock.
    bool ContainsPoint(const Vector4& point) const;
    void GetAabb(S_AABB* out) const;
    // extra is handed through; only the heightfield cast reads it (S_RAY_QUERY_OPTIONS).
    bool RayCast(Vector4* point, Vector4* normal, const S_RAY& ray, const void* extra) const;
    Vector4* GetCentre(Vector4* out) const;
    Vector4 GetCentre() const;
    Vector4* GetHalfExtents(Vector4* out) const;
    const Quaternion* GetOrientation() const { return &m_orientation; }
    uint32_t GetRecordSize() const { return GetShapeRecordSize(m_kind); }
    // Unit scale, the stored orientation and the centre.
    Matrix44* GetWorldMatrix(Matrix44* out) const;

    uint8_t GetKind() const { return m_kind; }
    uint8_t IsDirty() const { return m_dirty; }
    CCollisionWorld* GetWorld() const { return m_world; }
    uint64_t GetSlotIndex() const { return m_slotIndex; }
    // The world's own bookkeeping (no notification, dirty left alone).
    void AttachObject(CCollisionWorld* world, uint64_t index) {
        m_world = world;
        m_slotIndex = index;
    }

    template <typename Record>
    const Record& GetRecord() const {
        return *std::launder(reinterpret_cast<const Record*>(m_record));
    }
    template <typename Record>
    Record& MutableRecord() {
        return *std::launder(reinterpret_cast<Record*>(m_record));
    }

    // The battle code's tag in the otherwise unused word: an object id and a value.
    void SetTag(uint16_t objectId, uint16_t value) { m_tag = uint32_t(objectId) | (uint32_t(value) << 16); }
    uint16_t GetTagObjectId() const { return uint16_t(m_tag); }
    uint16_t GetTagValue() const { return uint16_t(m_tag >> 16); }

    uint64_t m_categoryBits = 0;
    uint64_t m_ignoreBits = 0;
    uint64_t m_listenerSlots[4] = {0, 0, 0, 0};  // member, side-B, mode-1, exclusive
    void* m_physicsOwner = nullptr;
    uint16_t m_listenerMask = 1;

    // For owners that write the public words above while worlds read them.
    void LockWords() { Lock(); }
    void UnlockWords() { Unlock(); }

private:
    explicit CCollisionShape(uint8_t kind);
    ~CCollisionShape() override;
    static CCollisionShape* Construct(CCollisionContext* context, uint8_t kind, const void* record, uint32_t size);
    void Lock();
    void Unlock();
    void MarkChanged();

    Quaternion m_orientation{0.0f, 0.0f, 0.0f, 1.0f};
    std::atomic<uint32_t> m_lock{0};
    uint32_t m_lockCompanion = 0;
    uint32_t m_tag = 0;
    uint8_t m_kind;
    uint8_t m_dirty = 1;
    CCollisionWorld* m_world = nullptr;
    uint64_t m_slotIndex = ~uint64_t(0);
    // Listing in the broad phase's dirty list, kept apart from the flag, which the
    // world's owner may clear by hand: a shape is listed once however often it changes.
    std::atomic<uint8_t> m_dirtyListed{0};
    uint64_t m_dirtyEntry = 0;
    alignas(16) unsigned char m_record[kShapeRecordCapacity];

    friend class CCollisionContext;
    friend class CCollisionWorld;
    friend class CCollisionBroadPhase;
};

}  // namespace fzgl
