// The sub-resources of unit and player infos beyond body and motion: part models,
// billboards, weapons, the extra model, a monster's item, director data; the player
// infos and their operations, the talk info, the common model and motion, and the
// readiness of a battle unit.
#include "game/action/core/ActionPresentation.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorNotifications.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/model/ResourceManagerSet.h"
#include "game/action/model/RscLoader.h"
#include "game/data/ModelResourceFixData.h"
#include "game/data/UnitType.h"
#include "game/main/DataArchive.h"
#include "source/system/LogFile.h"

#include <initializer_list>

namespace {

// Loads and releases the parts of a unit one at a time, and turns requests for arms, players and
// the talk info into flags and queued operations. LoadUnitPart writes what it took into an
// SRscLoadedIds record, and ReleaseUnitPart gives back what that record names. Player and talk
// requests take the lock, then act at once or, while a batch runs, go into m_deferred. Two ordered
// lists set the sequence for a player's parts, while requested, loaded and pass bits pick the
// parts a step touches.
constexpr std::uint32_t kRscWeaponCategory = 2;
constexpr std::uint32_t kRscItemCategory = 3;
constexpr std::uint32_t kRscBillboardCategory = 5;
// The bases split the resource ids into ranges that do not overlap: weapon and extra models take
// 700 to 1099, items 1100 to 1199, billboards 1200 to 1499. Raising a limit runs into the next
// range, or past the highest id RscModelIds accepts.
constexpr std::int32_t kRscWeaponModelBase = 700;
constexpr std::int32_t kRscExtraModelLimit = 400;
constexpr std::int32_t kRscItemModelBase = 1100;
constexpr std::int32_t kRscBillboardBase = 1200;
constexpr std::int32_t kRscBillboardLimit = 300;
constexpr std::int32_t kRscWeaponIdLimit = 200;

std::uint32_t RscKindCategory(std::uint8_t kind) {
    return kind == CUnitKey::kFamilyMember ? 0u : kind == CUnitKey::kArms ? 4u : 1u;
}

// Fails unless the resource, model and texture ids all lie in 0 to 1499. The output is cleared
// first, so a refused resource id leaves no earlier values behind.
bool RscModelIds(std::int32_t resourceId, SVeskUnitResourceIds* ids) {
    *ids = SVeskUnitResourceIds{};
    if (resourceId < 0 || resourceId >= 1500) return false;
    ids->resourceId = resourceId;
    ids->modelId = GetFirstRegistrationId(resourceId);
    ids->textureId = GetSecondRegistrationId(resourceId);
    return ids->modelId >= 0 && ids->modelId < 1500 && ids->textureId >= 0 && ids->textureId < 1500;
}

} // namespace

bool CVeskRscLoader::LoadCategoryModel(std::int32_t resourceId, std::uint32_t category) {
    SVeskUnitResourceIds ids;
    return RscModelIds(resourceId, &ids) && LoadBodyModel(ids, category);
}

// An id that does not resolve is passed over in silence: LoadCategoryModel refuses it too, so
// there is nothing to give back.
void CVeskRscLoader::ReleaseCategoryModel(std::int32_t resourceId, std::uint32_t category) {
    SVeskUnitResourceIds ids;
    if (RscModelIds(resourceId, &ids)) ReleaseBodyModel(ids, category);
}

// When GetExhibitionState succeeds it decides alone: mode 1 with option 1 gives true, and mode 2
// gives false even in scenario 50, because the scenario list is then not reached.
bool CVeskRscLoader::AreBillboardsEnabled() const {
    const IActionWorld& world = GetActionWorld();
    std::uint32_t mode = 0;
    std::uint8_t option = 0;
    if (world.GetExhibitionState(&mode, &option)) return mode <= 1 && option != 0;
    const std::int32_t scenario = world.GetScenarioId();
    for (std::int32_t id : {5, 50, 51, 457, 491})
        if (scenario == id) return true;
    return false;
}

// In an exhibition outside combat, mode 2 applies the weapons whatever the option, while modes 0
// and 1 need option 0. That is the opposite of what AreBillboardsEnabled wants, so in those two
// modes exactly one of the two functions returns true.
bool CVeskRscLoader::CharacterWeaponsApply() const {
    if (m_combat) return true;
    std::uint32_t mode = 0;
    std::uint8_t option = 0;
    if (!GetActionWorld().GetExhibitionState(&mode, &option)) return false;
    // The second option byte, which would keep a showcase's weapons out of a release,
    // is not read: the release operation frees the info, so a weapon left out of it
    // would keep its references for good.
    return mode == 2 || (mode <= 1 && option == 0);
}

// All parts or none. partCount grows only after a successful load, so it names exactly what a
// rollback must release: if the third of three ids fails, parts[1] and then parts[0] go back.
// GetPartModelIds has to stay within kPartCapacity.
bool CVeskRscLoader::LoadBodyParts(CVeskRscInfoBase& info, SRscLoadedIds& loaded, std::uint32_t category) {
    std::int32_t ids[SRscLoadedIds::kPartCapacity] = {};
    const std::uint32_t count = info.GetPartModelIds(ids);
    loaded.partCount = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (LoadCategoryModel(ids[i], category)) {
            loaded.parts[loaded.partCount++] = ids[i];
            continue;
        }
        ReleaseBodyParts(loaded, category);
        return false;
    }
    return true;
}

void CVeskRscLoader::ReleaseBodyParts(SRscLoadedIds& loaded, std::uint32_t category) {
    for (std::uint32_t i = loaded.partCount; i > 0; --i) ReleaseCategoryModel(loaded.parts[i - 1], category);
    loaded.partCount = 0;
}

// False means the part's load failed. An empty weapon slot returns true with *done still true, so
// LoadPlayerEquipment sets its loaded bit; an extra model that could not be loaded returns true
// with *done false, and the bit stays clear.
bool CVeskRscLoader::LoadUnitPart(CVeskRscInfoBase& info, const CUnitKey& key, SRscLoadedIds& loaded,
                                  std::uint32_t part, bool* done) {
    *done = true;
    const bool player = info.GetKind() == RSC_KIND_PLAYER;
    const std::uint32_t category = RscKindCategory(key.kind);
    switch (part) {
    case RSC_PART_BODY: {
        SVeskUnitResourceIds ids;
        GetUnitResourceIds(key, &ids);
        if (!LoadBodyModel(ids, category)) return false;
        loaded.body = ids.resourceId;
        // The parts and the billboard go with the body: a failure gives all back.
        if (info.flags.Test(CVeskRscFlag::kHasParts) && !LoadBodyParts(info, loaded, category)) {
            ReleaseBodyModel(ids, category);
            loaded.body = -1;
            return false;
        }
        if (info.flags.Test(CVeskRscFlag::kHasBillboard)) {
            // A set billboard flag makes the billboard mandatory: an index outside 0 to 299 fails
            // the whole body. Index 12 becomes resource 1212.
            const std::int32_t billboard = info.GetBillboardModelId();
            if (billboard < 0 || billboard >= kRscBillboardLimit ||
                !LoadCategoryModel(kRscBillboardBase + billboard, kRscBillboardCategory)) {
                ReleaseBodyParts(loaded, category);
                ReleaseBodyModel(ids, category);
                loaded.body = -1;
                return false;
            }
            loaded.billboard = kRscBillboardBase + billboard;
            // The player part lists have no entry for the billboard, so its loaded bit is set here
            // and cleared in the body case of ReleaseUnitPart.
            info.flags.Set(CVeskRscFlag::Bit(kRscGroupLoaded, RSC_PART_BILLBOARD));
        }
        return true;
    }
    case RSC_PART_MOTION: {
        const std::uint32_t pack = GetMotionPackIndex(key);
        if (pack >= 3072 || !ReadMotionPackFile(pack, key)) return false;
        // A player holds its pack twice: its equipment operations give one back.
        if (player && !ReadMotionPackFile(pack, key)) {
            // The first hold goes back when the second read fails, so a failed load leaves nothing
            // for loaded.pack to record.
            ReleaseMotionPack(pack);
            return false;
        }
        loaded.pack = static_cast<std::int32_t>(pack);
        // Every unit that takes the pack flags its variant's event records once.
        m_set->GetMotionManager().PrepareCartridgeForUnit(static_cast<std::int32_t>(pack), key);
        return true;
    }
    case RSC_PART_WEAPON0:
    case RSC_PART_WEAPON1: {
        const std::uint32_t slot = part - RSC_PART_WEAPON0;
        const std::int32_t weapon = info.GetWeaponId(slot);
        const std::int32_t variant = info.GetWeaponVariant();
        // Without a valid weapon id, or for a player whose variant is outside 0 to 47, there is
        // nothing to load; that is a success, and weapons[slot] keeps what it held.
        if (weapon < 0 || weapon >= kRscWeaponIdLimit || (player && (variant < 0 || variant > 47))) return true;
        // Models a player's equipment release left in place are still held.
        if (loaded.weapons[slot] == weapon) return true;
        // The new weapon loads before the old one is released. If it fails, the slot still holds
        // the old weapon, and a model both weapons use is not dropped in between.
        if (!LoadWeaponModels(weapon)) return false;
        if (loaded.weapons[slot] >= 0) ReleaseWeaponModels(loaded.weapons[slot]);
        loaded.weapons[slot] = weapon;
        return true;
    }
    case RSC_PART_EXTRA_MODEL: {
        const std::int32_t extra = info.GetExtraModelId();
        if (extra < 0 || extra >= kRscExtraModelLimit) return true;
        // A missing extra model is not fatal: the unit shows without it.
        if (!LoadCategoryModel(kRscWeaponModelBase + extra, kRscWeaponCategory)) {
            *done = false;
            return true;
        }
        loaded.extraModel = kRscWeaponModelBase + extra;
        return true;
    }
    case RSC_PART_ITEM: {
        const std::int32_t item = info.GetItemId();
        // Unlike the extra model, the item is required: an id outside 0 to 99 or a failed load
        // fails the part. Item 42 is resource 1142.
        if (item < 0 || item > 99 || !LoadCategoryModel(kRscItemModelBase + item, kRscItemCategory)) return false;
        loaded.item = kRscItemModelBase + item;
        return true;
    }
    case RSC_PART_DIRECTOR: {
        // Director data counts as loaded whether or not a director takes it.
        IActionPresentation& presentation = GetActionPresentation();
        // The director id is recorded only when the presentation loaded its data, so
        // ReleaseUnitPart does not unload data that was not taken.
        const std::int32_t director = info.GetSceneDirectorId();
        if (presentation.HasSceneDirector() && director >= 0 && presentation.LoadDirectorActorData(director))
            loaded.director = director;
        return true;
    }
    case RSC_PART_EXTRA_MOTIONS:
        return LoadExtraMotions(key);
    default:
        // The sound bank: no sound-effect bank belongs to a unit type here.
        return true;
    }
}

// Works from the ids in loaded, not from what the info asks for now, so a changed weapon or item
// does not upset the release. Recorded ids go back to -1, and a repeated release of those parts
// does nothing. Extra motions are released by key alone.
void CVeskRscLoader::ReleaseUnitPart(CVeskRscInfoBase& info, const CUnitKey& key, SRscLoadedIds& loaded,
                                     std::uint32_t part) {
    const std::uint32_t category = RscKindCategory(key.kind);
    switch (part) {
    case RSC_PART_BODY: {
        if (loaded.billboard >= 0) ReleaseCategoryModel(loaded.billboard, kRscBillboardCategory);
        loaded.billboard = -1;
        info.flags.Clear(CVeskRscFlag::Bit(kRscGroupLoaded, RSC_PART_BILLBOARD));
        ReleaseBodyParts(loaded, category);
        SVeskUnitResourceIds ids;
        if (loaded.body >= 0 && RscModelIds(loaded.body, &ids)) ReleaseBodyModel(ids, category);
        loaded.body = -1;
        break;
    }
    case RSC_PART_MOTION:
        if (loaded.pack >= 0) {
            ReleaseMotionPack(static_cast<std::uint32_t>(loaded.pack));
            // Matches the second read in a player's load; with a single release one hold on the
            // pack would remain.
            if (info.GetKind() == RSC_KIND_PLAYER) ReleaseMotionPack(static_cast<std::uint32_t>(loaded.pack));
        }
        loaded.pack = -1;
        break;
    case RSC_PART_WEAPON0:
    case RSC_PART_WEAPON1: {
        std::int32_t& weapon = loaded.weapons[part - RSC_PART_WEAPON0];
        if (weapon >= 0) ReleaseWeaponModels(weapon);
        weapon = -1;
        break;
    }
    case RSC_PART_EXTRA_MODEL:
        if (loaded.extraModel >= 0) ReleaseCategoryModel(loaded.extraModel, kRscWeaponCategory);
        loaded.extraModel = -1;
        break;
    case RSC_PART_ITEM:
        if (loaded.item >= 0) ReleaseCategoryModel(loaded.item, kRscItemCategory);
        loaded.item = -1;
        break;
    case RSC_PART_DIRECTOR:
        if (loaded.director >= 0) GetActionPresentation().UnloadDirectorActorData(loaded.director);
        loaded.director = -1;
        break;
    case RSC_PART_EXTRA_MOTIONS:
        ReleaseExtraMotions(key);
        break;
    default:
        break;
    }
}

// --- arms ---

CVeskArmsRscInfo* CVeskRscLoader::FindArmsInfo(const CUnitKey& key, bool freeToo) {
    const std::uint32_t index = GetRscUnitTypeIndex(key);
    // Arms infos are shared by unit type index, not by key. With freeToo, sharing also needs an
    // empty missing mask; otherwise the first free info is the result even if a matching one
    // exists. Without freeToo, a free info is not returned.
    const bool share = !freeToo || GetMissingMask(key) == 0;
    CVeskArmsRscInfo* free = nullptr;
    for (std::uint32_t i = 0; i < m_armsCount; ++i) {
        CVeskArmsRscInfo& info = m_arms[i];
        if (info.IsValid()) {
            if (share && GetRscUnitTypeIndex(info.key) == index) return &info;
        } else if (free == nullptr) {
            free = &info;
        }
    }
    return freeToo ? free : nullptr;
}

// A shared info that is already valid keeps its key and requested bits and is at most queued
// again. With no match and no free info the request is dropped.
void CVeskRscLoader::RequestArmsNow(const CUnitKey& key, bool queueNow, std::uint32_t flags) {
    CVeskArmsRscInfo* info = FindArmsInfo(key, true);
    if (info == nullptr) return;
    if (!info->IsValid()) {
        info->key = key;
        for (std::uint32_t part : {RSC_PART_BODY, RSC_PART_MOTION}) {
            // The requested bit follows flags part by part, while the pass bit is set for both
            // parts whenever the load is queued now.
            if ((flags >> part & 1) != 0) info->flags.Set(CVeskRscFlag::Bit(kRscGroupRequested, part));
            if (queueNow) info->flags.Set(CVeskRscFlag::Bit(kRscGroupPass, part));
        }
        if (info->GetPartModelIds(m_partScratch) != 0) info->flags.Set(CVeskRscFlag::kHasParts);
    }
    if (queueNow) QueueOp(kOpLoad, info);
}

void CVeskRscLoader::ReleaseArmsNow(const CUnitKey& key, std::uint32_t flags) {
    CVeskArmsRscInfo* info = FindArmsInfo(key, false);
    // The pass bits are set only after the release is accepted by QueueOp. A part is included when
    // flags names it and it was requested before.
    if (info == nullptr || !QueueOp(kOpRelease, info)) return;
    for (std::uint32_t part : {RSC_PART_BODY, RSC_PART_MOTION})
        if ((flags >> part & 1) != 0 && info->flags.Test(CVeskRscFlag::Bit(kRscGroupRequested, part)))
            info->flags.Set(CVeskRscFlag::Bit(kRscGroupPass, part));
}

// --- players ---

CVeskPlayerRscInfo* CVeskRscLoader::FindPlayerInfo(const CUnitKey& key) {
    const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    // Infos belong to player indexes, so keys controlled by the same player lead to the same info.
    // An uncontrolled key or a missing type manager gives null.
    const std::int32_t player = types != nullptr ? types->GetControllingPlayerIndex(key) : -1;
    return player >= 0 && static_cast<std::uint32_t>(player) < kPlayerCount ? &m_players[player] : nullptr;
}

void CVeskRscLoader::RequestPlayer(const CUnitKey& key, bool queueNow, std::uint32_t flags) {
    plat::Lock lock(m_lock);
    if (!m_initialised) return;
    if (!IsBatchRunning()) {
        RequestPlayerNow(key, queueNow, flags);
        return;
    }
    // While a batch runs the request is stored, or dropped when m_deferred is full. The second
    // value holds flags here, but the operation in QueuePlayerOperation and the slot in
    // RequestWeapon. The last value is 1 for a player request or release, 2 for an operation and 3
    // for the talk info.
    if (m_deferredCount < kDeferredCapacity) m_deferred[m_deferredCount++] = {key, flags, false, queueNow, -1, 1};
}

void CVeskRscLoader::ReleasePlayer(const CUnitKey& key) {
    plat::Lock lock(m_lock);
    if (!m_initialised) return;
    if (!IsBatchRunning()) {
        ReleasePlayerNow(key);
        return;
    }
    if (m_deferredCount < kDeferredCapacity) m_deferred[m_deferredCount++] = {key, 0, true, false, -1, 1};
}

void CVeskRscLoader::RequestPlayerNow(const CUnitKey& key, bool queueNow, std::uint32_t flags) {
    CVeskPlayerRscInfo* info = FindPlayerInfo(key);
    if (info == nullptr) return;
    // The player's info follows whoever the player controls now.
    info->key = key;
    SetRequestedBits(*info, queueNow, flags);
    if (queueNow) QueueOp(kOpLoad, info);
}

void CVeskRscLoader::ReleasePlayerNow(const CUnitKey& key) {
    CVeskPlayerRscInfo* info = FindPlayerInfo(key);
    if (info != nullptr && info->IsValid()) QueueOp(kOpRelease, info);
}

bool CVeskRscLoader::QueuePlayerOperation(const CUnitKey& key, std::uint32_t op) {
    if (op < kOpReloadPlayer || op > kOpReleasePlayerEquipment) return false;
    plat::Lock lock(m_lock);
    if (!m_initialised) return false;
    if (IsBatchRunning()) {
        if (m_deferredCount >= kDeferredCapacity) return false;
        m_deferred[m_deferredCount++] = {key, op, false, true, -1, 2};
        // True here means stored, not queued: whether the key has a valid player info is not
        // checked on this path.
        return true;
    }
    CVeskPlayerRscInfo* info = FindPlayerInfo(key);
    return info != nullptr && info->IsValid() && QueueOp(op, info);
}

void CVeskRscLoader::NotifyPlayerActor(const CVeskRscInfoBase& info, std::uint16_t bits) {
    const std::int32_t player = info.GetPlayerIndex();
    if (player >= 0 && static_cast<std::uint32_t>(player) < kPlayerCount)
        RaiseActorNotification(GetPlayerUnitId(static_cast<std::uint32_t>(player)), bits);
}

bool CVeskRscLoader::LoadPlayerInfo(CVeskPlayerRscInfo& info) {
    // The body comes first and the motion only after the models. The billboard is not listed
    // because the body case loads it.
    return LoadPartsInOrder(info, info.key, info.loaded,
                            {RSC_PART_BODY, RSC_PART_WEAPON0, RSC_PART_WEAPON1, RSC_PART_EXTRA_MODEL, RSC_PART_MOTION,
                             RSC_PART_SOUND, RSC_PART_DIRECTOR, RSC_PART_EXTRA_MOTIONS});
}

void CVeskRscLoader::ReleasePlayerInfo(CVeskPlayerRscInfo& info) {
    // The same eight parts as in LoadPlayerInfo, but with motion first and the body after the
    // weapons and extra model. A part added to one list belongs in the other too.
    ReleasePartsInOrder(info, info.key, info.loaded,
                        {RSC_PART_MOTION, RSC_PART_WEAPON0, RSC_PART_WEAPON1, RSC_PART_EXTRA_MODEL, RSC_PART_BODY,
                         RSC_PART_SOUND, RSC_PART_DIRECTOR, RSC_PART_EXTRA_MOTIONS});
}

// The weapons and the extra model whatever was requested, then the motion pack.
bool CVeskRscLoader::LoadPlayerEquipment(CVeskPlayerRscInfo& info) {
    // Due means not yet loaded and marked for the current pass; the requested bit is not
    // consulted.
    auto due = [&](std::uint32_t part) {
        return !info.flags.Test(CVeskRscFlag::Bit(kRscGroupLoaded, part)) && info.flags.IsPassBit(part, m_pass);
    };
    for (std::uint32_t part : {RSC_PART_WEAPON0, RSC_PART_WEAPON1, RSC_PART_EXTRA_MODEL, RSC_PART_MOTION}) {
        if (!due(part)) continue;
        bool done = true;
        // Parts loaded before a failure keep their loaded bit, so a repeat skips them and a
        // release still finds them.
        if (!LoadUnitPart(info, part, &done)) return false;
        if (done) info.flags.Set(CVeskRscFlag::Bit(kRscGroupLoaded, part));
    }
    return true;
}

void CVeskRscLoader::ReleasePlayerEquipment(CVeskPlayerRscInfo& info) {
    auto due = [&](std::uint32_t part) {
        return info.flags.Test(CVeskRscFlag::Bit(kRscGroupLoaded, part)) && info.flags.IsPassBit(part, m_pass);
    };
    SUnitTypeRscValues values;
    GetRscUnitValues(info.key, &values);
    for (std::uint32_t part : {RSC_PART_MOTION, RSC_PART_WEAPON0, RSC_PART_WEAPON1, RSC_PART_EXTRA_MODEL}) {
        if (!due(part)) continue;
        // Weapon models stay while the unit holds no weapon of a known type.
        const bool weapon = part == RSC_PART_WEAPON0 || part == RSC_PART_WEAPON1;
        if (!weapon || (values.weaponValue >= 0 && values.weaponValue <= 19)) ReleaseUnitPart(info, part);
        // The bit is cleared even when the weapon models stayed. The slot can then be due again in
        // LoadPlayerEquipment, where LoadUnitPart either sees the same weapon id and takes no
        // second reference, or loads a different weapon and then releases the old one.
        info.flags.Clear(CVeskRscFlag::Bit(kRscGroupLoaded, part));
    }
}

// --- talk, common model and motion, equipment, readiness ---

void CVeskRscLoader::RequestTalk() {
    plat::Lock lock(m_lock);
    if (!m_initialised) return;
    if (IsBatchRunning()) {
        if (m_deferredCount < kDeferredCapacity) m_deferred[m_deferredCount++] = {CUnitKey{}, 0x1, false, false, -1, 3};
        return;
    }
    m_talk.flags.Set(CVeskRscFlag::Bit(kRscGroupRequested, RSC_PART_BODY));
}

bool CVeskRscLoader::HasNoTalkRequest() const {
    plat::Lock lock(m_lock);
    return !m_talk.IsValid();
}

// However often this is called, one reference is held. A failed load leaves m_commonModel false,
// so the next call tries again.
bool CVeskRscLoader::LoadCommonModel() {
    if (!m_initialised || m_commonModel) return m_commonModel;
    m_commonModel = LoadCategoryModel(kCommonModelId, kRscItemCategory);
    if (!m_commonModel) LogPrintf(GetLog(), "Rsc Loader : common model %d not loaded\n", kCommonModelId);
    return m_commonModel;
}

void CVeskRscLoader::ReleaseCommonModel() {
    if (!m_commonModel) return;
    ReleaseCategoryModel(kCommonModelId, kRscItemCategory);
    m_commonModel = false;
}

bool CVeskRscLoader::LoadCommonMotion() {
    if (!m_initialised || m_commonMotion) return m_commonMotion;
    // The pack is read for no particular unit, hence the empty key, and is held once, not twice as
    // for a player.
    m_commonMotion = ReadMotionPackFile(kCommonMotionPack, CUnitKey{});
    if (!m_commonMotion) LogPrintf(GetLog(), "Rsc Loader : common motion pack %u not loaded\n", kCommonMotionPack);
    return m_commonMotion;
}

void CVeskRscLoader::ReleaseCommonMotion() {
    if (!m_commonMotion) return;
    ReleaseMotionPack(kCommonMotionPack);
    m_commonMotion = false;
}

void CVeskRscLoader::SwapEquipmentAppearance(const CUnitKey& a, const CUnitKey& b) {
    if (GetUnitTypeOfKey(a) == nullptr || GetUnitTypeOfKey(b) == nullptr) return;
    GetActionWorld().SwapEquipmentAppearance(a, b);
}

bool CVeskRscLoader::IsUnitSlotReady(std::uint32_t unitSlot, std::int32_t /*modelVariant*/) const {
    CUnitKey key;
    if (unitSlot >= 316 || !GetActionWorld().GetUnitKeyOfUnit(unitSlot, &key)) return false;
    if (key.kind == CUnitKey::kAllyMonster || key.kind == CUnitKey::kEnemyMonster || key.kind == CUnitKey::kArms)
        return true;
    if (key.kind != CUnitKey::kFamilyMember) return false;
    SUnitTypeRscValues unit;
    if (!GetRscUnitValues(key, &unit)) return false;
    plat::Lock lock(m_lock);
    for (std::uint32_t i = 0; i < m_characterCount; ++i) {
        const CVeskCharacterRscInfo& info = m_characters[i];
        if (!info.IsValid() || info.flags.Test(CVeskRscFlag::kQueued)) continue;
        // The match is by director, weapon and model values instead of by key, so a character info
        // loaded for another key with the same values answers for this unit. The first match
        // decides, loaded or not.
        if (info.GetSceneDirectorId() != unit.sceneDirectorId || info.GetWeaponValue() != unit.weaponValue ||
            info.GetModelResourceId() != unit.modelResourceId)
            continue;
        return info.flags.IsLoaded();
    }
    return false;
}

void CVeskRscLoader::PrepareBatch() {
    bool wait = false;
    for (const RscPendingOp& entry : m_pending) {
        if (entry.op >= 5) continue;
        // Once set, wait stays set; the loop goes on because later entries may still need their
        // notification. An equipment release notifies its player but does not by itself cause a
        // wait.
        wait = wait || entry.op == kOpRelease || entry.op == kOpReloadPlayer;
        if (entry.op == kOpReleasePlayerEquipment && entry.info != nullptr)
            NotifyPlayerActor(*entry.info, kNotifyEquipmentRelease);
    }
    // Releases wait, so that what the actors still draw this frame stays alive.
    m_waitFrames = wait ? kReleaseWaitSteps : 0;
}
