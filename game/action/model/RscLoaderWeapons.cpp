// Weapon and item infos: one per weapon id, whatever slot asks for it, its models from
// the weapon record's model ids (resource 700 + id) in the weapon category; one per
// item id, its model resource 1100 + id in the item category.
#include "game/action/model/ResourceManagerSet.h"
#include "game/action/model/RscLoader.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/ModelResourceFixData.h"

namespace {

// Keeps one info per requested weapon or item and loads and releases their models. Weapon requests
// take the lock, then run their Now half at once or are stored while a batch runs; item requests
// only mark a free info. CollectWeaponResourceIds turns a weapon id into resource ids, and load,
// release and the readiness check share that list, so they agree on which models count. Readiness
// can also come from a character or monster that holds the same weapon or item.
constexpr std::int32_t kWeaponIdLimit = 200;
constexpr std::uint16_t kWeaponModelLimit = 400;
constexpr std::int32_t kWeaponModelBase = 700;
constexpr std::uint32_t kWeaponModels = 4;
constexpr std::uint32_t kWeaponCategory = 2;
constexpr std::uint32_t kItemCategory = 3;
constexpr std::int32_t kItemModelBase = 1100;

// The ids of item `itemId`'s model; false for an item past 99 or without list entries.
bool ItemModelIds(std::int32_t itemId, SVeskUnitResourceIds* ids) {
    *ids = SVeskUnitResourceIds{};
    if (itemId < 0 || itemId > 99) return false;
    ids->resourceId = kItemModelBase + itemId;
    ids->modelId = GetFirstRegistrationId(ids->resourceId);
    ids->textureId = GetSecondRegistrationId(ids->resourceId);
    return ids->modelId >= 0 && ids->modelId < 1500 && ids->textureId >= 0 && ids->textureId < 1500;
}

std::uint32_t WeaponPart(std::uint32_t slot) { return slot == 0 ? RSC_PART_WEAPON0 : RSC_PART_WEAPON1; }

// The ids of the weapon's model `i`; false when the record has none there.
bool WeaponModelIds(const CWeaponFixData& weapon, std::uint32_t i, SVeskUnitResourceIds* ids) {
    *ids = SVeskUnitResourceIds{};
    // The limit keeps weapon models below the items: 700 + 399 is 1099, while 400 would already be
    // the resource of item 0.
    if (weapon.modelIds[i] >= kWeaponModelLimit) return false;
    ids->resourceId = kWeaponModelBase + weapon.modelIds[i];
    ids->modelId = GetFirstRegistrationId(ids->resourceId);
    ids->textureId = GetSecondRegistrationId(ids->resourceId);
    return ids->modelId >= 0 && ids->modelId < 1500 && ids->textureId >= 0 && ids->textureId < 1500;
}

const CWeaponFixData* WeaponRecord(std::int32_t weaponId) {
    const CAllWeaponFixData* weapons = CAllWeaponFixData::GetInstance();
    return weaponId >= 0 && weaponId < kWeaponIdLimit && weapons != nullptr ? weapons->GetById(weaponId) : nullptr;
}

} // namespace

// Packs the usable ids to the front of out, which needs room for four. Model ids 12, 400, 30 and
// 400 give 712 and 730 and a count of 2, if both are registered. An unknown weapon gives 0, just
// like a known one without usable models, so callers that must tell them apart check WeaponRecord.
std::uint32_t CollectWeaponResourceIds(std::int32_t* out, std::int32_t weaponId) {
    const CWeaponFixData* weapon = WeaponRecord(weaponId);
    if (weapon == nullptr) return 0;
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < kWeaponModels; ++i) {
        SVeskUnitResourceIds ids;
        if (WeaponModelIds(*weapon, i, &ids)) out[count++] = ids.resourceId;
    }
    return count;
}

CVeskWeaponRscInfo* CVeskRscLoader::FindWeaponInfo(std::int32_t weaponId) {
    for (CVeskWeaponRscInfo& weapon : m_weapons)
        if (weapon.IsValid() && weapon.weaponId == weaponId) return &weapon;
    return nullptr;
}

void CVeskRscLoader::RequestWeapon(std::int32_t weaponId, std::uint32_t slot, bool queueNow) {
    plat::Lock lock(m_lock);
    // The id is checked before the request can be stored, so one out of range takes up no deferred
    // entry.
    if (!m_initialised || weaponId < 0 || weaponId >= kWeaponIdLimit) return;
    if (!IsBatchRunning()) {
        RequestWeaponNow(weaponId, slot, queueNow);
        return;
    }
    if (m_deferredCount < kDeferredCapacity) m_deferred[m_deferredCount++] = {CUnitKey{}, slot, false, queueNow, weaponId};
}

void CVeskRscLoader::ReleaseWeapon(std::int32_t weaponId, std::uint32_t slot) {
    plat::Lock lock(m_lock);
    if (!m_initialised) return;
    if (!IsBatchRunning()) {
        ReleaseWeaponNow(weaponId, slot);
        return;
    }
    if (m_deferredCount < kDeferredCapacity) m_deferred[m_deferredCount++] = {CUnitKey{}, slot, true, false, weaponId};
}

void CVeskRscLoader::RequestWeaponNow(std::int32_t weaponId, std::uint32_t slot, bool queueNow) {
    // A weapon that already has an info is left as it is, even when another slot asks. When no
    // info is free, the request is dropped.
    if (FindWeaponInfo(weaponId) != nullptr) return;
    for (CVeskWeaponRscInfo& weapon : m_weapons) {
        if (weapon.IsValid()) continue;
        weapon.weaponId = weaponId;
        weapon.flags.Set(CVeskRscFlag::Bit(kRscGroupRequested, WeaponPart(slot)));
        if (queueNow) {
            weapon.flags.Set(CVeskRscFlag::Bit(kRscGroupPass, WeaponPart(slot)));
            QueueOp(kOpLoad, &weapon);
        }
        return;
    }
}

void CVeskRscLoader::ReleaseWeaponNow(std::int32_t weaponId, std::uint32_t slot) {
    CVeskWeaponRscInfo* weapon = FindWeaponInfo(weaponId);
    // The pass bit is set only once QueueOp has accepted the release.
    if (weapon == nullptr || !QueueOp(kOpRelease, weapon)) return;
    weapon->flags.Set(CVeskRscFlag::Bit(kRscGroupPass, WeaponPart(slot)));
}

bool CVeskRscLoader::IsWeaponReady(std::int32_t weaponId) const {
    plat::Lock lock(m_lock);
    // The weapon's own info decides if it is not queued, even when the answer is no; only a
    // missing or queued one leads on to the characters.
    for (const CVeskWeaponRscInfo& weapon : m_weapons)
        if (weapon.IsValid() && weapon.weaponId == weaponId && !weapon.flags.Test(CVeskRscFlag::kQueued))
            return weapon.flags.IsReady();
    // Else a character that holds the weapon with all its models in memory.
    for (std::uint32_t i = 0; i < m_characterCount; ++i) {
        const CVeskCharacterRscInfo& info = m_characters[i];
        if (!info.IsValid() || info.flags.Test(CVeskRscFlag::kQueued)) continue;
        if ((info.loaded.weapons[0] == weaponId || info.loaded.weapons[1] == weaponId) &&
            AreWeaponModelsReferenced(weaponId))
            return info.flags.IsReady();
    }
    return false;
}

bool CVeskRscLoader::IsModelReferenced(std::int32_t resourceId) const {
    // A model counts only together with its texture: either one unregistered or unreferenced makes
    // the answer false.
    const std::int32_t model = GetFirstRegistrationId(resourceId), texture = GetSecondRegistrationId(resourceId);
    return model >= 0 && texture >= 0 && m_refs.models.IsReferenced(static_cast<std::uint32_t>(model)) &&
           m_refs.textures.IsReferenced(static_cast<std::uint32_t>(texture));
}

// The models the load takes: one without a registration is skipped there, so it is
// not waited for here either (else a character holding the weapon is never ready).
bool CVeskRscLoader::AreWeaponModelsReferenced(std::int32_t weaponId) const {
    // Without this test an unknown weapon would yield an empty list and pass as fully loaded.
    if (WeaponRecord(weaponId) == nullptr) return false;
    std::int32_t ids[kWeaponModels] = {};
    const std::uint32_t count = CollectWeaponResourceIds(ids, weaponId);
    for (std::uint32_t i = 0; i < count; ++i)
        if (!IsModelReferenced(ids[i])) return false;
    return true;
}

std::uint32_t CVeskRscLoader::CountWeaponInfos() const {
    plat::Lock lock(m_lock);
    std::uint32_t count = 0;
    for (const CVeskWeaponRscInfo& weapon : m_weapons) count += weapon.IsValid() ? 1 : 0;
    return count;
}

bool CVeskRscLoader::LoadWeaponModels(std::int32_t weaponId) {
    if (WeaponRecord(weaponId) == nullptr) return false;
    std::int32_t ids[kWeaponModels] = {};
    const std::uint32_t count = CollectWeaponResourceIds(ids, weaponId);
    // All or nothing: if ids[2] fails, ids[1] and then ids[0] are released before returning. A
    // known weapon without usable models loads nothing and succeeds.
    for (std::uint32_t i = 0; i < count; ++i) {
        if (LoadCategoryModel(ids[i], kWeaponCategory)) continue;
        while (i > 0) ReleaseCategoryModel(ids[--i], kWeaponCategory);
        return false;
    }
    return true;
}

void CVeskRscLoader::ReleaseWeaponModels(std::int32_t weaponId) {
    std::int32_t ids[kWeaponModels] = {};
    // The list is built again from the record, so it must still match the one the load used, or
    // references would be left over.
    const std::uint32_t count = CollectWeaponResourceIds(ids, weaponId);
    for (std::uint32_t i = 0; i < count; ++i) ReleaseCategoryModel(ids[i], kWeaponCategory);
}

void CVeskRscLoader::RequestItem(std::int32_t itemId) {
    plat::Lock lock(m_lock);
    if (!m_initialised || itemId < 0 || itemId > 99) return;
    // The whole list is searched for the id before a free info is taken; stopping at the first
    // free one could miss a match further on and store the item twice.
    for (std::uint32_t i = 0; i < m_itemCount; ++i)
        if (m_items[i].IsValid() && m_items[i].itemId == itemId) return;
    for (std::uint32_t i = 0; i < m_itemCount; ++i) {
        if (m_items[i].IsValid()) continue;
        m_items[i].itemId = itemId;
        // Only the requested bit is set; nothing is queued here.
        m_items[i].flags.Set(CVeskRscFlag::Bit(kRscGroupRequested, RSC_PART_ITEM));
        return;
    }
}

bool CVeskRscLoader::IsItemReady(std::int32_t itemId) const {
    plat::Lock lock(m_lock);
    for (std::uint32_t i = 0; i < m_itemCount; ++i)
        if (m_items[i].IsValid() && m_items[i].itemId == itemId && !m_items[i].flags.Test(CVeskRscFlag::kQueued))
            return m_items[i].flags.IsReady();
    // A monster with this item answers when the item has no unqueued info of its own. The result
    // is the readiness of the monster's info, not of the item alone.
    for (std::uint32_t i = 0; i < m_monsterCount; ++i)
        if (m_monsters[i].IsValid() && m_monsters[i].itemId == itemId && !m_monsters[i].flags.Test(CVeskRscFlag::kQueued))
            return m_monsters[i].flags.IsReady();
    return false;
}

bool CVeskRscLoader::LoadItemInfo(CVeskItemRscInfo& info) {
    // Nothing due in this pass is a success. After a failed load the loaded bit stays clear.
    if (!info.flags.IsLoadDue(RSC_PART_ITEM, m_pass)) return true;
    SVeskUnitResourceIds ids;
    if (!ItemModelIds(info.itemId, &ids) || !LoadBodyModel(ids, kItemCategory)) return false;
    info.flags.Set(CVeskRscFlag::Bit(kRscGroupLoaded, RSC_PART_ITEM));
    return true;
}

void CVeskRscLoader::ReleaseItemInfo(CVeskItemRscInfo& info) {
    if (!info.flags.IsReleaseDue(RSC_PART_ITEM, m_pass)) return;
    SVeskUnitResourceIds ids;
    // The ids are derived from itemId again, so it must not change between load and release.
    if (ItemModelIds(info.itemId, &ids)) ReleaseBodyModel(ids, kItemCategory);
    info.flags.Clear(CVeskRscFlag::Bit(kRscGroupLoaded, RSC_PART_ITEM));
}
