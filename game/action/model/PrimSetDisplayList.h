#pragma once
// A view's primitive-set display list of actor models: each added model object's meshes
// counted per draw slot (the mesh's shader slot plus the item's slot base), then built
// into one flat array of {mesh, draw state} entries in which each slot's opaque meshes
// lie together in bucket order and the translucent runs follow, each reading back to
// front. The list drawer walks that array changing shaders only between runs. Copies of
// one instanced model in a list share one draw of all their instances; models added for
// depth sorting wait on a pending chain until the build spreads them over the buckets.
#include "engine/math/MathTypes.h"

#include <cstdint>
#include <memory>

namespace fzgl {
class CModelData;
class CSceneContext;
struct S_INSTANCE_SECTION_ENTRY;
struct S_MODEL_MESH;
} // namespace fzgl
class CVeskMainModelObject;

// What the list drawer reads of one added model object.
struct SPrimSetDrawState {
    // The material colour; null draws white.
    const Vector4* colour = nullptr;
    // Bits 0-3 vertex-format kind, 4 no fog, 5 two-sided in the opaque pass, 6 two-sided
    // in the translucent pass.
    std::uint16_t flags = 0;
    std::uint16_t slotBase = 0;
    CVeskMainModelObject* object = nullptr;
    // The draw's instances in the model's instance streams (0: the object has none).
    std::uint16_t instanceCount = 0;
    std::uint16_t firstInstance = 0;
    // Chained builds: set, with the run's last instance.
    std::uint16_t instancing = 0;
    std::uint16_t instanceSlot = 0;
    // What the draw reads of the object's pose, as the list was filled on the update
    // side: the render buffer's joint array (which the update side leaves alone while that
    // buffer is drawn, even once the object points at the next frame's), its count, and
    // the external skeleton's model. The draw never reads the live object's links, which
    // the next step is already changing.
    const Matrix44* joints = nullptr;
    std::uint32_t jointCount = 0;
    const fzgl::CModelData* externalModel = nullptr;
    // The object's own light set, drawn in place of the view's (null: the view's).
    fzgl::CSceneContext* sceneContext = nullptr;
};

struct SPrimSetEntry {
    const fzgl::S_MODEL_MESH* mesh = nullptr;
    // Null: the entry is not drawn.
    SPrimSetDrawState* state = nullptr;
};

class CPrimSetDisplayList {
public:
    static constexpr std::uint32_t kSlots = 256;
    // Item kinds: meshes split by the model's record, all translucent, all opaque.
    enum EKind : std::uint16_t { kSplit = 0, kAllTranslucent = 1, kAllOpaque = 2 };

    CPrimSetDisplayList();
    ~CPrimSetDisplayList();
    CPrimSetDisplayList(const CPrimSetDisplayList&) = delete;
    CPrimSetDisplayList& operator=(const CPrimSetDisplayList&) = delete;

    // Storage for `buckets` draw layers, `entries` meshes and `states` model objects a
    // frame; a previous storage is dropped. Closed afterwards. False for fewer than two
    // buckets.
    bool Create(std::uint32_t buckets, std::uint32_t entries, std::uint32_t states);
    void Destroy();
    bool IsCreated() const { return m_entries != nullptr; }
    // False when the list is open already or has no storage.
    bool Begin();
    // Pushes the model object at the front of the bucket and counts its meshes. False,
    // and nothing added, when the list is closed, the bucket is past the last, the slot
    // base is past 255, or the frame's items or entries would not fit: a full list drops
    // whole models, never writes past its array. A mesh whose slot (its shader slot plus
    // the base) lies past 255 counts in slot 255.
    // An object whose instance context has a fill callback is counted into the list's
    // section entry of that context (made at its first copy).
    bool Add(CVeskMainModelObject* object, std::uint32_t bucket, EKind kind, std::uint16_t flags,
             std::uint16_t slotBase, const Vector4* colour);
    // As Add, onto the pending chain with a depth key: the build spreads the chain over
    // the buckets by the keys' range.
    bool AddPending(CVeskMainModelObject* object, float key, EKind kind, std::uint16_t flags, std::uint16_t slotBase,
                    const Vector4* colour);
    // Lays the entries out and closes the list; nothing on a closed list. With `single`
    // every translucent mesh takes slot 255; `counts` (one per bucket) takes the items of
    // each bucket; with `sorted` pending items enter their bucket in ascending key order;
    // with `chain` instanced draws carry their run's last instance, and an instanced
    // copy that draws nothing itself keeps its translucent meshes.
    void Build(bool single, std::uint32_t* counts = nullptr, bool sorted = false, bool chain = false);

    bool IsOpen() const { return m_open; }
    std::uint32_t GetOpaqueTotal() const { return m_opaqueTotal; }
    std::uint32_t GetTranslucentTotal() const { return m_translucentTotal; }
    std::uint32_t GetItemCount() const { return m_itemCount; }
    std::uint32_t GetEntryCapacity() const { return m_entryCapacity; }
    std::uint32_t GetPendingCount() const { return m_pendingCount; }
    const SPrimSetEntry* GetEntries() const { return m_entries.get(); }
    // One draw state per item capacity, in one array: the entries' states point into it,
    // so a copy of the array and the entries stays consistent after moving the pointers.
    const SPrimSetDrawState* GetDrawStates() const { return m_states.get(); }
    std::uint32_t GetDrawStateCapacity() const { return m_itemCapacity; }
    // Whether the last build holds anything to draw.
    bool HoldsEntries() const { return m_opaqueTotal + m_translucentTotal != 0; }

private:
    struct SItem {
        std::uint16_t kind = 0;
        std::int32_t next = -1;
        float key = 0.0f;
        // Null without instancing.
        fzgl::S_INSTANCE_SECTION_ENTRY* instance = nullptr;
        const Matrix44* attach = nullptr;
        std::uint8_t section = 0;
        std::uint32_t translucentMeshes = 0;
    };
    SItem* TakeItem(CVeskMainModelObject* object, EKind kind, std::uint16_t flags, std::uint16_t slotBase,
                    const Vector4* colour);
    SPrimSetDrawState& StateOf(const SItem& item) const { return m_states[&item - m_items.get()]; }
    void CountInstance(SItem& item);
    void SpreadPending(bool sorted);
    // Whether the item's opaque meshes draw (its translucent ones draw when `keeps`).
    void DrawInstances(SItem& item, bool chain, bool* draws, bool* keeps);
    void ReleaseInstanceEntries();
    void CountEntries(const SItem& item, bool add, std::uint32_t* opaque, std::uint32_t* translucent);
    void PlaceEntries(SItem& item, bool single, bool draws, bool keeps, std::uint32_t* opaqueCursor,
                      std::uint32_t* translucentCursor);

    std::unique_ptr<SPrimSetEntry[]> m_entries;
    std::unique_ptr<SItem[]> m_items;
    // The draw state of item i.
    std::unique_ptr<SPrimSetDrawState[]> m_states;
    std::unique_ptr<std::int32_t[]> m_buckets;
    std::unique_ptr<fzgl::S_INSTANCE_SECTION_ENTRY[]> m_instanceEntries;
    std::uint32_t m_instanceEntryCount = 0;
    std::int32_t m_pending = -1;
    std::uint32_t m_pendingCount = 0;
    float m_maximumKey = 1.1754944e-38f;
    float m_minimumKey = 3.4028235e38f;
    std::uint32_t m_bucketCount = 0;
    std::uint32_t m_entryCapacity = 0;
    std::uint32_t m_itemCapacity = 0;
    std::uint32_t m_itemCount = 0;
    bool m_open = false;
    std::uint32_t m_opaqueCounts[kSlots] = {};
    std::uint32_t m_translucentCounts[kSlots] = {};
    std::uint32_t m_opaqueTotal = 0;
    std::uint32_t m_translucentTotal = 0;
};
