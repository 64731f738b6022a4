#pragma once
// All actor resources are reached through one object: the six model and six texture
// managers and the motion resource manager. Scene set-up gives them budgets; the
// resource loader publishes what it builds into them; model modules and motion-node
// actions read through them. Lookups and publishing take one short lock, never held
// across a file read or a build, because the loader builds on "BackRead" while the
// actors look models up every frame.
#include "game/action/core/ActionServices.h"
#include "game/action/model/ModelRscManagers.h"
#include "game/action/model/MotionResources.h"
#include "game/action/model/StreamAllocators.h"
#include "platform/Sync.h"

#include <cstdint>

// The budget that sizes every manager, chosen by the action state flags.
struct ActionResourceBudget {
    std::uint32_t models[6] = {};   // family, arms, weapon, item, monster, billboard
    std::uint32_t textures[6] = {}; // the same order
    std::uint32_t readSets[10] = {};
    std::uint32_t cartridges = 0;
    std::uint32_t arenaBytes = 0;
    std::uint32_t motionSizes[2] = {};
    std::uint32_t loader[8] = {};
};

enum : std::uint32_t {
    kRscKindFamily = 0,
    kRscKindArms = 1,
    kRscKindWeapon = 2,
    kRscKindItem = 3,
    kRscKindMonster = 4,
    kRscKindBillboard = 5,
    kRscKindCount = 6,
};

// The budget of state flags (bit 0 or 2: battles and inactive stage worlds; bit 1:
// towns and camp); false, budget unchanged, when none of the three is set.
bool ChooseActionResourceBudget(std::uint32_t stateFlags, ActionResourceBudget* budget);

class CVeskResourceManagerSet {
public:
    CVeskResourceManagerSet();
    ~CVeskResourceManagerSet();
    CVeskResourceManagerSet(const CVeskResourceManagerSet&) = delete;
    CVeskResourceManagerSet& operator=(const CVeskResourceManagerSet&) = delete;

    // Sets every manager up by the budget, in kind order, models then textures, then
    // the motion manager.
    void Initialize(const ActionResourceBudget& budget);
    // Releases what is left and takes every manager down, in reverse.
    void Terminate();
    const ActionResourceBudget& GetBudget() const { return m_budget; }

    // The manager of an id: weapons and items by range, then billboard, monster and
    // arms by the info manager's lists, otherwise family.
    CVeskModelRscMgrBase* GetModelManager(std::int32_t modelId);
    CVeskTextureRscMgrBase* GetTextureManager(std::int32_t textureId);
    std::uint32_t GetModelManagerKind(std::int32_t modelId) const;
    std::uint32_t GetTextureManagerKind(std::int32_t textureId) const;
    CVeskModelRscMgrBase& GetModelManagerOfKind(std::uint32_t kind) { return *m_models[kind < kRscKindCount ? kind : 0]; }
    CVeskTextureRscMgrBase& GetTextureManagerOfKind(std::uint32_t kind) {
        return *m_textures[kind < kRscKindCount ? kind : 0];
    }
    CVeskFamilyModelRscMgr& GetFamilyModels() { return m_familyModels; }
    CVeskMotionRscMgr& GetMotionManager() { return m_motion; }
    // The secondary-motion slot of a body's slot 0..21 (null while the body has no
    // motion there); what it holds is null while that motion is not loaded.
    const fzgl::CMotionData2* const* GetBodySecondaryMotion(std::int32_t bodyId, std::int32_t slot) const;

    // Registers item 0 (model) and item 1 (textures) of a resource container: bit 0
    // and bit 1 for what was registered. The bytes must outlive the build.
    std::uint32_t AddModelAndTexture(void* data, std::uint32_t size, std::int32_t modelId, std::int32_t textureId);
    // Builds every initialised list; true when all are built. Every list is built
    // even after one reports false.
    bool BuildModelsAndTextures();
    bool AddCartridgeData(void* data, std::uint32_t size, std::int32_t packIndex) {
        return m_motion.AddCartridgeData(data, size, packIndex);
    }
    bool CanLoadMotionPack(std::int32_t packIndex) const { return m_motion.CanLoadMotionPack(packIndex); }
    bool ResolveAllShaders();

    // Build, then publish: the loader's background path.
    bool PublishModel(std::int32_t modelId, CVeskModelRscData* record);
    bool PublishTexture(std::int32_t textureId, CVeskTextureRscData* record);
    bool PublishCartridge(std::int32_t packIndex, CVeskMotionCartridgeData* cartridge);
    void ReleaseModel(std::int32_t modelId);
    void ReleaseTexture(std::int32_t textureId);
    void ReleaseCartridge(std::int32_t packIndex);

    // Locked lookups for the actors.
    fzgl::CModelData* FindModel(std::int32_t modelId);
    fzgl::CDX11TexContext* FindTexture(std::int32_t textureId);
    // The weapon texture manager's texture of the id, whatever range the id is in.
    fzgl::CDX11TexContext* FindWeaponTexture(std::int32_t textureId);
    const CVeskMotionCartridgeData* FindCartridge(std::int32_t packIndex);
    // The entry counts of the lists, for tests and the log.
    std::uint32_t CountModels();
    std::uint32_t CountTextures();

    plat::CriticalSection& GetLock() { return m_lock; }

    // The stream allocators (four vertex, two index): null until given a buffer.
    static constexpr std::uint32_t kVertexStreamAllocators = 4;
    static constexpr std::uint32_t kIndexStreamAllocators = 2;
    CVeskVertexStreamAllocator* GetVertexStreamAllocator(std::uint32_t i);
    CVeskIndexStreamAllocator* GetIndexStreamAllocator(std::uint32_t i);
    // Whether an allocator wants compaction; no compaction step runs while one does.
    bool NeedsCompaction() const;
    bool AreStreamsIdle() const { return !NeedsCompaction(); }
    // One compaction step of every allocator that wants one (the main thread, between
    // loader cycles); true when any changed.
    bool CompactAll(std::uint64_t frameCount);

private:
    template <class TList>
    void ReleaseFrom(TList* list, std::int32_t id);

    CVeskFamilyModelRscMgr m_familyModels;
    CVeskArmsModelRscMgr m_armsModels;
    CVeskWeaponModelRscMgr m_weaponModels;
    CVeskItemModelRscMgr m_itemModels;
    CVeskMonsterModelRscMgr m_monsterModels;
    CVeskBillboardModelRscMgr m_billboardModels;
    CVeskFamilyTextureRscMgr m_familyTextures;
    CVeskArmsTextureRscMgr m_armsTextures;
    CVeskWeaponTextureRscMgr m_weaponTextures;
    CVeskItemTextureRscMgr m_itemTextures;
    CVeskMonsterTextureRscMgr m_monsterTextures;
    CVeskBillboardTextureRscMgr m_billboardTextures;
    CVeskMotionRscMgr m_motion;
    CVeskVertexStreamAllocator m_vertexStreams[kVertexStreamAllocators];
    CVeskIndexStreamAllocator m_indexStreams[kIndexStreamAllocators];
    CVeskModelRscMgrBase* m_models[kRscKindCount];
    CVeskTextureRscMgrBase* m_textures[kRscKindCount];
    ActionResourceBudget m_budget;
    plat::CriticalSection m_lock;
};

// The set start-up creates and the loader fills; null before start-up.
CVeskResourceManagerSet* GetResourceManagerSet();
