/*
 * Keeps many placed copies of effects in one buffer and turns the visible ones into display-list
 * entries. Instance matrices grow up from the buffer's start and entry records grow down from its
 * end; the gap between them is scratch space for drawing. Draw first fills the gap with a
 * depth-sorted list of visible instances, then has each object's containers cull against a camera
 * moved by the instance. Register appends a proxy behind that list and passes it to the target.
 * Adding or removing entries, or drawing again, reuses the gap and overwrites those proxies.
 */
#include "engine/effect/draw/EffectDuplicator.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/effect/data/EffectContainer.h"
#include "engine/effect/data/EffectData.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/draw/EffectCamera.h"
#include "engine/effect/draw/EffectDisplayList.h"
#include "engine/math/MathMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace fzgl {

namespace {

constexpr std::uint32_t kRecord = CEffectDuplicatorBase::kRecordBytes;
constexpr std::uint16_t kDuplicatedItem = 8;
constexpr std::uint64_t kMaxCapacity = 0xFFFF;

// One visible instance, held at the low end of the gap. Room is counted in kRecord but the list is
// indexed by this type, so the two sizes must agree. Both pointers lead into the buffer and go
// stale once entries are moved.
struct SVisible {
    float depth;
    std::uint32_t reserved;
    S_EFFECT_DUPLICATOR_ENTRY* entry;
    const Matrix44* instance;
};
static_assert(sizeof(SVisible) == 24);

// What the display list receives in place of the item itself: the item together with the matrix
// that places it.
struct SProxy {
    std::uint16_t kind;
    std::uint16_t reserved[3];
    void* item;
    const Matrix44* instance;
};
static_assert(sizeof(SProxy) == 24);

// Rounded up to a multiple of 16, so that the buffer behind the object starts as aligned as the
// allocation: 100 bytes would become 112.
constexpr std::size_t kObjectBytes = (sizeof(CEffectDuplicator) + 15u) & ~std::size_t{15};

// The instance's opacity rides in element [1][3], scaled by 2^-112.
float InstanceOpacity(const Matrix44& m) { return static_cast<float>(std::ldexp(static_cast<double>(m.m[1][3]), 112)); }

} // namespace

// Records are added downward, so index 0 is the newest entry and entryCount - 1 the oldest.
S_EFFECT_DUPLICATOR_ENTRY* CEffectDuplicatorBase::GetEntry(std::uint32_t index) const {
    if (index >= entryCount) return nullptr;
    return reinterpret_cast<S_EFFECT_DUPLICATOR_ENTRY*>(entryTop + std::uint64_t{kRecord} * index);
}

std::uint8_t* CEffectDuplicatorBase::InitEntry(S_EFFECT_DUPLICATOR_ENTRY* e, CEffectObject* key, std::uint16_t capacity,
                                               float cullRadius, std::uint8_t* instances) {
    *e = {key, instances, cullRadius, capacity, 0};
    return instances;
}

// Takes a matrix block from the low end and a record from the high end. A refusal leaves the
// buffer unchanged.
S_EFFECT_DUPLICATOR_ENTRY* CEffectDuplicatorBase::AddEntry(CEffectObject* key, std::uint32_t capacity, float cullRadius) {
    // The record keeps 16 bits of capacity; the room is counted in 64 bits.
    if (buffer == nullptr || capacity > kMaxCapacity) return nullptr;
    const std::uint64_t need = kRecord + std::uint64_t{capacity} * 64u;
    // Ten instances need 640 bytes plus one record, and the gap must be larger than that; an exact
    // fit is refused.
    if (static_cast<std::uint64_t>(entryTop - freeLow) <= need) return nullptr;
    ++entryCount;
    entryTop -= kRecord;
    auto* e = reinterpret_cast<S_EFFECT_DUPLICATOR_ENTRY*>(entryTop);
    InitEntry(e, key, static_cast<std::uint16_t>(capacity), cullRadius, freeLow);
    freeLow += std::uint64_t{capacity} * 64u;
    return e;
}

// Searches from the newest entry, so of several with the same key the last one added is found.
S_EFFECT_DUPLICATOR_ENTRY* CEffectDuplicatorBase::FindEntry(const CEffectObject* key) const {
    for (std::uint32_t i = 0; i < entryCount; ++i)
        if (GetEntry(i)->key == key) return GetEntry(i);
    return nullptr;
}

// Closes both gaps the entry leaves. If A, B and C were added with capacities 4, 2 and 3, removing
// A moves B's block to A's start S and C's to S + 128, and freeLow becomes S + 320. Entry and
// matrix pointers taken earlier are no longer valid.
std::uint8_t* CEffectDuplicatorBase::RemoveEntryAt(std::uint32_t index) {
    if (index >= entryCount) return nullptr;
    std::uint8_t* to = GetEntry(index)->instances;
    // The newer entries, oldest first: each record one place toward the end, each
    // block down into the gap (only the matrices in use are copied).
    for (std::uint32_t j = index; j-- > 0;) {
        S_EFFECT_DUPLICATOR_ENTRY moved = *GetEntry(j);
        // A block may overlap its new place, hence memmove; going from oldest to newest keeps a
        // block from landing on one not yet moved.
        if (moved.count) std::memmove(to, moved.instances, std::uint64_t{moved.count} * 64u);
        moved.instances = to;
        *GetEntry(j + 1) = moved;
        to += std::uint64_t{moved.capacity} * 64u;
    }
    --entryCount;
    entryTop += kRecord;
    freeLow = to;
    return freeLow;
}

// Every entry of the key goes, also two in a row.
void CEffectDuplicatorBase::RemoveEntry(const CEffectObject* key) {
    for (std::uint32_t i = 0; i < entryCount;) {
        // The index stays put after a removal, because the next older entry has just taken it.
        if (GetEntry(i)->key == key) RemoveEntryAt(i);
        else ++i;
    }
}

// Keeps the buffer for reuse and returns how many entries there were. The null cursor makes
// Register ignore calls until the next Draw sets it.
std::uint32_t CEffectDuplicatorBase::ClearEntries() {
    const std::uint32_t count = entryCount;
    if (buffer != nullptr) {
        entryTop += std::uint64_t{kRecord} * entryCount;
        freeLow = buffer;
    }
    drawCursor = nullptr;
    currentInstance = nullptr;
    entryCount = 0;
    return count;
}

// The records are the drawing gap, shared by visible instances and proxies: 10 visible instances
// that register 3 items each use 40. The sum is formed in 64 bits so that large counts do not
// wrap.
std::uint64_t CEffectDuplicator::RequiredBufferSize(std::uint32_t entries, std::uint32_t instances, std::uint32_t records) {
    return std::uint64_t{instances} * 64u + (std::uint64_t{entries} + records) * kRecord;
}

// Object and buffer are one allocation, so they are freed together and the buffer cannot grow.
CEffectDuplicator* CEffectDuplicator::Create(IMemoryAllocator* allocator, std::uint32_t bufferSize) {
    if (bufferSize == 0) return nullptr;
    allocator = EffectAllocatorOrSystem(allocator);
    if (allocator == nullptr) return nullptr;
    void* memory = allocator->AllocAlignedZeroed(kObjectBytes + bufferSize, 16, S_ALLOC_INFO{kEffectAllocTag, 0, 0});
    if (memory == nullptr) return nullptr;
    auto* d = new (memory) CEffectDuplicator();
    d->m_refCount = 1;
    d->allocator = allocator;
    d->buffer = d->freeLow = static_cast<std::uint8_t*>(memory) + kObjectBytes;
    d->entryTop = d->buffer + bufferSize;
    return d;
}

CEffectDuplicator* CEffectDuplicator::CreateForCounts(IMemoryAllocator* allocator, std::uint32_t entries,
                                                      std::uint32_t instances, std::uint32_t records) {
    const std::uint64_t bytes = RequiredBufferSize(entries, instances, records);
    // Refused rather than cut down to 32 bits, which would yield a buffer far too small.
    if (bytes > 0xFFFFFFFFu) return nullptr;
    return Create(allocator, static_cast<std::uint32_t>(bytes));
}

void CEffectDuplicator::Destroy() {
    // Read out first, since the member is gone once the destructor has run.
    IMemoryAllocator* owner = allocator;
    ClearEntries();
    this->~CEffectDuplicator();
    owner->Free(this);
}

// Keeps the list sorted by rising depth: with depths 2, 5, 5, 9 a new 5 goes to index 3 and only
// the 9 is moved. False means there is no room for another record.
bool CEffectDuplicator::InsertVisible(S_EFFECT_DUPLICATOR_ENTRY* entry, float depth, const Matrix44* instance) {
    if (static_cast<std::uint64_t>(entryTop - freeLow) < std::uint64_t{visibleCount + 1u} * kRecord) return false;
    auto* list = reinterpret_cast<SVisible*>(freeLow);
    // The first record deeper than the new one: equal depths stay in the order they came.
    const SVisible* place = std::upper_bound(list, list + visibleCount, depth,
                                             [](float d, const SVisible& v) { return d < v.depth; });
    const std::uint32_t at = static_cast<std::uint32_t>(place - list);
    std::memmove(list + at + 1, list + at, std::uint64_t{visibleCount - at} * sizeof(SVisible));
    list[at] = {depth, 0, entry, instance};
    ++visibleCount;
    return true;
}

// The instance is the left factor, so a point is placed first and then seen by the camera, the
// same order as in Draw's visibility test. The camera is changed in place; calling this twice
// would apply the instance twice.
void PlaceEffectCamera(CEffectCamera* camera, const Matrix44& instance) {
    Matrix44 placed;
    Matrix44Product(&placed, &instance, &camera->view);
    camera->view = placed;
    Matrix44Product(&placed, &instance, &camera->viewProjection);
    camera->viewProjection = placed;
    Matrix44Product(&placed, &instance, &camera->m_depthViewProjection);
    camera->m_depthViewProjection = placed;
}

void CEffectDuplicator::Draw(CDX11EffectDisplayList* list, CEffectCamera* camera) {
    target = list;
    if (freeLow == nullptr) return;
    visibleCount = 0;
    drawContext = nullptr;
    const Matrix44 vp = camera->m_depthViewProjection;
    const Matrix44& p = camera->m_depthProjection;
    for (std::uint32_t e = 0; e < entryCount; ++e) {
        S_EFFECT_DUPLICATOR_ENTRY* entry = GetEntry(e);
        CEffectObject* object = entry->key;
        if (object == nullptr || object->GetContainerCount() == 0) continue;
        Matrix44 world;
        object->Container(0).GetBoneMatrix(0, &world);
        const float r = entry->cullRadius;
        // Turns the cull radius into clip-space margins: radius 2 with a scale of 1.5 lets x lie
        // up to 3 outside the view before the instance is dropped.
        const float mx = std::fabs(r * p.m[0][0]), my = std::fabs(r * p.m[1][1]);
        const float mz = std::fabs(r * (-p.m[2][2] - p.m[2][3]));
        // The effect's origin is the entry's, the same for each of its places.
        const Vector4 origin{world.m[3][0], world.m[3][1], world.m[3][2], world.m[3][3]};
        for (std::uint32_t i = 0; i < entry->count; ++i) {
            const Matrix44* m = GetInstanceMatrix(entry, i);
            // Written as a negated comparison so that a NaN opacity is skipped too. A stored
            // 2^-113 reads as 0.5.
            if (!(InstanceOpacity(*m) > 0.0f)) continue;
            Vector4 q, c;
            Vector4Transform(&q, m, &origin);
            Vector4Transform(&c, &vp, &q);
            const float W = std::fabs(c.w);
            const bool visible = c.z + mz > -W && W > c.z - mz && c.x + mx > -W && W > c.x - mx && c.y + my > -W &&
                                 W > c.y - my;
            // A full list abandons the frame's draw.
            if (visible && !InsertVisible(entry, W, m)) return;
        }
    }
    // Proxies start right behind the visible list, so that list must not grow from here on.
    drawCursor = freeLow + std::uint64_t{kRecord} * visibleCount;
    const auto* visible = reinterpret_cast<const SVisible*>(freeLow);
    // One copy of the camera; each instance places its three matrices afresh.
    CEffectCamera placed(*camera);
    for (std::uint32_t v = 0; v < visibleCount; ++v) {
        CEffectObject* object = visible[v].entry->key;
        drawContext = object->m_resource;
        // Starts again from the caller's matrices; otherwise each instance would be placed on top
        // of the one before.
        placed.view = camera->view;
        placed.viewProjection = camera->viewProjection;
        placed.m_depthViewProjection = camera->m_depthViewProjection;
        PlaceEffectCamera(&placed, *visible[v].instance);
        // Set before the culling, because Register copies this pointer into each proxy it writes.
        currentInstance = visible[v].instance;
        for (std::uint32_t c = 0; c < object->GetContainerCount(); ++c) object->Container(c).CullChildren(this, &placed);
        // The list runs from near to far, so when the room runs out it is the farthest instances
        // that are lost.
        if (IsDrawAreaFull()) break;
    }
    currentInstance = nullptr;
}

// Relies on Draw for the cursor, the current instance and the texture context. With no room left
// the item is dropped silently; without a target the proxy still takes up its record.
void CEffectDuplicator::Register(void* item, float depth) {
    if (drawCursor == nullptr || IsDrawAreaFull()) return;
    auto* proxy = reinterpret_cast<SProxy*>(drawCursor);
    *proxy = {kDuplicatedItem, {0, 0, 0}, item, currentInstance};
    if (target != nullptr) target->AddEntry(proxy, depth, drawContext);
    drawCursor += kRecord;
}

} // namespace fzgl
