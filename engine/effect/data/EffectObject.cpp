/*
 * Builds playable effects from a verified data image, a stream or another effect, and passes time
 * steps from the updating side to the drawing side. Both build paths measure the children first,
 * take one block through Allocate, then let each container place its children in the arena at the
 * block's end; Destroy undoes this in reverse and frees the block. Most other methods walk the
 * containers to sum counts, gather shader passes or send a command to one child. Steps go through
 * PushStep, CommitSteps and ConsumeSteps in that order, and these share the ring and its positions
 * under the queue lock.
 */
#include "engine/effect/data/EffectObject.h"

#include "engine/core/InputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/EffectData.h"
#include "engine/effect/data/EffectImageVerify.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/effect/draw/PrimitivePrograms.h"
#include "engine/effect/emit/EmitterShape.h"
#include "platform/Assert.h"
#include "platform/AddressWait.h"
#include "platform/Thread.h"

#include <atomic>
#include <cstring>
#include <new>

namespace fzgl {

namespace {

// Rounded up to a multiple of 16 so that the container array behind the object starts on a 16-byte
// step from the block's start; a size of 200 would become 208.
constexpr std::uint64_t kEffectObjectBytes = (sizeof(CEffectObject) + 15) & ~std::uint64_t{15};


} // namespace

// fetch_add answers the count before the change, so 1 is added to return the new count.
std::uint32_t AddEffectRef(CEffectSafeResource* object) {
    return std::atomic_ref<std::uint32_t>(object->m_refCount).fetch_add(1) + 1;
}

std::uint32_t ReleaseEffectRef(CEffectSafeResource* object) {
    // The new count comes from the same atomic step that lowers it. When two threads release
    // together, just the one that took the count from 1 to 0 sees 0 and destroys the object; a
    // separate read afterwards could let both do so.
    const std::uint32_t left = std::atomic_ref<std::uint32_t>(object->m_refCount).fetch_sub(1) - 1;
    if (left == 0) object->Destroy();
    // Returns the local copy, because the object may already be gone here.
    return left;
}

namespace {

// Arena bytes of one container's children: the pointer array, then each effect with
// its block. The image was verified, so its records may be walked as they stand.
std::uint64_t ChildArenaBytesOfRecord(const std::uint8_t* record) {
    // The child count is read from the stored record, and the children follow the record's fixed
    // part back to back, each a head and then a block.
    const std::uint32_t count = EffectU32(record + 80);
    // The pointer array is rounded up to 16 so that the first effect starts aligned. With 8-byte
    // pointers, 3 children take 24 bytes and reserve 32.
    std::uint64_t bytes = (std::uint64_t{count} * sizeof(CEffect*) + 15) & ~std::uint64_t{15};
    const std::uint8_t* cursor = record + kEffectContainerRecordBytes;
    for (std::uint32_t c = 0; c < count; ++c) {
        // A block begins with its own size, and that size includes the size word, so head plus
        // block size leads exactly to the next child.
        const std::uint32_t blockSize = EffectU32(cursor + kStoredEffectHeadBytes);
        bytes += ParticleEffectArenaBytes(blockSize);
        cursor += kStoredEffectHeadBytes + blockSize;
    }
    return bytes;
}

// The counterpart of ChildArenaBytesOfRecord for Clone, measuring live children instead of stored
// ones. It has to reserve as much as the containers' Clone will take from the arena. A child of
// another type adds nothing beyond its pointer slot.
std::uint64_t ChildArenaBytesOfContainer(const CEffectContainer& container) {
    std::uint64_t bytes = (std::uint64_t{container.m_childCount} * sizeof(CEffect*) + 15) & ~std::uint64_t{15};
    for (std::uint32_t c = 0; c < container.m_childCount; ++c) {
        const CEffect* child = container.GetChild(c);
        if (child->m_type == kParticleEffectType)
            bytes += ParticleEffectArenaBytes(static_cast<const CParticleEffect*>(child)->BlockSize());
    }
    return bytes;
}

} // namespace

// Lays out one block: the object, the container array, then childBytes of arena, whose bounds go
// out through `arena`. The caller must have measured childBytes beforehand, since the block does
// not grow. On null, `arena` is left untouched and nothing is held.
CEffectObject* CEffectObject::Allocate(std::uint32_t containerCount, IMemoryAllocator* allocator,
                                       std::uint64_t childBytes, S_EFFECT_ARENA* arena) {
    if (containerCount == 0 || !allocator) return nullptr;
    const std::uint64_t containerBytes =
        (std::uint64_t{containerCount} * sizeof(CEffectContainer) + 15) & ~std::uint64_t{15};
    const std::uint64_t bytes = kEffectObjectBytes + containerBytes + childBytes;
    // Not cleared whole: the children's part is written through as they are placed
    // (each block is a copy), so clearing it first would only double the traffic.
    void* memory = AllocEffectBlockAs(allocator, bytes, false);
    if (!memory) return nullptr;
    // Clears the object and the containers only, and must come before the constructors below,
    // which would otherwise have their work wiped.
    std::memset(memory, 0, kEffectObjectBytes + containerBytes);
    arena->next = static_cast<std::uint8_t*>(memory) + kEffectObjectBytes + containerBytes;
    arena->end = static_cast<std::uint8_t*>(memory) + bytes;
    // The object sits at the first byte of the block, which is why Destroy can hand `this` to the
    // allocator.
    auto* object = new (memory) CEffectObject;
    object->m_allocator = allocator;
    object->m_containerCount = containerCount;
    object->m_containers = reinterpret_cast<CEffectContainer*>(static_cast<std::uint8_t*>(memory) + kEffectObjectBytes);
    // Every container is constructed before any is loaded, so a build that fails halfway can still
    // call Destroy, which walks them all.
    for (std::uint32_t i = 0; i < containerCount; ++i) new (&object->m_containers[i]) CEffectContainer;
    return object;
}

// Expects a verified image, as the offsets are followed without checks. It walks the containers
// twice through the u32 offset table behind the header: once to size the arena, once to load. The
// returned object carries one reference, owned by the caller.
CEffectObject* CEffectObject::BuildFromImage(const std::uint8_t* image, IMemoryAllocator* allocator,
                                             void* particleAllocator) {
    const S_EFFECT_DATA_HEADER header = ReadEffectDataHeader(image);
    std::uint64_t childBytes = 0;
    for (std::uint32_t i = 0; i < header.containerCount; ++i)
        childBytes += ChildArenaBytesOfRecord(image + EffectU32(image + kEffectDataHeaderBytes + 4 * i));
    S_EFFECT_ARENA arena{};
    CEffectObject* object = Allocate(header.containerCount, allocator, childBytes, &arena);
    if (!object) return nullptr;
    for (std::uint32_t i = 0; i < header.containerCount; ++i) {
        const std::uint8_t* record = image + EffectU32(image + kEffectDataHeaderBytes + 4 * i);
        // On failure the object is destroyed directly instead of released, since its reference is
        // taken only after all containers have loaded.
        if (!object->m_containers[i].LoadFromMemory(record, allocator, particleAllocator, &arena)) {
            object->Destroy();
            return nullptr;
        }
    }
    object->m_flags &= ~0x10u;
    AddEffectRef(object);
    object->ResetSteps();
    // Comes after loading because the flags are worked out by asking the containers what they
    // hold.
    object->UpdateFlags(header.effectFlags);
    return object;
}

CEffectObject* CEffectObject::CreateFromData(const CEffectData* data, IMemoryAllocator* allocator,
                                             void* particleAllocator) {
    // A data resource without an image gives null here, before any memory is asked for.
    if (!data || !data->GetImage()) return nullptr;
    return BuildFromImage(data->GetImage(), EffectAllocatorOrSystem(allocator), particleAllocator);
}

CEffectObject* CEffectObject::CreateFromStream(IInputStream* stream, IMemoryAllocator* allocator,
                                               void* particleAllocator) {
    allocator = EffectAllocatorOrSystem(allocator);
    if (!stream || !allocator) return nullptr;
    std::uint8_t head[kEffectDataHeaderBytes];
    if (stream->Read(head, 0, sizeof head) != sizeof head) return nullptr;
    // The header is checked on its own first, because its total size decides how much is allocated
    // and read next.
    const S_EFFECT_DATA_HEADER header = ReadEffectDataHeader(head);
    if (!CEffectData::IsValidHeader(&header) || header.containerCount == 0) return nullptr;
    const std::uint64_t total = header.totalSize;
    if (total < kEffectDataHeaderBytes || total > kMaxEffectDataBytes) return nullptr;
    // The records are read whole so the one verifier sees them: a stream walked record
    // by record could not be checked before the offsets are followed.
    auto* image = static_cast<std::uint8_t*>(AllocEffectBlock(allocator, total));
    if (!image) return nullptr;
    // The stream has already moved past the header, so those bytes are copied from `head` and the
    // rest is read in behind them.
    for (std::uint32_t i = 0; i < kEffectDataHeaderBytes; ++i) image[i] = head[i];
    const std::uint64_t rest = total - kEffectDataHeaderBytes;
    CEffectObject* object = nullptr;
    // The order of the tests matters: a short read stops before the verifier sees unfilled bytes,
    // and building starts only once the image has passed.
    if (stream->Read(image, kEffectDataHeaderBytes, rest) == rest && VerifyEffectImage(image, total))
        object = BuildFromImage(image, allocator, particleAllocator);
    allocator->Free(image);
    return object;
}

// Copies the containers, the whole flag word and the shared resource. The step queue starts empty
// and the clone is in no list, whatever the source's state. The flags are taken over as they are,
// so UpdateFlags is not needed. The caller owns one reference, as with the other creators.
CEffectObject* CEffectObject::Clone(const CEffectObject& source, IMemoryAllocator* allocator, void* particleAllocator) {
    allocator = EffectAllocatorOrSystem(allocator);
    std::uint64_t childBytes = 0;
    for (std::uint32_t i = 0; i < source.m_containerCount; ++i)
        childBytes += ChildArenaBytesOfContainer(source.m_containers[i]);
    S_EFFECT_ARENA arena{};
    CEffectObject* object = Allocate(source.m_containerCount, allocator, childBytes, &arena);
    if (!object) return nullptr;
    for (std::uint32_t i = 0; i < source.m_containerCount; ++i) {
        if (!object->m_containers[i].Clone(source.m_containers[i], allocator, particleAllocator, &arena)) {
            object->Destroy();
            return nullptr;
        }
    }
    object->m_flags = source.m_flags;
    AddEffectRef(object);
    object->LockQueue();
    object->ResetStepsLocked();
    object->UnlockQueue();
    object->SetSharedResource(source.m_resource);
    return object;
}

// Ends the object whatever its count is; ReleaseEffectRef calls it at zero, and failed builds call
// it directly. The children live in the same block as the object, so they must be torn down before
// the final Free.
void CEffectObject::Destroy() {
    SetMeshContainer(nullptr);
    Unlink();
    // Emitters whose shape samples textures let them go.
    const S_TEXTURE_SOURCE_ARGS noTextures{nullptr, nullptr, nullptr, 3, nullptr, nullptr, 0, 1};
    for (std::uint32_t i = 0; i < m_containerCount; ++i) {
        CEffectContainer& container = m_containers[i];
        container.SetElementParticleManager(nullptr);
        container.SetGpuParticleShaderManager(nullptr);
        // Sent while the children still exist; DestroyChildren must stay after it.
        container.SendToAllChildren(0x910B, reinterpret_cast<std::uintptr_t>(&noTextures));
        container.DestroyChildren();
    }
    SetSharedResource(nullptr);
    // The containers were constructed in place inside the block, so their destructors have to be
    // called by hand.
    for (std::uint32_t i = 0; i < m_containerCount; ++i) m_containers[i].~CEffectContainer();
    // Read out first, because members may not be used once the destructor has run.
    IMemoryAllocator* allocator = m_allocator;
    this->~CEffectObject();
    allocator->Free(this);
}

CEffectContainer& CEffectObject::Container(std::uint32_t i) {
    OVT_ASSERT(i < m_containerCount);
    return m_containers[i];
}

void CEffectObject::SetSharedResource(CResource* resource) {
    // Taken first: the new one may be the old one.
    if (resource) AddRefLocked(resource);
    // Releasing first could drop the last reference to a resource that is being set again, and
    // m_resource would then point at a dead one.
    if (m_resource) ReleaseRefLocked(m_resource);
    m_resource = resource;
}

void CEffectObject::SetVisible(bool on) {
    // Showing sets both low mask bits, so it replaces a mask chosen earlier with
    // SetContainerDrawMask instead of restoring it.
    for (std::uint32_t i = 0; i < m_containerCount; ++i) m_containers[i].m_drawMask = on ? 3u : 0u;
}

void CEffectObject::SetContainerDrawMask(std::uint32_t container, std::uint32_t mask) {
    Container(container).m_drawMask = mask;
}

void CEffectObject::SetMeshContainer(CEffectMeshContainer* meshes) {
    for (std::uint32_t i = 0; i < m_containerCount; ++i) m_containers[i].SetMeshContainer(meshes);
}

// Clears the link of every container on this parent, not just the first, and answers whether there
// was one. The joint offset is reset along with the parent it belonged to.
bool CEffectObject::DetachFromParent(IModelAttachment* parent) {
    bool any = false;
    for (std::uint32_t i = 0; i < m_containerCount; ++i) {
        if (m_containers[i].m_parent != parent) continue;
        m_containers[i].m_parent = nullptr;
        m_containers[i].m_jointOffset = 0;
        any = true;
    }
    return any;
}

// Joins the two neighbours and clears the object's own links, so a second call, or a call on an
// object in no list, changes nothing.
void CEffectObject::Unlink() {
    if (m_prev) m_prev->m_next = m_next;
    if (m_next) m_next->m_prev = m_prev;
    m_prev = m_next = nullptr;
}

// Inserts `object` directly behind this one. Its old links are overwritten without telling its old
// neighbours, so it must be in no list beforehand. m_next is replaced last because the lines
// before it still need the old successor. No lock is taken here.
void CEffectObject::LinkAfter(CEffectObject* object) {
    object->m_prev = this;
    object->m_next = m_next;
    if (m_next) m_next->m_prev = object;
    m_next = object;
}

void CEffectObject::LinkBefore(CEffectObject* object) {
    object->m_next = this;
    object->m_prev = m_prev;
    if (m_prev) m_prev->m_next = object;
    m_prev = object;
}

// Checks each index before using it and the child's type before the cast, so a bad index or a
// child that is no particle effect answers -1.
std::int32_t CEffectObject::GetElementKind(std::uint32_t container, std::uint32_t child, std::uint32_t element) {
    if (container >= m_containerCount) return -1;
    const CEffectContainer& c = m_containers[container];
    if (child >= c.m_childCount || c.m_children[child]->m_type != kParticleEffectType) return -1;
    std::uint8_t* block = static_cast<CParticleEffect*>(c.m_children[child])->m_block;
    if (element >= BlockItemCount(block, kElementTable)) return -1;
    return EffectI32(BlockItem(block, kElementTable, element) + 4);
}

std::uint8_t* CEffectObject::GetGroupElement(std::uint32_t container, std::uint32_t child, std::uint32_t element) {
    const std::int32_t kind = GetElementKind(container, child, element);
    if (kind != 3 && kind != 8) return nullptr;
    // No index is checked again: a kind of 3 or 8 proves that GetElementKind found all three in
    // range and the child to be a particle effect.
    std::uint8_t* block = static_cast<CParticleEffect*>(m_containers[container].GetChild(child))->m_block;
    return BlockItem(block, kElementTable, element);
}

namespace {

// Group element fields the pass walk reads: the child list's count and its offset
// table. Groups nest at most this deep (the load check holds them to it).
constexpr std::uint32_t kGroupChildCount = 544;
// Holds a link to an array of 4-byte links, one per nested element; a zero here means the group
// has no list to follow.
constexpr std::uint32_t kGroupChildren = 560;
constexpr std::uint32_t kGroupDepthLimit = 16;

// Recurses through kind-3 groups, which set no bit themselves; any other kind, 8 included, sets
// the bit of its own draw record's pass. Top elements are at depth 0, so a group at depth 16 is
// not entered, while a plain element at that depth still counts.
void CollectElementPass(const std::uint8_t* element, std::uint32_t mask[8], std::uint32_t depth) {
    auto* e = const_cast<std::uint8_t*>(element); // links are only followed
    if (EffectI32(e + 4) == 3) {
        if (depth >= kGroupDepthLimit || EffectI32(e + kGroupChildren) == 0) return;
        std::uint8_t* list = EffectLinkTarget(e + kGroupChildren);
        for (std::uint32_t k = 0; k < EffectU32(e + kGroupChildCount); ++k)
            CollectElementPass(EffectLinkTarget(list + 4 * k), mask, depth + 1);
        return;
    }
    // The draw record's primitive type; types 61 to 69 have no pass.
    const std::int32_t pass = PrimitiveProgramOfType(EffectU16(EffectLinkTarget(e + 20) + 42) & 0xFFu);
    // A negative pass means the type has none and sets nothing. Pass 70, for example, lands in
    // word 70 / 32 = 2 at bit 70 % 32 = 6.
    if (pass >= 0) mask[pass / 32] |= 1u << (pass % 32);
}

} // namespace

// Looks at four words, which covers passes 0 to 127.
bool PassMaskOverlaps(const std::uint32_t a[4], const std::uint32_t b[4]) {
    return ((a[0] & b[0]) | (a[1] & b[1]) | (a[2] & b[2]) | (a[3] & b[3])) != 0;
}

// Only adds bits and never clears the mask, so the caller must zero it first, or may gather
// several objects into one mask.
void CEffectObject::CollectPassMask(std::uint32_t mask[8]) {
    for (std::uint32_t i = 0; i < m_containerCount; ++i) {
        const CEffectContainer& c = m_containers[i];
        for (std::uint32_t k = 0; k < c.m_childCount; ++k) {
            if (c.m_children[k]->m_type != kParticleEffectType) continue;
            std::uint8_t* block = static_cast<CParticleEffect*>(c.m_children[k])->m_block;
            for (std::uint32_t e = 0; e < BlockItemCount(block, kElementTable); ++e)
                CollectElementPass(BlockItem(block, kElementTable, e), mask, 0);
        }
    }
}

bool CEffectObject::UsesDepthPasses() {
    std::uint32_t mask[8] = {};
    CollectPassMask(mask);
    return PassMaskOverlaps(mask, kDepthPassSet);
}

bool CEffectObject::UsesScenePasses() {
    std::uint32_t mask[8] = {};
    CollectPassMask(mask);
    return PassMaskOverlaps(mask, kScenePassSet);
}

bool CEffectObject::UsesThirdSetPasses() {
    std::uint32_t mask[8] = {};
    CollectPassMask(mask);
    return PassMaskOverlaps(mask, kThirdPassSet);
}

// Selector 5 has no sender.
bool IsElementParameterSelector(std::uint32_t selector) { return selector <= 11 && selector != 5; }

namespace {
std::uint64_t ArgumentAddress(const void* record) { return reinterpret_cast<std::uintptr_t>(record); }
} // namespace

void CEffectObject::PutElementParameter(std::uint32_t container, std::uint32_t child, std::uint32_t element,
                                        std::uint32_t selector, std::uint64_t value) {
    // The item index travels as one byte, so 256 would turn into 0 and address the wrong item. The
    // child index is not checked here.
    OVT_ASSERT(container < m_containerCount && element <= 0xFF && IsElementParameterSelector(selector));
    // The record lives on this stack frame and is sent by address, so the receiver must be done
    // with it when SendToChild returns.
    const S_ELEMENT_PARAM_ARGUMENT record{selector, 0, value};
    m_containers[container].SendToChild(0x9310, child, static_cast<std::uint8_t>(element), ArgumentAddress(&record));
}

void CEffectObject::GetElementParameter(std::uint32_t container, std::uint32_t child, std::uint32_t element,
                                        std::uint32_t selector, void* destination) {
    OVT_ASSERT(container < m_containerCount && element <= 0xFF && IsElementParameterSelector(selector));
    // The value field carries the address to write the answer to, so `destination` must have room
    // for whatever the selector yields.
    const S_ELEMENT_PARAM_ARGUMENT record{selector, 0, ArgumentAddress(destination)};
    m_containers[container].SendToChild(0x9311, child, static_cast<std::uint8_t>(element), ArgumentAddress(&record));
}

void CEffectObject::SetEmitterEmissionMode(std::uint32_t container, std::uint32_t child, std::uint32_t emitter,
                                           std::int32_t mode, float rate) {
    OVT_ASSERT(container < m_containerCount && emitter <= 0xFF);
    // Packs the mode into bytes 0 to 3 and the rate into bytes 4 to 7, the layout the record's
    // pointer refers to.
    std::uint8_t pair[8];
    std::memcpy(pair, &mode, 4);
    std::memcpy(pair + 4, &rate, 4);
    const S_EMISSION_MODE_ARGUMENT record{0, 0, pair};
    m_containers[container].SendToChild(0x910C, child, static_cast<std::uint8_t>(emitter), ArgumentAddress(&record));
}

void CEffectObject::GetEmitterEmissionMode(std::uint32_t container, std::uint32_t child, std::uint32_t emitter,
                                           std::int32_t* mode, float* rate) {
    OVT_ASSERT(container < m_containerCount && emitter <= 0xFF);
    std::uint8_t pair[8];
    // The pair starts with the caller's values, so if the command is dropped both outputs come
    // back unchanged. Both pointers must therefore lead to initialized values.
    std::memcpy(pair, mode, 4);
    std::memcpy(pair + 4, rate, 4);
    const S_EMISSION_MODE_ARGUMENT record{0, 0, pair};
    m_containers[container].SendToChild(0x910D, child, static_cast<std::uint8_t>(emitter), ArgumentAddress(&record));
    std::memcpy(mode, pair, 4);
    std::memcpy(rate, pair + 4, 4);
}

void CEffectObject::SetBurstItemRecord(std::uint32_t container, std::uint32_t child, std::uint32_t item, void* record) {
    OVT_ASSERT(container < m_containerCount && item <= 0xFF);
    m_containers[container].SendToChild(0x920E, child, static_cast<std::uint8_t>(item), ArgumentAddress(record));
}

void CEffectObject::GetBurstItemRecord(std::uint32_t container, std::uint32_t child, std::uint32_t item, void* record) {
    OVT_ASSERT(container < m_containerCount && item <= 0xFF);
    m_containers[container].SendToChild(0x920F, child, static_cast<std::uint8_t>(item), ArgumentAddress(record));
}

std::uint32_t CEffectObject::GetLiveParticleCount() {
    std::uint32_t live = 0, capacity = 0;
    // The same two counters go through every container, so GetParticleCounts has to add to them
    // and not set them. The capacity is not used here.
    for (std::uint32_t i = 0; i < m_containerCount; ++i) m_containers[i].GetParticleCounts(&live, &capacity);
    return live;
}

std::uint32_t CEffectObject::GetGpuParticleCount() {
    std::uint32_t total = 0;
    for (std::uint32_t i = 0; i < m_containerCount; ++i) total += m_containers[i].GetGpuParticleCount();
    return total;
}

std::uint32_t CEffectObject::GetGpuParticleCountWith(std::uint32_t traits) {
    std::uint32_t total = 0;
    for (std::uint32_t i = 0; i < m_containerCount; ++i) total += m_containers[i].GetGpuParticleCountWith(traits);
    return total;
}

std::uint32_t CEffectObject::GetGpuParticleCapacityA() {
    std::uint32_t total = 0;
    for (std::uint32_t i = 0; i < m_containerCount; ++i) total += m_containers[i].GetGpuParticleCapacityA();
    return total;
}

std::uint32_t CEffectObject::GetGpuParticleCapacityB() {
    std::uint32_t total = 0;
    for (std::uint32_t i = 0; i < m_containerCount; ++i) total += m_containers[i].GetGpuParticleCapacityB();
    return total;
}

// The 4 is the bit's index: 1 << 4 is 0x10, just above the four file bits that SetFileFlags
// replaces.
void CEffectObject::SetFlag4(bool on) { m_flags = on ? (m_flags | 0x10u) : (m_flags & ~0x10u); }
void CEffectObject::SetFileFlags(std::uint32_t bits) { m_flags = (m_flags & ~15u) | (bits & 15u); }

// Recomputes the four derived flags, setting or clearing each from the containers' present
// content. The low four file bits are only added, so passing 0 refreshes the derived flags and
// keeps the file's; SetFileFlags is the way to clear those.
void CEffectObject::UpdateFlags(std::uint16_t effectFlags) {
    bool managers = false, gpu = false;
    for (std::uint32_t i = 0; i < m_containerCount; ++i) {
        managers = managers || m_containers[i].HasParticleManagerElement();
        gpu = gpu || m_containers[i].HasGpuElement();
    }
    const auto set = [this](std::uint32_t bit, bool on) { m_flags = on ? (m_flags | bit) : (m_flags & ~bit); };
    m_flags |= effectFlags & 15u;
    set(kFlagParticleManagers, managers);
    set(kFlagGpuElements, gpu);
    set(kFlagLightOutputA, GetGpuParticleCapacityA() != 0);
    set(kFlagLightOutputB, GetGpuParticleCapacityB() != 0);
}

// The stepping thread and the draw side each hold it for a few stores; a holder
// preempted inside puts the other to sleep instead of letting it spin.
void CEffectObject::LockQueue() { plat::LockWord(m_queueLock); }

void CEffectObject::UnlockQueue() { plat::UnlockWord(m_queueLock); }

// Adds one step behind the pending ones and answers how far the pending count reaches. Positions
// count upwards and are taken modulo 4 only to find a slot. When the ring is full, two older steps
// are summed, so the total time stays the same.
std::uint32_t CEffectObject::PushStep(float dt) {
    LockQueue();
    const std::uint32_t end = m_writePos + m_pendingCount;
    if (end < m_readPos + kStepCapacity) {
        m_stepRing[end % 4] = dt;
        ++m_pendingCount;
    } else if ((m_readPos + 1) % 4 == m_writePos % 4) {
        // One committed step in front: the two oldest pending steps merge, and the
        // committed one moves up into the freed slot.
        m_stepRing[(m_writePos + 1) % 4] += m_stepRing[m_writePos % 4];
        // Runs after the sum above and before `dt` is stored, as `end` falls on the old read slot.
        // With read 0, write 1 and 3 pending, slot 2 gains slot 1, slot 1 takes the committed step
        // from slot 0, and slot 0 gets `dt`; read becomes 1, write 2.
        m_stepRing[m_writePos % 4] = m_stepRing[m_readPos % 4];
        m_stepRing[end % 4] = dt;
        ++m_readPos;
        ++m_writePos;
    } else {
        // The oldest step is added to the next and its slot reused. With read 0, write 0 and 4
        // pending, slot 1 gains slot 0, slot 0 takes `dt`, read becomes 1 and pending 5. The write
        // position then lies behind the read position, which ConsumeSteps has to handle.
        m_stepRing[(m_readPos + 1) % 4] += m_stepRing[m_readPos % 4];
        m_stepRing[end % 4] = dt;
        ++m_readPos;
        ++m_pendingCount;
    }
    const std::uint32_t pending = m_pendingCount;
    UnlockQueue();
    return pending;
}

// Moves the write position over the pending steps without touching the ring. The caller must hold
// the queue lock. The result is a position, not a count, and m_committed is set even when nothing
// was pending.
std::uint32_t CEffectObject::CommitStepsLocked() {
    m_writePos += m_pendingCount;
    m_pendingCount = 0;
    m_committed = true;
    return m_writePos;
}

std::uint32_t CEffectObject::CommitSteps() {
    LockQueue();
    const std::uint32_t written = CommitStepsLocked();
    // The blocks as these steps left them, for the drawing side's GPU passes.
    if (m_flags & kFlagGpuElements)
        for (std::uint32_t i = 0; i < m_containerCount; ++i) m_containers[i].TakeGpuSnapshots();
    // The lock is kept until the snapshots are taken, so ConsumeSteps cannot pick up the new steps
    // with snapshots from before them.
    UnlockQueue();
    return written;
}

void CEffectObject::ConsumeSteps() {
    LockQueue();
    // Pushes into a full ring with nothing committed leave write behind read, and the unsigned
    // difference below would be huge. Committing repairs it: read 1, write 0 and 5 pending give
    // write 5, so 4 steps are taken.
    if (m_writePos < m_readPos) {
        CommitStepsLocked();
        if (m_writePos < m_readPos) m_readPos = m_writePos;
    }
    m_stepCount = m_writePos - m_readPos;
    // Copied out under the lock, so the drawing side can read m_steps later while new steps go
    // into the ring.
    for (std::uint32_t i = 0; i < m_stepCount; ++i) m_steps[i] = m_stepRing[(m_readPos + i) % 4];
    if (m_flags & kFlagGpuElements)
        for (std::uint32_t i = 0; i < m_containerCount; ++i) m_containers[i].TakeGpuRenderCopies();
    // Brings the position back to 0 to 3 without moving any pending step, since slots are found
    // modulo 4: write 5 becomes 1, the same slot. Read is set equal to write, which marks all
    // committed steps as taken.
    m_writePos %= 4;
    m_readPos = m_writePos;
    UnlockQueue();
}

// Only indices below GetStepCount belong to the latest ConsumeSteps; higher ones may hold values
// from an earlier call. It takes no lock, so it must not run alongside ConsumeSteps.
float CEffectObject::GetStep(std::uint32_t i) const {
    OVT_ASSERT(i < kStepCapacity);
    return m_steps[i];
}

// Drops pending and committed steps alike, along with those already taken. The caller must hold
// the queue lock.
void CEffectObject::ResetStepsLocked() {
    for (std::uint32_t i = 0; i < kStepCapacity; ++i) m_stepRing[i] = m_steps[i] = 0.0f;
    m_pendingCount = m_readPos = m_writePos = m_stepCount = 0;
    m_committed = false;
}

void CEffectObject::ResetSteps() {
    LockQueue();
    ResetStepsLocked();
    UnlockQueue();
}

// The flag stays set after ConsumeSteps until ClearCommitted or a reset clears it. The answer is a
// copy and may be out of date once the lock is released.
bool CEffectObject::HasCommittedSteps() {
    LockQueue();
    const bool committed = m_committed;
    UnlockQueue();
    return committed;
}

// Clears the mark only; steps in the ring stay there for the next ConsumeSteps.
void CEffectObject::ClearCommitted() {
    LockQueue();
    m_committed = false;
    UnlockQueue();
}

} // namespace fzgl
