#pragma once
// Draws one effect object many times a frame, once per instance transform, without
// cloning it. One buffer, allocated with the object, holds everything: the instance
// matrices from its start up, the entries from its end down, and in between, rebuilt by
// every draw, the visible list (near to far) and the proxy records that carry each
// registration's instance matrix to the display list. Nothing is allocated after
// creation. While drawing, the duplicator stands in for the effect engine.
#include "engine/core/Resource.h"
#include "engine/effect/draw/EffectEngine.h"
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {

class CDX11EffectDisplayList;
class CEffectCamera;
class CEffectObject;
class IMemoryAllocator;

// An entry: the object, its block of instance matrices and the radius of one instance.
struct S_EFFECT_DUPLICATOR_ENTRY {
    CEffectObject* key;
    std::uint8_t* instances; // capacity x 64 bytes of 4x4 matrices
    float cullRadius;
    std::uint16_t capacity;
    std::uint16_t count;
};
static_assert(sizeof(S_EFFECT_DUPLICATOR_ENTRY) == 24);

class CEffectDuplicatorBase : public CResource {
public:
    // Null without a buffer or without room for the entry and its capacity.
    S_EFFECT_DUPLICATOR_ENTRY* AddEntry(CEffectObject* key, std::uint32_t capacity, float cullRadius);
    S_EFFECT_DUPLICATOR_ENTRY* FindEntry(const CEffectObject* key) const;
    // Entry 0 is the newest. Closes both gaps; answers the new free start (null for an
    // index past the count).
    std::uint8_t* RemoveEntryAt(std::uint32_t index);
    void RemoveEntry(const CEffectObject* key);
    std::uint32_t ClearEntries();
    std::uint32_t GetEntryCount() const { return entryCount; }
    S_EFFECT_DUPLICATOR_ENTRY* GetEntry(std::uint32_t index) const;

    static CEffectObject* GetKey(const S_EFFECT_DUPLICATOR_ENTRY* e) { return e->key; }
    // No bounds check: the owner fills the first `count` of `capacity`.
    static Matrix44* GetInstanceMatrix(S_EFFECT_DUPLICATOR_ENTRY* e, std::uint32_t i) {
        return reinterpret_cast<Matrix44*>(e->instances + 64ull * i);
    }
    static std::uint32_t GetCapacity(const S_EFFECT_DUPLICATOR_ENTRY* e) { return e->capacity; }
    static std::uint32_t GetInstanceCount(const S_EFFECT_DUPLICATOR_ENTRY* e) { return e->count; }
    static float GetCullRadius(const S_EFFECT_DUPLICATOR_ENTRY* e) { return e->cullRadius; }
    static std::uint8_t* InitEntry(S_EFFECT_DUPLICATOR_ENTRY* e, CEffectObject* key, std::uint16_t capacity,
                                   float cullRadius, std::uint8_t* instances);
    // No room for one more proxy record.
    bool IsDrawAreaFull() const { return entryTop < drawCursor + kRecordBytes; }

    static constexpr std::uint32_t kRecordBytes = 24;

protected:
    IMemoryAllocator* allocator = nullptr;
    std::uint8_t* buffer = nullptr;
    std::uint32_t entryCount = 0;
    std::uint8_t* freeLow = nullptr;
    std::uint8_t* drawCursor = nullptr;
    std::uint8_t* entryTop = nullptr;
    const Matrix44* currentInstance = nullptr;
};

class CEffectDuplicator final : public CEffectDuplicatorBase, public IEffectEngine {
public:
    // A null allocator is the engine's; null for size 0, no allocator or no memory.
    static CEffectDuplicator* Create(IMemoryAllocator* allocator, std::uint32_t bufferSize);
    static std::uint64_t RequiredBufferSize(std::uint32_t entries, std::uint32_t instances, std::uint32_t records);
    static CEffectDuplicator* CreateForCounts(IMemoryAllocator* allocator, std::uint32_t entries,
                                              std::uint32_t instances, std::uint32_t records);

    // Culls every instance, orders the visible ones near to far and lets the objects'
    // containers register once per visible instance through this engine.
    void Draw(CDX11EffectDisplayList* target, CEffectCamera* camera);
    // False when the list would reach the entries.
    bool InsertVisible(S_EFFECT_DUPLICATOR_ENTRY* entry, float depth, const Matrix44* instance);
    // Only meaningful inside Draw: wraps the item with the instance being drawn.
    void Register(void* item, float depth) override;
    // Resets the buffer, runs the destructor and returns the block.
    void Destroy() override;

    std::uint32_t GetVisibleCount() const { return visibleCount; }

private:
    CEffectDuplicator() = default;
    ~CEffectDuplicator() override = default;

    CDX11EffectDisplayList* target = nullptr;
    CResource* drawContext = nullptr;
    std::uint32_t visibleCount = 0;
};

// A camera placed at an instance: its view, view-projection and depth view-projection
// each apply the instance matrix first.
void PlaceEffectCamera(CEffectCamera* camera, const Matrix44& instance);

} // namespace fzgl
