/*
 * Holds what a loaded stage draws and collides with: model groups, textures, motions, collision
 * shapes and the instance sets built for repeated models. Initialize makes a private heap on which
 * the entry tables, the texture pool and the sets live, and Load then parses the collision file
 * and the model package into them. Models of every group share one table, filled front to back and
 * counted by m_usedModels. Unload drops a stage's contents but keeps the heap, tables and instance
 * sets, which Terminate returns. Each frame's instance writing runs between BeginInstanceWrite and
 * EndInstanceWrite for one view and buffer.
 */
#include "game/stage/StageResourceManager.h"

#include "engine/core/CriticalSection.h"
#include "engine/core/Resource.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/TextureContext.h"
#include "engine/graphics/VertexDeclaration.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelInstanceContext.h"
#include "engine/model/MotionData.h"
#include "engine/model/Scene.h"
#include "engine/physics/CollisionContext.h"
#include "engine/physics/ShapeSetResource.h"
#include "game/action/model/ModelRscManagers.h"
#include "game/main/DataArchive.h"
#include "game/main/PackedContainer.h"
#include "game/stage/StageFileBytes.h"
#include "game/stage/StageJobQueue.h"
#include "game/stage/StageModelObject.h"
#include "game/stage/StageRecordStream.h"
#include "game/stage/StageTexturePool.h"
#include "source/system/GraphicsLock.h"
#include "source/system/SystemHeap.h"

#include <new>

namespace {

CStageResourceManager* g_resources = nullptr;
// Tag given with the allocations this manager makes itself from its heap.
constexpr std::uint16_t kResourceTag = 44;
// Largest group count LoadModelGroups accepts from the package's size table.
constexpr std::uint32_t kMaxGroupBlobs = 4;
constexpr std::uint16_t kSharedTextureKind = 17;
constexpr std::uint16_t kEmissionTextureKind = 19;

std::uint32_t ReadU32(const std::uint8_t* p) {
    // The top byte is cast before its shift, since a value of 128 or more would otherwise be
    // shifted into the sign bit of an int.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Bits 0-2 of an entry from its model: sub-blocks, shared and emission textures.
std::uint16_t ModelFlags(const fzgl::CModelData& model) {
    std::uint16_t flags = 0;
    if (model.m_collision != nullptr || model.m_nuno1 != nullptr || model.m_nuno2 != nullptr ||
        model.m_nunv != nullptr || model.m_extra != nullptr)
        flags |= 1;
    // Stops early once both texture bits (2 and 4) are set, as further materials can add nothing.
    for (std::uint32_t m = 0; m < model.m_materialCount && (flags & 6) != 6; ++m) {
        const fzgl::MeshMaterialRecord& material = model.m_materials[m];
        // The texture count is capped at the record's array size, so a larger stored count cannot
        // read past it.
        const std::uint32_t n = material.textureCount < fzgl::kMaxMaterialTextures ? material.textureCount
                                                                                   : fzgl::kMaxMaterialTextures;
        for (std::uint32_t t = 0; t < n; ++t) {
            if (material.textures[t].samplerA == kSharedTextureKind) flags |= 2;
            if (material.textures[t].samplerA == kEmissionTextureKind) flags |= 4;
        }
    }
    return flags;
}

} // namespace

// The new model's reference is taken before the old one is dropped, so setting the same model
// again cannot destroy it in between. The flags are worked out afresh, which also clears bit 8,
// the mark BuildModelInstanceSet leaves on a model prepared for instancing.
void StageModelEntry::Set(fzgl::CModelData* newModel, std::uint16_t newIndex) {
    if (newModel != nullptr) fzgl::AddRefLocked(newModel);
    if (model != nullptr) fzgl::ReleaseRefLocked(model);
    model = newModel;
    index = newIndex;
    flags = newModel != nullptr ? ModelFlags(*newModel) : 0;
}

void StageModelEntry::Empty() {
    if (model != nullptr) fzgl::ReleaseRefLocked(model);
    model = nullptr;
    // Just the pointer is dropped: the set belongs to the manager's m_instanceSets list, which
    // frees it in Terminate.
    instanceSet = nullptr;
    index = kEmpty;
    flags = 0;
}

// Finds the object that takes the next placement, from how many are used already. With perObject
// 10 and 23 used, k is 2, the third object. A perObject of 0 is refused before it can become a
// divisor, and a full set gives null once k reaches kObjects.
fzgl::CModelInstanceContext* StageModelInstanceSet::GetInstanceObject(std::uint32_t view, std::uint32_t buffer) const {
    if (view >= kViews || buffer >= kBuffers || perObject == 0) return nullptr;
    const std::uint32_t k = usedInstances / perObject;
    return k < kObjects ? objects[view][buffer][k] : nullptr;
}

// Works on a half-built set too, since slots without an object are skipped. The set's own memory
// is left to the caller, which runs the destructor and frees the block.
void StageModelInstanceSet::Release() {
    for (auto& view : objects)
        for (auto& buffer : view)
            for (fzgl::CModelInstanceContext*& object : buffer) {
                if (object != nullptr) {
                    object->SetFillCallback(nullptr, false);
                    object->Release();
                }
                object = nullptr;
            }
    instanceCapacity = usedInstances = 0;
}

void StageCollisionEntry::Empty() {
    if (object != nullptr) fzgl::ReleaseRefLocked(object);
    object = nullptr;
    index = 0xFFFFFFFFu;
    elementCount = 0;
}

// Makes the single instance without initialising it; a second call keeps the first. When the
// allocation fails g_resources stays null, so callers of Get have to expect null.
void CStageResourceManager::Create() {
    if (g_resources != nullptr) return;
    void* block = SystemHeapAllocAligned(16, sizeof(CStageResourceManager));
    if (block != nullptr) g_resources = new (block) CStageResourceManager;
}

void CStageResourceManager::Destroy() {
    if (g_resources == nullptr) return;
    // Terminate comes first because it hands back the heap, tables and references while the object
    // is still alive; the storage then goes back to the system heap it was placed in.
    g_resources->Terminate();
    g_resources->~CStageResourceManager();
    SystemHeapFree(g_resources);
    g_resources = nullptr;
}

CStageResourceManager* CStageResourceManager::Get() { return g_resources; }

fzgl::IMemoryAllocator* CStageResourceManager::GetHeap() const { return m_heap; }

// Builds the lock, the heap, the two entry tables and the texture pool in that order, each needing
// the ones before it. It starts from Terminate, so calling it again discards whatever was loaded.
// On failure it returns false with the partial state torn down.
bool CStageResourceManager::Initialize() {
    Terminate();
    CStageJobQueue::Create();
    fzgl::CDX11System* system = fzgl::GetSystem();
    m_heapLock = system != nullptr ? system->CreateCriticalSection() : nullptr;
    void* heapObject = SystemHeapAllocAligned(16, sizeof(fzgl::CExclusiveSafeMemoryAllocator));
    m_heapBlock = SystemHeapAllocAligned(16, kHeapBytes);
    if (m_heapLock == nullptr || heapObject == nullptr || m_heapBlock == nullptr) {
        // The allocator object has no member pointing to it yet, so it is freed by hand here;
        // Terminate takes care of the lock and the heap block, which are already in members.
        if (heapObject != nullptr) SystemHeapFree(heapObject);
        Terminate();
        return false;
    }
    m_heap = new (heapObject) fzgl::CExclusiveSafeMemoryAllocator(m_heapLock);
    m_heap->Initialize(m_heapBlock, kHeapBytes, 4, 4, 16);
    const fzgl::S_ALLOC_INFO info{kResourceTag, 0};
    void* models = m_heap->AllocAlignedZeroed(sizeof(StageModelEntry) * kModelEntries, 16, info);
    void* collisions = m_heap->AllocAlignedZeroed(sizeof(StageCollisionEntry) * kCollisionEntries, 16, info);
    if (models == nullptr || collisions == nullptr) {
        // The same holds for the tables: until they are stored in m_models and m_collisions,
        // Terminate cannot find them.
        if (models != nullptr) m_heap->Free(models);
        if (collisions != nullptr) m_heap->Free(collisions);
        Terminate();
        return false;
    }
    m_models = static_cast<StageModelEntry*>(models);
    // The entries are constructed in place, so that Empty and Set can work on each one from the
    // start.
    for (std::uint32_t i = 0; i < kModelEntries; ++i) new (&m_models[i]) StageModelEntry;
    m_collisions = static_cast<StageCollisionEntry*>(collisions);
    for (std::uint32_t i = 0; i < kCollisionEntries; ++i) new (&m_collisions[i]) StageCollisionEntry;
    for (fzgl::CMotionData2*& motion : m_motions) motion = nullptr;
    void* pool = m_heap->AllocAlignedZeroed(sizeof(CStageTexturePool), 16, info);
    if (pool == nullptr) {
        Terminate();
        return false;
    }
    m_pool = new (pool) CStageTexturePool;
    m_pool->CreateSlots();
    return true;
}

// Tears down in reverse dependency order and copes with a partly finished Initialize, as each
// member is tested first. Everything allocated from m_heap must go back before the heap itself
// ends, and the lock outlives the allocator that was constructed on it.
void CStageResourceManager::Terminate() {
    CStageJobQueue::CancelPendingStep();
    ReleaseModelPackage();
    ReleaseCollisionObjects();
    if (m_pool != nullptr) {
        m_pool->~CStageTexturePool();
        m_heap->Free(m_pool);
        m_pool = nullptr;
    }
    if (m_collisions != nullptr) {
        // Goes over the whole table and not just m_collisionCount, because a collision file that
        // failed midway leaves objects in entries that were not counted.
        for (std::uint32_t i = 0; i < kCollisionEntries; ++i) m_collisions[i].Empty();
        m_heap->Free(m_collisions);
        m_collisions = nullptr;
    }
    if (m_models != nullptr) {
        for (std::uint32_t i = 0; i < kModelEntries; ++i) m_models[i].Empty();
        m_heap->Free(m_models);
        m_models = nullptr;
    }
    // The sets are released here and not in Unload, after the entries that point to them have been
    // emptied.
    for (std::uint32_t i = 0; i < m_instanceSetCount; ++i) {
        m_instanceSets[i]->Release();
        m_instanceSets[i]->~StageModelInstanceSet();
        m_heap->Free(m_instanceSets[i]);
        m_instanceSets[i] = nullptr;
    }
    m_instanceSetCount = 0;
    if (m_heap != nullptr) {
        m_heap->Terminate();
        m_heap->~CExclusiveSafeMemoryAllocator();
        SystemHeapFree(m_heap);
        m_heap = nullptr;
    }
    if (m_heapBlock != nullptr) SystemHeapFree(m_heapBlock);
    m_heapBlock = nullptr;
    if (m_heapLock != nullptr) fzgl::ReleaseRefLocked(m_heapLock);
    m_heapLock = nullptr;
    CStageJobQueue::CancelPendingStep();
    CStageJobQueue::Destroy();
    for (StageModelEntry*& start : m_groupStart) start = nullptr;
    for (std::uint32_t& count : m_groupCount) count = 0;
    m_usedModels = 0;
    m_collisionCount = 0;
}

// Loads the collision file first and the model package second. If the package fails, the collision
// objects just read stay loaded until Unload, another collision load or Terminate.
bool CStageResourceManager::Load(std::uint32_t stageId) {
    if (!LoadCollisionObjects(stageId)) return false;
    return LoadModelPackage(stageId);
}

void CStageResourceManager::Unload() {
    CStageJobQueue::CancelPendingStep();
    ReleaseModelPackage();
    ReleaseCollisionObjects();
}

bool CStageResourceManager::LoadCollisionObjects(std::uint32_t stageId) {
    // A stage number outside 0 to 149 falls back to stage 0's file: 150 gives kCollisionFileBase
    // itself, so a bad number loads a stage instead of failing.
    return ParseStageFile(GetStageFileId(static_cast<std::int32_t>(stageId), kCollisionFileBase),
                          [&](std::uint8_t* bytes, std::uint32_t size) { return ParseCollisionFile(bytes, size); });
}

bool CStageResourceManager::ParseCollisionFile(const std::uint8_t* data, std::uint32_t size) {
    // The former stage's shapes go first, so a failure further down leaves no counted collision
    // entry.
    ReleaseCollisionObjects();
    if (m_collisions == nullptr) return false;
    CStageRecordStream records;
    if (!records.OpenMemory(data, size)) return false;
    const std::uint32_t count = records.GetCount();
    // A count equal to the table size is refused as well, so at most kCollisionEntries - 1 shapes
    // fit.
    if (count >= kCollisionEntries) return false;
    fzgl::CCollisionContext* context = fzgl::CCollisionContext::Get();
    // A file with no records is accepted without a collision context, since nothing has to be
    // created.
    if (count > 0 && context == nullptr) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        fzgl::CShapeSetResource* object = fzgl::CShapeSetResource::Load(context, records.GetStream());
        if (object == nullptr) {
            // What was stored stays in its entries until Terminate empties them all.
            return false;
        }
        // Releases an object an earlier failed load may have left in this slot without counting
        // it.
        m_collisions[i].Empty();
        m_collisions[i].object = object;  // the reader's reference
        m_collisions[i].index = i;
        m_collisions[i].elementCount = object->GetShapeCount();
    }
    // Published after the last record was read. Until then GetCollisionEntry answers null for
    // every index, so a half-read file is not visible to callers.
    m_collisionCount = count;
    return true;
}

void CStageResourceManager::ReleaseCollisionObjects() {
    if (m_collisions != nullptr)
        for (std::uint32_t i = 0; i < m_collisionCount; ++i) m_collisions[i].Empty();
    m_collisionCount = 0;
}

bool CStageResourceManager::LoadModelPackage(std::uint32_t stageId) {
    return ParseStageFile(GetStageFileId(static_cast<std::int32_t>(stageId), kModelPackageBase),
                          [&](std::uint8_t* bytes, std::uint32_t size) { return LoadModelPackageBytes(bytes, size); });
}

// Reads four items by position: model groups, stage texture, motions, shared textures. An absent
// item is passed on as null with size 0, and each loader decides what that means: the first two
// fail, the last two succeed with nothing loaded. An early return keeps what earlier items loaded,
// until ReleaseModelPackage or the next load replaces it.
bool CStageResourceManager::LoadModelPackageBytes(std::uint8_t* data, std::uint64_t size) {
    CPackedContainer package;
    if (data == nullptr) return false;
    // Attach answers the byte order, not success: the items are checked one by one.
    (void)package.Attach(0, data, size);
    const std::uint32_t items = package.GetCountHeld();
    if (!LoadModelGroups(items > 0 ? package.GetItem(0) : nullptr, items > 0 ? package.GetItemSize(0) : 0))
        return false;
    // Success here guarantees a non-null m_stageTexture, on which the default-texture step at the
    // end relies.
    if (!SetStageTexture(items > 1 ? package.GetItem(1) : nullptr, items > 1 ? package.GetItemSize(1) : 0))
        return false;
    if (!LoadMotions(items > 2 ? package.GetItem(2) : nullptr, items > 2 ? package.GetItemSize(2) : 0)) return false;
    if (!SetSharedTextures(items > 3 ? package.GetItem(3) : nullptr, items > 3 ? package.GetItemSize(3) : 0))
        return false;
    // A model whose pool image cannot be placed shows the stage texture.
    if (m_pool != nullptr) (void)m_pool->SetDefaultTexture(m_stageTexture->Slot(0));
    return true;
}

bool CStageResourceManager::LoadTexturePool(std::uint32_t stageId, StageTexturePoolUser* users,
                                            std::uint32_t userCount) {
    // Without a pool, as before Initialize, this is a failure and not an empty success.
    return m_pool != nullptr && m_pool->Load(stageId, users, userCount);
}

fzgl::CDX11TexContext* CStageResourceManager::GetPoolDefaultTexture() const {
    return m_pool != nullptr ? m_pool->GetDefaultTexture() : nullptr;
}

void CStageResourceManager::ClearPoolDefaultTexture() {
    if (m_pool != nullptr) (void)m_pool->SetDefaultTexture(nullptr);
}

// Empties the entries counted by m_usedModels, last first, so that count must cover each entry
// that holds a model. Pointers from GetGroupModel no longer refer to a loaded model after this.
void CStageResourceManager::EmptyGroups() {
    for (StageModelEntry*& start : m_groupStart) start = nullptr;
    for (std::uint32_t& count : m_groupCount) count = 0;
    if (m_models != nullptr)
        for (std::uint32_t i = m_usedModels; i-- > 0;) m_models[i].Empty();
    m_usedModels = 0;
}

// The item holds a count N, N blob sizes, padding, and then the blobs back to back, one per group.
// False can leave the groups read so far in place.
bool CStageResourceManager::LoadModelGroups(const std::uint8_t* item, std::uint64_t size) {
    EmptyGroups();
    if (item == nullptr || size < 4 || m_models == nullptr) return false;
    const std::uint32_t n = ReadU32(item);
    // The header (N and N sizes) padded to 16 bytes must lie in the item, and so must
    // every blob: N above 4 is no table this manager can hold.
    if (n > kMaxGroupBlobs) return false;
    // An item with no groups is valid and leaves the model table empty.
    if (n == 0) return true;
    // N + 1 words rounded up to whole 16-byte rows: N = 3 needs 16 bytes and gives 16, N = 4 needs
    // 20 and gives 32.
    const std::uint64_t header = (std::uint64_t{n} + 1 + 3) / 4 * 16;
    if (4 + 4 * std::uint64_t{n} > size || header > size) return false;
    std::uint64_t at = header;
    for (std::uint32_t g = 0; g < n; ++g) {
        const std::uint32_t blobSize = ReadU32(item + 4 + 4 * g);
        // Comparing with what is left avoids an addition that could overflow, and the subtraction
        // cannot wrap because `at` stays within size.
        if (blobSize > size - at) return false;
        if (!LoadModelGroup(g, item + at, blobSize)) return false;
        at += blobSize;
    }
    return true;
}

// Appends one group to the shared model table. If group 0 has 3 models they take entries 0 to 2,
// and group 1 starts at entry 3.
bool CStageResourceManager::LoadModelGroup(std::uint32_t group, const std::uint8_t* blob, std::uint32_t size) {
    m_groupCount[group] = 0;
    m_groupStart[group] = nullptr;
    CStageRecordStream records;
    if (!records.OpenMemory(blob, size)) return false;
    const std::uint32_t count = records.GetCount();
    // Added in 64 bits, since a huge count from the file would wrap a 32-bit sum and pass. One
    // entry of the table stays unused, as a total of kModelEntries is refused.
    if (std::uint64_t{m_usedModels} + count >= kModelEntries) return false;
    if (count == 0) return true;
    // Set before the models are read; the failure branch below cuts it back to the number that
    // were.
    m_groupCount[group] = count;
    m_groupStart[group] = &m_models[m_usedModels];
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    for (std::uint32_t i = 0; i < count; ++i) {
        // The graphics lock is taken for each model in turn, so it is free between two models of a
        // long group.
        LockGraphics();
        fzgl::CModelData* model = fzgl::CModelData::CreateModelData(records.GetStream(), device, m_heap, nullptr);
        UnlockGraphics();
        if (model == nullptr) {
            // The models read so far count as used, so that the release finds them, and
            // the group holds only those: no entry of a group is ever without its model.
            m_usedModels += i;
            m_groupCount[group] = i;
            if (i == 0) m_groupStart[group] = nullptr;
            return false;
        }
        // The index is the model's place in its group and starts at 0 again for the next group.
        // Set takes a reference of its own, so the one from creation is dropped right after.
        m_groupStart[group][i].Set(model, static_cast<std::uint16_t>(i));
        fzgl::ReleaseRefLocked(model);
    }
    // Moved on after the whole group, because m_groupStart was taken from the old value and the
    // next group starts at the new one.
    m_usedModels += count;
    return true;
}

// Replaces the stage texture and lists its images in m_textureSet for the materials. Missing,
// empty or unreadable data is a failure, and the former texture is gone by then.
bool CStageResourceManager::SetStageTexture(const std::uint8_t* data, std::uint64_t size) {
    ReleaseStageTexture();
    if (data != nullptr && size != 0) m_stageTexture = CreateTexContextFromMemory(data, size);
    if (m_stageTexture == nullptr) return false;
    // Images past the set's room are not named by any material the set can serve.
    const std::uint32_t count = m_stageTexture->m_count < fzgl::MaterialTextureList::kCapacity
                                    ? m_stageTexture->m_count
                                    : fzgl::MaterialTextureList::kCapacity;
    for (std::uint32_t i = 0; i < count; ++i) m_textureSet.m_textures[i] = m_stageTexture->Slot(i);
    m_textureSet.m_count = count;
    return true;
}

void CStageResourceManager::ReleaseStageTexture() {
    // The set holds pointers to the texture's slots without references, so it is cleared before
    // the texture is released.
    m_textureSet.m_count = 0;
    for (const fzgl::S_TEXTURE_BINDING*& texture : m_textureSet.m_textures) texture = nullptr;
    if (m_stageTexture != nullptr) fzgl::ReleaseRefLocked(m_stageTexture);
    m_stageTexture = nullptr;
}

bool CStageResourceManager::SetSharedTextures(const std::uint8_t* data, std::uint64_t size) {
    ReleaseSharedTextures();
    // A stage without the item has no shared list: its kind-17 materials keep their own
    // image. An item that is there but unreadable is a damaged package.
    if (data == nullptr) return true;
    // An item of size 0 creates nothing and so counts as unreadable, unlike an absent item.
    if (size != 0) m_sharedTextures = CreateTexContextFromMemory(data, size);
    return m_sharedTextures != nullptr;
}

void CStageResourceManager::ReleaseSharedTextures() {
    if (m_sharedTextures != nullptr) fzgl::ReleaseRefLocked(m_sharedTextures);
    m_sharedTextures = nullptr;
}

// Null stands for no shared list or a negative index, so a material without a shared image can be
// asked about without a check beforehand.
const fzgl::S_TEXTURE_BINDING* CStageResourceManager::GetSharedTexture(std::int32_t index) const {
    if (m_sharedTextures == nullptr || index < 0) return nullptr;
    return m_sharedTextures->Slot(static_cast<std::uint32_t>(index));
}

void CStageResourceManager::ReleaseMotions() {
    for (fzgl::CMotionData2*& motion : m_motions) {
        if (motion != nullptr) fzgl::ReleaseRefLocked(motion);
        motion = nullptr;
    }
}

// Keeps each clip in the slot of its own number and ignores clips past kMotions. A clip that
// cannot be read leaves its slot null and the loop goes on, but the result is false: with clips 0
// and 2 good and 1 bad, slots 0 and 2 are filled and the package load stops.
bool CStageResourceManager::LoadMotions(std::uint8_t* item, std::uint64_t size) {
    ReleaseMotions();
    if (item == nullptr) return true;
    CPackedContainer clips;
    (void)clips.Attach(0, item, size);
    const std::uint32_t count = clips.GetCountHeld() < kMotions ? clips.GetCountHeld() : kMotions;
    bool all = true;
    for (std::uint32_t i = 0; i < count; ++i) {
        fzgl::CByteArrayInputStream stream;
        if (clips.GetItem(i) != nullptr && stream.Attach(clips.GetItem(i), 0, clips.GetItemSize(i)))
            m_motions[i] = fzgl::CMotionData2::CreateFromStream(&stream, nullptr);
        if (m_motions[i] == nullptr) all = false;
    }
    return all;
}

// Counts filled slots, which need not be the highest slot plus one when a clip in between failed.
std::uint32_t CStageResourceManager::CountMotions() const {
    std::uint32_t n = 0;
    for (const fzgl::CMotionData2* motion : m_motions) n += motion != nullptr ? 1 : 0;
    return n;
}

// Releases the package's contents but neither the pool nor the instance sets. It is harmless when
// nothing is loaded, which Terminate relies on.
void CStageResourceManager::ReleaseModelPackage() {
    ReleaseMotions();
    // The default context must not keep pointing into the texture released here.
    ClearPoolDefaultTexture();
    ReleaseStageTexture();
    ReleaseSharedTextures();
    EmptyGroups();
}

// Needs the groups loaded and a shader scene present; without a scene it does nothing. One model's
// failure to resolve does not stop the others.
void CStageResourceManager::BindGroupModelShaders() {
    fzgl::CScene* scene = GetModelShaderScene();
    if (scene == nullptr) return;
    for (std::uint32_t g = 0; g < kGroups; ++g)
        for (std::uint32_t i = 0; i < m_groupCount[g]; ++i)
            if (fzgl::CModelData* model = m_groupStart[g][i].model) (void)scene->ResolveModelShaders(model);
}

// Prepares a group's model for instanced drawing and gives its entry a set of instance objects for
// each view and buffer. The set reaches the entry and the manager's list after every object has
// been made, so a failure leaves neither pointing to a partial set.
bool CStageResourceManager::BuildModelInstanceSet(std::uint32_t group, std::int32_t index, std::uint32_t /*ignored*/,
                                                  std::uint32_t capacity) {
    StageModelEntry* entry = GetGroupModel(group, index);
    if (entry == nullptr || m_instanceSetCount >= kInstanceSets || capacity == 0) return false;
    fzgl::CModelData* model = entry->model;
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (model == nullptr || device == nullptr) return false;
    // A model is set up once. Later calls take the capacity stored in the model by the first,
    // whatever capacity they ask for.
    if (!entry->IsInstanced()) {
        // The copies read their world rows as texture coordinates 5-7 of stream 31.
        const std::uint32_t most = model->GetMaxInstanceCount();
        // One below the model's limit at most: a limit of 64 turns a request for 100 into 63. The
        // value 0xFFFFFFFF leaves the request as it is, and a limit of 1 gives 0, which is refused
        // below.
        const std::uint32_t count = most == 0xFFFFFFFFu || capacity < most - 1 ? capacity : most - 1;
        fzgl::S_VERTEX_ELEMENT elements[3];
        const std::uint32_t n = fzgl::MakeInstanceVertexElements(elements, 31, 5, 5, 5, 6, 5, 7);
        LockGraphics();
        const bool prepared = count != 0 && model->SetUpInstancing(elements, n, count, 0);
        UnlockGraphics();
        if (!prepared) return false;
        entry->flags |= 8;
    }
    const std::uint32_t perObject = model->m_instanceCapacity > 0 ? model->m_instanceCapacity - 1u : 0u;
    // Also keeps zero out of the division that sizes the set.
    if (perObject < 1) return false;
    void* block = m_heap->AllocAlignedZeroed(sizeof(StageModelInstanceSet), 16, fzgl::S_ALLOC_INFO{kResourceTag, 0});
    if (block == nullptr) return false;
    auto* set = new (block) StageModelInstanceSet;
    // Five objects hold 5 x perObject - 1 placements (the last index stays below 5).
    set->instanceCapacity = capacity < 5 * perObject - 1 ? capacity : 5 * perObject - 1;
    set->perObject = perObject;
    // Objects needed per view and buffer, with one to spare when the division is exact. For
    // perObject 10, a capacity of 25 gives 3 objects, and a request for 100 is cut to 49 and gives
    // 5.
    const std::uint32_t perCell = set->instanceCapacity / perObject + 1;
    bool made = true;
    LockGraphics();
    for (std::uint32_t v = 0; v < StageModelInstanceSet::kViews && made; ++v)
        for (std::uint32_t b = 0; b < StageModelInstanceSet::kBuffers && made; ++b)
            for (std::uint32_t k = 0; k < perCell && made; ++k) {
                set->objects[v][b][k] = fzgl::CModelInstanceContext::Create(device, model, 1, 0, m_heap, 0);
                made = set->objects[v][b][k] != nullptr;
                // Each object's copies are written from the stage objects' own matrices.
                if (made) set->objects[v][b][k]->SetFillCallback(FillStageInstanceTransform, false);
            }
    UnlockGraphics();
    if (!made) {
        // Release skips the slots that were not reached, so the partial set can be taken apart
        // like a whole one.
        set->Release();
        set->~StageModelInstanceSet();
        m_heap->Free(set);
        return false;
    }
    entry->instanceSet = set;
    m_instanceSets[m_instanceSetCount++] = set;
    return true;
}

// Call before placing instances for this view and buffer. The fill count belongs to the set and is
// shared by its views and buffers, so finish one pair before beginning another. It tries each
// object of a set even after one refuses, then returns false without going on to the remaining
// sets.
bool CStageResourceManager::BeginInstanceWrite(std::uint32_t view, std::uint32_t buffer) {
    if (view >= StageModelInstanceSet::kViews || buffer >= StageModelInstanceSet::kBuffers) return false;
    for (std::uint32_t i = 0; i < m_instanceSetCount; ++i) {
        StageModelInstanceSet& set = *m_instanceSets[i];
        set.ResetInstances();
        bool all = true;
        for (fzgl::CModelInstanceContext* object : set.objects[view][buffer])
            if (object != nullptr && !object->BeginWrite()) all = false;
        if (!all) return false;
    }
    return true;
}

// Counterpart of BeginInstanceWrite and to be given the same view and buffer. It visits each
// object made for the pair, including those that received no placement.
void CStageResourceManager::EndInstanceWrite(std::uint32_t view, std::uint32_t buffer) {
    if (view >= StageModelInstanceSet::kViews || buffer >= StageModelInstanceSet::kBuffers) return;
    for (std::uint32_t i = 0; i < m_instanceSetCount; ++i)
        for (fzgl::CModelInstanceContext* object : m_instanceSets[i]->objects[view][buffer]) {
            if (object == nullptr) continue;
            // The object's own address serves as the key, and the entry is taken out before
            // EndFill.
            object->RemoveEntry(reinterpret_cast<std::uintptr_t>(object));
            object->EndFill();
        }
}

StageModelEntry* CStageResourceManager::GetGroupModel(std::uint32_t group, std::int32_t index) const {
    // The negative test comes before the cast, which would turn -1 into a huge unsigned number. An
    // empty group has count 0, so its null start is not indexed.
    if (group >= kGroups || index < 0 || static_cast<std::uint32_t>(index) >= m_groupCount[group]) return nullptr;
    return &m_groupStart[group][index];
}

const StageCollisionEntry* CStageResourceManager::GetCollisionEntry(std::int32_t index) const {
    // Checked against the loaded count and not the table size, so entries left by a failed load
    // stay out of reach.
    if (index < 0 || static_cast<std::uint32_t>(index) >= m_collisionCount) return nullptr;
    return &m_collisions[index];
}
