#pragma once
// The resources every placed stage model draws from, loaded once per stage: the model
// data of up to four model groups, the stage's collision objects, one stage texture, the
// motion clips of stage models and the shared texture list. Loads are synchronous;
// tables and model data live in the manager's own 1.5 MB heap.
#include "engine/shader/SceneInputs.h"

#include <cstdint>

namespace fzgl {
class CDX11CriticalSection;
class CDX11TexContext;
class CExclusiveSafeMemoryAllocator;
class CModelData;
class CModelInstanceContext;
class CMotionData2;
class CShapeSetResource;
class IMemoryAllocator;
struct S_TEXTURE_BINDING;
} // namespace fzgl

class CStageTexturePool;
struct StageTexturePoolUser;

// One model of a group. Flag bits 0-2 are the model's properties, computed when the entry
// is filled: 1 any of its physics, cloth or extra sub-blocks, 2 a material with a shared
// (kind 17) texture, 4 one with an emission (kind 19) map; bit 3 instancing prepared.
struct StageModelEntry {
    static constexpr std::uint16_t kEmpty = 0xFFFF;
    void Set(fzgl::CModelData* model, std::uint16_t index);
    void Empty();
    bool TestFlagBit0() const { return (flags & 1u) != 0; }
    bool TestFlagBit1() const { return (flags & 2u) != 0; }
    bool TestFlagBit2() const { return (flags & 4u) != 0; }
    bool IsInstanced() const { return (flags & 8u) != 0; }

    fzgl::CModelData* model = nullptr;
    void* instanceSet = nullptr;
    std::uint16_t index = kEmpty;
    std::uint16_t flags = 0;
};

// The instance objects one instanced group model draws its placements through, per view
// (2), render buffer (3) and object (at most 5), and the frame's count of placements.
struct StageModelInstanceSet {
    static constexpr std::uint32_t kViews = 2;
    static constexpr std::uint32_t kBuffers = 3;
    static constexpr std::uint32_t kObjects = 5;

    // Counts the placement; true when it still fits the frame's capacity.
    bool TakeInstance() { return usedInstances++ < instanceCapacity; }
    // The object the placement counted last draws through (null outside the table).
    fzgl::CModelInstanceContext* GetInstanceObject(std::uint32_t view, std::uint32_t buffer) const;
    void ResetInstances() { usedInstances = 0; }
    void Release();

    fzgl::CModelInstanceContext* objects[kViews][kBuffers][kObjects] = {};
    std::uint32_t instanceCapacity = 0;
    std::uint32_t usedInstances = 0;
    std::uint32_t perObject = 0;
};

struct StageCollisionEntry {
    void Empty();
    fzgl::CShapeSetResource* object = nullptr;
    std::uint32_t index = 0xFFFFFFFFu;
    std::uint32_t elementCount = 0;
};

class CStageResourceManager {
public:
    static constexpr std::uint32_t kHeapBytes = 0x180000;
    static constexpr std::uint32_t kModelEntries = 1024;
    static constexpr std::uint32_t kCollisionEntries = 1024;
    static constexpr std::uint32_t kGroups = 4;
    static constexpr std::uint32_t kMotions = 128;
    static constexpr std::uint32_t kInstanceSets = 16;
    static constexpr std::int32_t kModelPackageBase = 326;
    static constexpr std::int32_t kCollisionFileBase = 386;
    static constexpr std::int32_t kTexturePoolBase = 566;

    static void Create();
    static void Destroy();
    static CStageResourceManager* Get();

    // Builds the heap, the tables and the job queue; a second call starts from empty.
    bool Initialize();
    void Terminate();
    bool IsReady() const { return true; }
    // The collision file (386 + s), then the model package (326 + s).
    bool Load(std::uint32_t stageId);
    void Unload();
    void ReleaseModelPackage();
    void ReleaseCollisionObjects();
    // The pool package (566 + s) given to the stage object manager's model slots; false
    // without a pool or when the package cannot be read.
    bool LoadTexturePool(std::uint32_t stageId, StageTexturePoolUser* users, std::uint32_t userCount);
    fzgl::CDX11TexContext* GetPoolDefaultTexture() const;
    void ClearPoolDefaultTexture();
    CStageTexturePool* GetTexturePool() const { return m_pool; }
    // Instancing for one group model and its set of instance objects: the capacity is
    // clamped to what five objects hold (5 x per object - 1); a model whose objects hold
    // fewer than two instances, a full list (16) or an index outside the group: false.
    bool BuildModelInstanceSet(std::uint32_t group, std::int32_t index, std::uint32_t ignored, std::uint32_t capacity);
    bool BeginInstanceWrite(std::uint32_t view, std::uint32_t buffer);
    void EndInstanceWrite(std::uint32_t view, std::uint32_t buffer);
    std::uint32_t GetInstanceSetCount() const { return m_instanceSetCount; }
    // Every group model's materials bound to the shaders of the model shader scene.
    void BindGroupModelShaders();

    // The readers on bytes in memory (the loads call them with the archive's entries).
    bool ParseCollisionFile(const std::uint8_t* data, std::uint32_t size);
    bool LoadModelPackageBytes(std::uint8_t* data, std::uint64_t size);

    StageModelEntry* GetGroupModel(std::uint32_t group, std::int32_t index) const;
    std::uint32_t GetGroupModelCount(std::uint32_t group) const { return group < kGroups ? m_groupCount[group] : 0; }
    const StageCollisionEntry* GetCollisionEntry(std::int32_t index) const;
    std::uint32_t GetCollisionCount() const { return m_collisionCount; }
    fzgl::CDX11TexContext* GetStageTexture() const { return m_stageTexture; }
    // The stage texture's images as the texture set every placed model draws with (its
    // materials name them by index); null while no stage texture is loaded.
    fzgl::MaterialTextureList* GetStageTextureSet() { return m_stageTexture != nullptr ? &m_textureSet : nullptr; }
    // The stage's shared list (item 3 of the model package): the images a material of
    // kind 17 draws, chosen per object by index. Null while the stage has no list; an
    // entry is null outside the list.
    fzgl::CDX11TexContext* GetSharedTextures() const { return m_sharedTextures; }
    const fzgl::S_TEXTURE_BINDING* GetSharedTexture(std::int32_t index) const;
    // Null outside the table or where the clip is missing.
    fzgl::CMotionData2* GetMotion(std::uint32_t index) const { return index < kMotions ? m_motions[index] : nullptr; }
    std::uint32_t CountMotions() const;
    std::uint32_t GetUsedModelEntries() const { return m_usedModels; }
    fzgl::IMemoryAllocator* GetHeap() const;

private:
    bool LoadCollisionObjects(std::uint32_t stageId);
    bool LoadModelPackage(std::uint32_t stageId);
    bool LoadModelGroups(const std::uint8_t* item, std::uint64_t size);
    bool LoadModelGroup(std::uint32_t group, const std::uint8_t* blob, std::uint32_t size);
    bool SetStageTexture(const std::uint8_t* data, std::uint64_t size);
    void ReleaseStageTexture();
    bool SetSharedTextures(const std::uint8_t* data, std::uint64_t size);
    void ReleaseSharedTextures();
    bool LoadMotions(std::uint8_t* item, std::uint64_t size);
    void EmptyGroups();
    void ReleaseMotions();

    void* m_heapBlock = nullptr;
    StageCollisionEntry* m_collisions = nullptr;
    StageModelEntry* m_models = nullptr;
    StageModelEntry* m_groupStart[kGroups] = {};
    fzgl::CDX11TexContext* m_stageTexture = nullptr;
    // Borrows the stage texture's slots: emptied whenever the texture is let go.
    fzgl::MaterialTextureList m_textureSet;
    fzgl::CDX11TexContext* m_sharedTextures = nullptr;
    fzgl::CMotionData2* m_motions[kMotions] = {};
    CStageTexturePool* m_pool = nullptr;
    StageModelInstanceSet* m_instanceSets[kInstanceSets] = {};
    std::uint32_t m_instanceSetCount = 0;
    std::uint32_t m_usedModels = 0;
    std::uint32_t m_groupCount[kGroups] = {};
    std::uint32_t m_collisionCount = 0;
    fzgl::CDX11CriticalSection* m_heapLock = nullptr;
    fzgl::CExclusiveSafeMemoryAllocator* m_heap = nullptr;
};

inline CStageResourceManager* GetStageResourceManager() { return CStageResourceManager::Get(); }
