/*
 * Sets up, fills, searches and tears down the managers that hold models, textures and motion data.
 * An id is first turned into a kind, the kind indexes a table of manager pointers, and the call is
 * forwarded to that manager. Registration, publishing, lookup and release of models and textures
 * all choose the manager this way, so an id has to resolve to the same kind for as long as its
 * entry exists. Initialize and Terminate take no lock themselves, so no other thread may be using
 * the set while they run.
 */
#include "game/action/model/ResourceManagerSet.h"

#include "game/action/core/ActionSystem.h"
#include "game/data/ModelResourceFixData.h"
#include "game/main/PackedContainer.h"

namespace {

// Columns follow the kRscKind order, and each number serves as both the model and the texture
// count of its kind. Column 2 is weapons, for example: 48 in the first table, 60 in the second.
constexpr std::uint32_t kBudgetA[6] = {42, 2, 48, 40, 60, 36};
constexpr std::uint32_t kBudgetB[6] = {90, 10, 60, 40, 10, 0};
constexpr std::uint32_t kLoaderA[8] = {100, 2, 12, 0, 2, 40, 40, 30};
constexpr std::uint32_t kLoaderB[8] = {0, 2, 70, 0, 10, 100, 1, 30};

// The info manager's list of each kind tested by id: billboard, monster, arms.
constexpr std::uint32_t kListKinds[3][2] = {{CVeskModelTextureRscInfoMgr::kBillboard, kRscKindBillboard},
                                            {CVeskModelTextureRscInfoMgr::kMonster, kRscKindMonster},
                                            {CVeskModelTextureRscInfoMgr::kArms, kRscKindArms}};

} // namespace

// Bits 0 and 2 take precedence over bit 1: flags 0x3 select the first set of tables, 0x2 alone the
// second, and 0x8 returns false before the budget is touched.
bool ChooseActionResourceBudget(std::uint32_t stateFlags, ActionResourceBudget* budget) {
    const bool stateA = (stateFlags & 0x5u) != 0;
    if (!stateA && (stateFlags & 0x2u) == 0) return false;
    *budget = ActionResourceBudget{};
    for (std::uint32_t k = 0; k < 6; ++k) budget->models[k] = budget->textures[k] = stateA ? kBudgetA[k] : kBudgetB[k];
    budget->cartridges = stateA ? 25 : 30;
    budget->arenaBytes = 2097152;
    // In MiB the two sizes are 39 and 1 for the first state, 15 and 3 for the second. The readSets
    // are not filled here and stay zero from the reset above.
    budget->motionSizes[0] = stateA ? 40894464 : 15728640;
    budget->motionSizes[1] = stateA ? 1048576 : 3145728;
    for (std::uint32_t k = 0; k < 8; ++k) budget->loader[k] = stateA ? kLoaderA[k] : kLoaderB[k];
    return true;
}

// Both tables are indexed by kRscKind values, so their order must match that enum. They point at
// this object's own members, which a member-wise copy would leave pointing into the source object.
CVeskResourceManagerSet::CVeskResourceManagerSet()
    : m_models{&m_familyModels, &m_armsModels, &m_weaponModels, &m_itemModels, &m_monsterModels, &m_billboardModels},
      m_textures{&m_familyTextures, &m_armsTextures,   &m_weaponTextures,
                 &m_itemTextures,   &m_monsterTextures, &m_billboardTextures} {
    m_lock.Initialize();
}

CVeskResourceManagerSet::~CVeskResourceManagerSet() {
    Terminate();
    m_lock.Delete();
}

void CVeskResourceManagerSet::Initialize(const ActionResourceBudget& budget) {
    // Makes a repeated Initialize start from empty managers instead of setting up over live
    // entries.
    Terminate();
    m_budget = budget;
    for (std::uint32_t k = 0; k < kRscKindCount; ++k) m_models[k]->Setup(budget.models[k], 0, nullptr);
    for (std::uint32_t k = 0; k < kRscKindCount; ++k) m_textures[k]->Setup(budget.textures[k], 0);
    m_motion.Initialize(budget.cartridges, budget.arenaBytes);
}

void CVeskResourceManagerSet::Terminate() {
    // The constructor leads to no set-up, so this also runs on managers that were never given a
    // budget, both from the first Initialize and from the destructor.
    for (CVeskVertexStreamAllocator& allocator : m_vertexStreams) allocator.TermStreamAllocator();
    for (CVeskIndexStreamAllocator& allocator : m_indexStreams) allocator.TermStreamAllocator();
    m_motion.Terminate();
    // Entries still registered are released first, so no model outlives its memory.
    for (std::uint32_t k = kRscKindCount; k > 0; --k) {
        // k runs from 6 down to 1 and is used as k - 1, because an unsigned counter tested with >=
        // 0 would never end the loop.
        CVeskTextureRscMgrBase& textures = *m_textures[k - 1];
        // A negative id marks an entry that is not in use, so only registered ones are released.
        for (std::uint32_t i = 0; i < textures.GetCapacity(); ++i)
            if (textures.GetEntry(i)->id >= 0) textures.Release(textures.GetEntry(i)->id);
        textures.Terminate();
    }
    // Models go only after the textures of all kinds are gone.
    for (std::uint32_t k = kRscKindCount; k > 0; --k) {
        CVeskModelRscMgrBase& models = *m_models[k - 1];
        for (std::uint32_t i = 0; i < models.GetCapacity(); ++i)
            if (models.GetEntry(i)->id >= 0) models.Release(models.GetEntry(i)->id);
        models.Terminate();
    }
    m_budget = ActionResourceBudget{};
}

CVeskVertexStreamAllocator* CVeskResourceManagerSet::GetVertexStreamAllocator(std::uint32_t i) {
    // The range test comes first, so an index past the end never reaches the array.
    return i < kVertexStreamAllocators && m_vertexStreams[i].IsGiven() ? &m_vertexStreams[i] : nullptr;
}

CVeskIndexStreamAllocator* CVeskResourceManagerSet::GetIndexStreamAllocator(std::uint32_t i) {
    return i < kIndexStreamAllocators && m_indexStreams[i].IsGiven() ? &m_indexStreams[i] : nullptr;
}

bool CVeskResourceManagerSet::NeedsCompaction() const {
    for (const CVeskVertexStreamAllocator& allocator : m_vertexStreams)
        if (allocator.IsBusy()) return true;
    for (const CVeskIndexStreamAllocator& allocator : m_indexStreams)
        if (allocator.IsBusy()) return true;
    return false;
}

bool CVeskResourceManagerSet::CompactAll(std::uint64_t frameCount) {
    bool changed = false;
    // The call stands left of the || so that every busy allocator gets its step even after an
    // earlier one reported a change; the other way round, the first true would skip the rest.
    for (CVeskVertexStreamAllocator& allocator : m_vertexStreams)
        if (allocator.IsBusy()) changed = allocator.CompactStreams(frameCount) || changed;
    for (CVeskIndexStreamAllocator& allocator : m_indexStreams)
        if (allocator.IsBusy()) changed = allocator.CompactStreams(frameCount) || changed;
    return changed;
}

// The ranges are half-open and win over the lists: 1099 is a weapon, 1100 an item, and 1200 goes
// on to the lists. Without an info manager, every id outside the two ranges counts as family, so
// the answer for an arms, monster or billboard id depends on that manager being present.
std::uint32_t CVeskResourceManagerSet::GetModelManagerKind(std::int32_t modelId) const {
    if (modelId >= 700 && modelId < 1100) return kRscKindWeapon;
    if (modelId >= 1100 && modelId < 1200) return kRscKindItem;
    if (const CVeskModelTextureRscInfoMgr* info = GetModelTextureRscInfo()) {
        // The first match wins, so an id in both the billboard and the monster list is a
        // billboard.
        for (const auto& pair : kListKinds)
            if (info->IsModelInCategory(pair[0], static_cast<std::uint32_t>(modelId))) return pair[1];
    }
    return kRscKindFamily;
}

std::uint32_t CVeskResourceManagerSet::GetTextureManagerKind(std::int32_t textureId) const {
    if (textureId >= 700 && textureId < 1100) return kRscKindWeapon;
    if (textureId >= 1100 && textureId < 1200) return kRscKindItem;
    if (const CVeskModelTextureRscInfoMgr* info = GetModelTextureRscInfo()) {
        for (const auto& pair : kListKinds)
            if (info->IsTextureInCategory(pair[0], static_cast<std::uint32_t>(textureId))) return pair[1];
    }
    return kRscKindFamily;
}

CVeskModelRscMgrBase* CVeskResourceManagerSet::GetModelManager(std::int32_t modelId) {
    // The kind is one of the six constants, so the result is never null. This takes no lock; the
    // callers here already hold it.
    return m_models[GetModelManagerKind(modelId)];
}

CVeskTextureRscMgrBase* CVeskResourceManagerSet::GetTextureManager(std::int32_t textureId) {
    return m_textures[GetTextureManagerKind(textureId)];
}

std::uint32_t CVeskResourceManagerSet::AddModelAndTexture(void* data, std::uint32_t size, std::int32_t modelId,
                                                          std::int32_t textureId) {
    CPackedContainer file;
    file.Attach(0, data, size);
    std::uint32_t bits = 0;
    plat::Lock lock(m_lock);
    // The two halves are independent: a missing or refused model does not stop the texture, so the
    // result can be 2 alone, or 3 for both. Ids outside 0 to 1499 and empty items are skipped
    // without a call to Add.
    if (modelId >= 0 && modelId < 1500 && file.GetItemSize(0) != 0 && file.GetItem(0) != nullptr &&
        GetModelManager(modelId)->Add(file.GetItem(0), file.GetItemSize(0), modelId, 0xFFFFFFFFu))
        bits |= 1;
    if (textureId >= 0 && textureId < 1500 && file.GetItemSize(1) != 0 && file.GetItem(1) != nullptr &&
        GetTextureManager(textureId)->Add(file.GetItem(1), file.GetItemSize(1), textureId, 0xFFFFFFFFu))
        bits |= 2;
    return bits;
}

bool CVeskResourceManagerSet::BuildModelsAndTextures() {
    // Held through every build, so lookups on other threads wait until all lists are done. The
    // Publish methods hold it only while a finished record is handed over.
    plat::Lock lock(m_lock);
    bool result = true;
    for (std::uint32_t k = 0; k < kRscKindCount; ++k) {
        // Build is called before result is tested, so one failure does not stop the others. A
        // manager that is not initialised is passed over and does not make the result false.
        if (m_models[k]->IsInitialized()) result = m_models[k]->Build() && result;
        if (m_textures[k]->IsInitialized()) result = m_textures[k]->Build() && result;
    }
    return result;
}

bool CVeskResourceManagerSet::ResolveAllShaders() {
    plat::Lock lock(m_lock);
    bool result = true;
    for (CVeskModelRscMgrBase* models : m_models) result = models->ResolveShaders() && result;
    return result;
}

bool CVeskResourceManagerSet::PublishModel(std::int32_t modelId, CVeskModelRscData* record) {
    plat::Lock lock(m_lock);
    return GetModelManager(modelId)->AddBuilt(record, modelId);
}

bool CVeskResourceManagerSet::PublishTexture(std::int32_t textureId, CVeskTextureRscData* record) {
    plat::Lock lock(m_lock);
    return GetTextureManager(textureId)->AddBuilt(record, textureId);
}

bool CVeskResourceManagerSet::PublishCartridge(std::int32_t packIndex, CVeskMotionCartridgeData* cartridge) {
    plat::Lock lock(m_lock);
    return m_motion.AddBuilt(cartridge, packIndex);
}

// The entry leaves the list under the lock; its record is destroyed outside it.
template <class TList>
void CVeskResourceManagerSet::ReleaseFrom(TList* list, std::int32_t id) {
    // Takes the list's own record pointer type without calling TakeBuilt, which lets one template
    // serve models, textures and cartridges.
    decltype(list->TakeBuilt(id)) record = nullptr;
    {
        plat::Lock lock(m_lock);
        record = list->TakeBuilt(id);
        // With no built record to take, the entry is released in place, still under the lock.
        if (record == nullptr) list->Release(id);
    }
    if (record != nullptr) list->Destroy(record, id);
}

void CVeskResourceManagerSet::ReleaseModel(std::int32_t modelId) {
    CVeskModelRscMgrBase* models = nullptr;
    {
        // This inner scope ends before ReleaseFrom takes the lock itself; otherwise the record
        // would be destroyed with the lock still held. The pointer stays good in between because
        // the managers are members of this set.
        plat::Lock lock(m_lock);
        models = GetModelManager(modelId);
    }
    ReleaseFrom(models, modelId);
}

void CVeskResourceManagerSet::ReleaseTexture(std::int32_t textureId) {
    CVeskTextureRscMgrBase* textures = nullptr;
    {
        plat::Lock lock(m_lock);
        textures = GetTextureManager(textureId);
    }
    ReleaseFrom(textures, textureId);
}

void CVeskResourceManagerSet::ReleaseCartridge(std::int32_t packIndex) { ReleaseFrom(&m_motion, packIndex); }

fzgl::CModelData* CVeskResourceManagerSet::FindModel(std::int32_t modelId) {
    // The lock covers the search, not the caller's later use of the returned pointer.
    plat::Lock lock(m_lock);
    return GetModelManager(modelId)->FindModel(modelId);
}

fzgl::CDX11TexContext* CVeskResourceManagerSet::FindTexture(std::int32_t textureId) {
    plat::Lock lock(m_lock);
    return GetTextureManager(textureId)->FindTexture(textureId);
}

fzgl::CDX11TexContext* CVeskResourceManagerSet::FindWeaponTexture(std::int32_t textureId) {
    plat::Lock lock(m_lock);
    return m_weaponTextures.FindTexture(textureId);
}

const CVeskMotionCartridgeData* CVeskResourceManagerSet::FindCartridge(std::int32_t packIndex) {
    plat::Lock lock(m_lock);
    return m_motion.FindCartridge(packIndex);
}

std::uint32_t CVeskResourceManagerSet::CountModels() {
    plat::Lock lock(m_lock);
    std::uint32_t count = 0;
    for (CVeskModelRscMgrBase* models : m_models) count += models->GetCount();
    return count;
}

std::uint32_t CVeskResourceManagerSet::CountTextures() {
    plat::Lock lock(m_lock);
    std::uint32_t count = 0;
    for (CVeskTextureRscMgrBase* textures : m_textures) count += textures->GetCount();
    return count;
}

const fzgl::CMotionData2* const* CVeskResourceManagerSet::GetBodySecondaryMotion(std::int32_t bodyId,
                                                                                 std::int32_t slot) const {
    constexpr std::int32_t kBodies = 300;
    constexpr std::int32_t kLastSlot = 21;
    if (bodyId < 0 || bodyId >= kBodies || slot < 0 || slot > kLastSlot) return nullptr;
    const CAllBodyModelResourceData* table = CAllBodyModelResourceData::GetInstance();
    const CBodyModelResourceData* body = table != nullptr ? table->GetById(bodyId) : nullptr;
    if (body == nullptr || !body->HasResourceSlot(static_cast<std::uint32_t>(slot))) return nullptr;
    // The slot is read only after HasResourceSlot has accepted it, since the cast to 16 bits would
    // turn a negative value into a valid-looking id: -1 would become 65535.
    const auto id = static_cast<std::uint16_t>(body->GetResourceSlot(static_cast<std::uint32_t>(slot)));
    return m_motion.GetSecondarySlot(id);
}
