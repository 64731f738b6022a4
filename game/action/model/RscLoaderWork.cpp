// The loader's choices: which sub-resources a request asks for, the extra motions of a
// unit's body record, and the selection of a cycle's work by the infos' priorities and
// distances.
#include "game/action/core/ActionWorld.h"
#include "game/action/model/ResourceManagerSet.h"
#include "game/action/model/RscLoader.h"
#include "game/data/CharacterFixData.h"
#include "game/data/ModelResourceFixData.h"
#include "game/data/MotionFixData.h"
#include "game/data/UnitType.h"

#include <initializer_list>

namespace {

// Extra motions are secondary motions, numbered below 500.
constexpr std::int32_t kExtraMotionLimit = 500;
// An info between 9000 and 10000 loads only when no nearer info is waiting, and when it is already
// loaded it may be released to make room. From 10000 on it is never picked for loading.
constexpr float kRscNearDistance = 9000.0f;
constexpr float kRscFarDistance = 10000.0f;
constexpr std::int32_t kRscPartModelBase = 300;
constexpr std::int32_t kRscPartModelLimit = 400;

// Null when the key has no resource ids or a negative one. The extra-motion methods read null as a
// unit without extra motions, not as an error.
const CBodyModelResourceData* RscBodyRecord(const CUnitKey& key) {
    SVeskUnitResourceIds ids;
    if (!GetUnitResourceIds(key, &ids) || ids.resourceId < 0) return nullptr;
    return FindModelResource(ids.resourceId).body;
}

} // namespace

bool RscHasBillboardValue(std::int32_t value) {
    static constexpr std::int32_t kValues[] = {1,   3,   5,   10,  15,  16,  17,  19,  23,  58,  59,  66,  72,  113, 121,
                                               122, 124, 125, 129, 130, 131, 134, 139, 140, 141, 155, 156, 161, 162};
    for (std::int32_t v : kValues)
        if (v == value) return true;
    return false;
}

const CUnitType* CVeskUnitRscInfo::GetUnitType() const { return GetUnitTypeOfKey(key); }

// Returns false only when the key finds no type, and the values are then the defaults. True does
// not promise that a field was filled, so callers still check each value's range.
bool GetRscUnitValues(const CUnitKey& key, SUnitTypeRscValues* values) {
    *values = SUnitTypeRscValues{};
    const CUnitType* type = GetUnitTypeOfKey(key);
    if (type == nullptr) return false;
    // The world's answer is taken whole. After a refusal the values are reset once more, so that
    // nothing written by the failed call mixes with the family record's values.
    if (GetActionWorld().GetUnitTypeRscValues(key, values)) return true;
    *values = SUnitTypeRscValues{};
    if (const CFamilyData* family = type->GetFamilyRecord()) {
        // A body id outside 0 to 299 leaves the default in place, while the other fields are still
        // filled.
        if (family->bodyModelId >= 0 && family->bodyModelId < 300) values->modelResourceId = family->bodyModelId;
        // The battle's motion category, or the motion-definition tables'.
        values->sceneDirectorId =
            family->battleMotionCategory != 0xFFFF
                ? family->battleMotionCategory
                : GetMotionCategory(static_cast<std::uint32_t>(family->motionDefSelector),
                                    static_cast<std::uint32_t>(family->jobRow), 0);
        // An id of 200 or more becomes -1, which fails the range test SetRequestedBits makes
        // before it requests a weapon.
        for (std::uint32_t i = 0; i < 2; ++i)
            values->weaponIds[i] = family->weaponIds[i] < 200 ? family->weaponIds[i] : -1;
    }
    return true;
}

// Writes the ids without gaps and returns their number, so a position in `out` is not the part's
// slot: parts 5, -1, 12 give 305, 312 and a count of 2. `out` must have room for kPartsModels ids.
std::uint32_t CollectPartModelIds(const CUnitKey& key, std::int32_t* out) {
    SUnitTypeRscValues values;
    if (!GetRscUnitValues(key, &values) || values.modelResourceId < 0 || values.modelResourceId >= 300) return 0;
    const CBodyModelResourceData* body = FindModelResource(values.modelResourceId).body;
    // Bit 0 of the attributes decides whether the record's part ids count at all; without it they
    // are not even read.
    if (body == nullptr || (body->attributes & 1u) == 0) return 0;
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < CBodyModelResourceData::kPartsModels; ++i) {
        const std::int32_t part = body->GetPartsModelId(i);
        if (part >= 0 && part < kRscPartModelLimit) out[count++] = kRscPartModelBase + part;
    }
    return count;
}

std::uint32_t GetUnitMonsterResourceId(const CUnitKey& key, std::uint32_t index) {
    std::int32_t ids[CBodyModelResourceData::kPartsModels] = {};
    const std::uint32_t count = CollectPartModelIds(key, ids);
    // The index is checked against the count as well, because entries past it hold only the
    // initial zeros, which would pass for a model id.
    return index < 3 && index < count ? static_cast<std::uint32_t>(ids[index]) : 0xFFFFFFFFu;
}

namespace {
// The result of the lookup can be ignored because GetRscUnitValues resets the values first, so an
// unknown key yields the defaults. Nothing is cached: each getter built on this looks the key up
// again.
SUnitTypeRscValues RscValuesOf(const CUnitKey& key) {
    SUnitTypeRscValues values;
    GetRscUnitValues(key, &values);
    return values;
}
} // namespace

std::int32_t CVeskUnitRscInfo::GetModelResourceId() const { return RscValuesOf(key).modelResourceId; }
std::int32_t CVeskUnitRscInfo::GetSoundBankId() const { return RscValuesOf(key).soundBankId; }
std::int32_t CVeskUnitRscInfo::GetSceneDirectorId() const {
    // Answered by the type the key finds, but only for a key that is set.
    return key.kind == CUnitKey::kNone ? -1 : RscValuesOf(key).sceneDirectorId;
}

const CUnitType* CVeskArmsRscInfo::GetUnitType() const { return GetUnitTypeOfKey(key); }
std::int32_t CVeskArmsRscInfo::GetModelResourceId() const { return RscValuesOf(key).modelResourceId; }
std::int32_t CVeskArmsRscInfo::GetSceneDirectorId() const {
    return key.kind == CUnitKey::kNone ? -1 : RscValuesOf(key).sceneDirectorId;
}

std::int32_t CVeskPlayerRscInfo::GetWeaponId(std::uint32_t slot) const {
    // The slot is tested before it indexes the two weapon ids; any slot past 1 answers -1.
    return slot < 2 ? RscValuesOf(key).weaponIds[slot] : -1;
}
std::int32_t CVeskPlayerRscInfo::GetExtraModelId() const { return RscValuesOf(key).extraModelId; }
std::int32_t CVeskPlayerRscInfo::GetPlayerIndex() const {
    const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    return types != nullptr ? types->GetControllingPlayerIndex(key) : -1;
}

std::int32_t CVeskCharacterRscInfo::GetWeaponValue() const { return RscValuesOf(key).weaponValue; }
std::int32_t CVeskCharacterRscInfo::GetWeaponId(std::uint32_t slot) const {
    return slot < 2 ? RscValuesOf(key).weaponIds[slot] : -1;
}
std::int32_t CVeskCharacterRscInfo::GetExtraModelId() const { return RscValuesOf(key).extraModelId; }

bool CVeskCharacterRscInfo::MatchesUnit(const CUnitType* unitType) const {
    if (unitType == nullptr) return false;
    const CUnitKey& other = unitType->GetKey();
    // Outside the family the key alone decides. A family member is compared by its look further
    // down, since the same id can appear with other weapons or another extra model.
    if (key.kind != CUnitKey::kFamilyMember)
        return key.kind == other.kind && key.id == other.id && key.partySlot == other.partySlot;
    // The type must exist before the looks are compared; otherwise this side would be compared by
    // its default values.
    if (other.kind != CUnitKey::kFamilyMember || other.id != key.id || GetUnitType() == nullptr) return false;
    const SUnitTypeRscValues mine = RscValuesOf(key), theirs = RscValuesOf(other);
    // A missing appearance on either side does not tell the two apart.
    return mine.extraModelId == theirs.extraModelId && mine.weaponIds[0] == theirs.weaponIds[0] &&
           mine.weaponIds[1] == theirs.weaponIds[1] &&
           (mine.appearance < 0 || theirs.appearance < 0 || mine.appearance == theirs.appearance);
}

std::int32_t CVeskMonsterRscInfo::GetBillboardModelId() const { return RscValuesOf(key).billboardModelId; }

namespace {
// Monsters and arms share an info with any unit type of the same look.
bool RscSameBodyAndDirector(const CUnitKey& key, const CUnitType* unitType) {
    // An info whose key finds no type matches nothing. Its values would be bare defaults, and
    // those could equal the defaults of an unrelated unit.
    if (unitType == nullptr || GetUnitTypeOfKey(key) == nullptr) return false;
    const SUnitTypeRscValues mine = RscValuesOf(key), theirs = RscValuesOf(unitType->GetKey());
    return mine.modelResourceId == theirs.modelResourceId && mine.sceneDirectorId == theirs.sceneDirectorId;
}
} // namespace

bool CVeskMonsterRscInfo::MatchesUnit(const CUnitType* unitType) const { return RscSameBodyAndDirector(key, unitType); }
bool CVeskArmsRscInfo::MatchesUnit(const CUnitType* unitType) const { return RscSameBodyAndDirector(key, unitType); }

// Maps a key to one flat index, with a block for each kind: enemy monster 7 gives 311. Ids are not
// checked here, so the blocks stay apart only while family ids are below 100, monster ids below
// 200 and arms ids below 11.
std::uint32_t GetRscUnitTypeIndex(const CUnitKey& key) {
    // Tested before the kind, so a unit in party slots 0 to 3 is indexed by its slot whatever its
    // kind or id.
    if (key.partySlot <= 3) return key.partySlot;
    switch (key.kind) {
    case CUnitKey::kFamilyMember:
        return key.id + 4u;
    case CUnitKey::kAllyMonster:
        return key.id + 104u;
    case CUnitKey::kEnemyMonster:
        return key.id + 304u;
    case CUnitKey::kArms:
        return key.id + 504u;
    default:
        return 515;
    }
}

bool CVeskRscFlag::HasLoadedInPass(std::uint32_t pass) const {
    for (std::uint32_t i = 0; i < 12; ++i)
        if (IsPassBit(i, pass) && Test(Bit(kRscGroupLoaded, i))) return true;
    return false;
}

// Gives a half-open range: slots 0 to 3 in combat, 4 up to the end outside it. Loading and
// releasing both ask here, so their holds balance only if m_combat is the same at both calls.
void CVeskRscLoader::ExtraMotionSlots(std::uint32_t* first, std::uint32_t* end) const {
    *first = m_combat ? 0 : 4;
    *end = m_combat ? 4 : CBodyModelResourceData::kResourceSlots;
}

// Applies the same slot and id tests as LoadExtraMotions, so true means that a load would have at
// least one motion to take.
bool CVeskRscLoader::HasExtraMotions(const CUnitKey& key) const {
    const CBodyModelResourceData* body = RscBodyRecord(key);
    if (body == nullptr) return false;
    std::uint32_t first = 0, end = 0;
    ExtraMotionSlots(&first, &end);
    for (std::uint32_t slot = first; slot < end; ++slot)
        if (body->HasResourceSlot(slot) && body->GetResourceSlot(slot) >= 0 &&
            body->GetResourceSlot(slot) < kExtraMotionLimit)
            return true;
    return false;
}

bool CVeskRscLoader::LoadExtraMotions(const CUnitKey& key) {
    const CBodyModelResourceData* body = RscBodyRecord(key);
    // With no record or no manager set there is nothing to take, which counts as success.
    if (body == nullptr || m_set == nullptr) return true;
    CVeskMotionRscMgr& motion = m_set->GetMotionManager();
    std::uint32_t first = 0, end = 0;
    ExtraMotionSlots(&first, &end);
    for (std::uint32_t slot = first; slot < end; ++slot) {
        if (!body->HasResourceSlot(slot)) continue;
        const std::int32_t id = body->GetResourceSlot(slot);
        if (id < 0 || id >= kExtraMotionLimit) continue;
        if (motion.LoadSecondaryMotion(static_cast<std::uint32_t>(id))) continue;
        // A refusal gives back what this walk took: nothing stays held for a load that
        // reports failure.
        for (std::uint32_t back = first; back < slot; ++back) {
            // Repeats the tests of the forward walk, so only ids that were really taken are
            // released. If slot 2 refuses in combat, slots 0 and 1 are given back and slot 2
            // itself is not.
            const std::int32_t taken = body->HasResourceSlot(back) ? body->GetResourceSlot(back) : -1;
            if (taken >= 0 && taken < kExtraMotionLimit) motion.ReleaseSecondaryMotion(static_cast<std::uint32_t>(taken));
        }
        return false;
    }
    return true;
}

// Gives back one hold per usable slot, as the load took them. Call it only after a
// LoadExtraMotions that returned true, since a failed one has already returned its holds.
void CVeskRscLoader::ReleaseExtraMotions(const CUnitKey& key) {
    const CBodyModelResourceData* body = RscBodyRecord(key);
    if (body == nullptr || m_set == nullptr) return;
    std::uint32_t first = 0, end = 0;
    ExtraMotionSlots(&first, &end);
    for (std::uint32_t slot = first; slot < end; ++slot) {
        const std::int32_t id = body->HasResourceSlot(slot) ? body->GetResourceSlot(slot) : -1;
        if (id >= 0 && id < kExtraMotionLimit)
            m_set->GetMotionManager().ReleaseSecondaryMotion(static_cast<std::uint32_t>(id));
    }
}

// Only adds bits and never clears any, so requests made one after another accumulate in the info's
// flags.
void CVeskRscLoader::SetRequestedBits(CVeskUnitRscInfo& info, bool queueNow, std::uint32_t flags) {
    const bool player = info.GetKind() == RSC_KIND_PLAYER;
    const bool monster = info.GetKind() == RSC_KIND_MONSTER;
    SUnitTypeRscValues values;
    GetRscUnitValues(info.key, &values);
    // `wanted` and `pass` are independent: an immediate request with flags 0x1 marks only the body
    // as requested, but puts motion, sound and director into the pass too.
    auto request = [&](std::uint32_t part, bool wanted, bool pass) {
        if (wanted) info.flags.Set(CVeskRscFlag::Bit(kRscGroupRequested, part));
        // An immediate request names its pass: the background handles exactly these.
        if (queueNow && pass) info.flags.Set(CVeskRscFlag::Bit(kRscGroupPass, part));
    };
    request(RSC_PART_BODY, (flags & 0x1) != 0, true);
    request(RSC_PART_MOTION, (flags & 0x2) != 0, true);
    // Outside combat only a player's sound is requested; the pass bit does not depend on this.
    request(RSC_PART_SOUND, (flags & 0x20) != 0 && (player || m_combat), true);
    request(RSC_PART_DIRECTOR, (flags & 0x200) != 0, true);
    if (!monster) {
        const bool equipment = player || CharacterWeaponsApply();
        for (std::uint32_t slot = 0; slot < 2; ++slot) {
            const bool has = equipment && values.weaponIds[slot] >= 0 && values.weaponIds[slot] < 200;
            const std::uint32_t part = slot == 0 ? RSC_PART_WEAPON0 : RSC_PART_WEAPON1;
            // The flag bit moves with the slot: 0x4 asks for weapon 0 and 0x8 for weapon 1.
            request(part, has && (flags & (0x4u << slot)) != 0, has);
            // One bit shared by both weapons and the extra model; any of them sets it when 0x80 is
            // given as well. Flags 0x84 with a valid weapon in slot 0 request WEAPON0 and
            // WEAPON_ANY.
            request(RSC_PART_WEAPON_ANY, has && (flags & (0x4u << slot)) != 0 && (flags & 0x80) != 0, has);
        }
        // The extra model needs bit 0 of m_stateFlags on top of the equipment rule and an id from
        // 0 to 399.
        const bool extra = equipment && values.extraModelId >= 0 && values.extraModelId < 400 && (m_stateFlags & 1u) != 0;
        request(RSC_PART_EXTRA_MODEL, extra && (flags & 0x10) != 0, extra);
        request(RSC_PART_WEAPON_ANY, extra && (flags & 0x10) != 0 && (flags & 0x80) != 0, extra);
    }
    // Only the count matters here; the ids land in m_partScratch, which each call may overwrite.
    // The flag is set whatever the request asked for.
    if (info.GetPartModelIds(m_partScratch) != 0) info.flags.Set(CVeskRscFlag::kHasParts);
    if (monster) {
        auto& carrier = static_cast<CVeskMonsterRscInfo&>(info);
        const bool item = values.carriedItemId >= 0 && values.carriedItemId < 100;
        // Without a valid carried item the info keeps the itemId it had.
        if (item) carrier.itemId = values.carriedItemId;
        request(RSC_PART_ITEM, item && (flags & 0x40) != 0, true);
        if (AreBillboardsEnabled() && RscHasBillboardValue(values.billboardModelId) && (flags & 0x400) != 0) {
            info.flags.Set(CVeskRscFlag::kHasBillboard);
            request(RSC_PART_BILLBOARD, true, true);
        }
    }
    // Depends on neither the 0x400 flag nor the info's kind, so an immediate request can put the
    // billboard into the pass without requesting it.
    if (queueNow && RscHasBillboardValue(values.billboardModelId))
        info.flags.Set(CVeskRscFlag::Bit(kRscGroupPass, RSC_PART_BILLBOARD));
}

RscDynamicState* CVeskRscLoader::GetDynamicState(const CUnitKey& key) {
    plat::Lock lock(m_lock);
    CVeskUnitRscInfo* info = FindInfo(key, false);
    return info != nullptr ? &info->dynamic : nullptr;
}

CVeskRscFlag* CVeskRscLoader::GetInfoFlags(const CUnitKey& key) {
    plat::Lock lock(m_lock);
    CVeskUnitRscInfo* info = FindInfo(key, false);
    return info != nullptr ? &info->flags : nullptr;
}

// Rebuilds the work list from nothing, highest priority first. SelectWork relies on this order: it
// searches from the front for what to load and from the back for what to release.
void CVeskRscLoader::CollectWork() {
    m_workCount = 0;
    // A pending mode takes effect only here, between cycles, and is used once; a value outside 0
    // to 9 leaves the current mode alone.
    if (m_pendingMode >= 0 && m_pendingMode <= 9) {
        m_mode = m_pendingMode;
        m_pendingMode = -1;
    }
    auto insert = [this](CVeskRscInfoDynamic* info) {
        // A full list takes no further info, whatever its priority.
        if (m_workCount >= kWorkCapacity) return;
        const bool marked = (info->dynamic.stateFlags & 1u) != 0;
        std::uint32_t at = m_workCount;
        for (std::uint32_t i = 0; i < m_workCount; ++i) {
            const RscDynamicState& other = m_work[i]->dynamic;
            // Among equal priorities a marked info goes before the unmarked ones, and otherwise
            // the earlier insert stays ahead. With priorities 5, 3, 3 all unmarked, a marked 3
            // goes to index 1 and an unmarked 3 to the end.
            if (other.priority < info->dynamic.priority ||
                (other.priority == info->dynamic.priority && marked && (other.stateFlags & 1u) == 0)) {
                at = i;
                break;
            }
        }
        // Shifts from the back, so that no entry is overwritten before it has been moved.
        for (std::uint32_t i = m_workCount; i > at; --i) m_work[i] = m_work[i - 1];
        m_work[at] = info;
        ++m_workCount;
    };
    // Monsters come second, so at equal priority and mark the other units stay ahead of them.
    for (const bool monsters : {false, true}) {
        for (std::uint32_t i = 0; i < UnitInfoCount(monsters); ++i) {
            CVeskUnitRscInfo* info = UnitInfo(monsters, i);
            if (!info->IsValid()) continue;
            // Holds last for one cycle at most: a part held back earlier is considered afresh
            // after each collection.
            info->flags.ClearGroup(kRscGroupLoadHeld);
            info->flags.ClearGroup(kRscGroupReleaseHeld);
            insert(info);
        }
    }
    for (CVeskWeaponRscInfo& weapon : m_weapons) {
        if (!weapon.IsValid()) continue;
        weapon.flags.ClearGroup(kRscGroupLoadHeld);
        weapon.flags.ClearGroup(kRscGroupReleaseHeld);
        insert(&weapon);
    }
    if (m_talk.IsValid()) {
        m_talk.flags.ClearGroup(kRscGroupLoadHeld);
        m_talk.flags.ClearGroup(kRscGroupReleaseHeld);
        insert(&m_talk);
    }
}

// Answers for the motion memory alone. An info with no motion left to load in this pass gets true,
// as its other parts do not depend on that memory.
bool CVeskRscLoader::CanLoadNow(const CVeskRscInfoDynamic& info) const {
    const CVeskRscFlag& f = info.flags;
    // Only unit infos have a motion pack.
    if (info.GetKind() == RSC_KIND_WEAPON || info.GetKind() == RSC_KIND_TALK) return true;
    if (!f.IsPassBit(RSC_PART_MOTION, m_pass) || !f.Test(CVeskRscFlag::Bit(kRscGroupRequested, RSC_PART_MOTION)) ||
        f.Test(CVeskRscFlag::Bit(kRscGroupLoaded, RSC_PART_MOTION)) ||
        f.Test(CVeskRscFlag::Bit(kRscGroupLoadHeld, RSC_PART_MOTION)))
        return true;
    // The cast holds because weapon and talk infos have already returned. A pack index of 3072 or
    // more, or a missing manager set, means the info cannot load now.
    const std::uint32_t pack = GetMotionPackIndex(static_cast<const CVeskUnitRscInfo&>(info).key);
    return pack < 3072 && m_set != nullptr && m_set->CanLoadMotionPack(static_cast<std::int32_t>(pack));
}

// Near infos (below 9000) load first; a near info the motion memory cannot take now
// makes room by releasing a far one, or a nearer one of lower priority.
bool CVeskRscLoader::SelectWork() {
    // The talk info first: its load, else its release, of this pass.
    if (m_talk.IsValid() && !m_talk.flags.Test(CVeskRscFlag::kQueued)) {
        // At most one operation is queued per call, and the result tells whether one was.
        if (m_talk.flags.HasLoadCandidate(m_pass)) return QueueOp(kOpLoad, &m_talk);
        if (m_talk.flags.HasReleaseCandidate(m_pass)) return QueueOp(kOpRelease, &m_talk);
    }
    CVeskRscInfoDynamic* near = nullptr;
    CVeskRscInfoDynamic* far = nullptr;
    // The list is sorted, so the first near candidate is also the one of highest priority and ends
    // the search.
    for (std::uint32_t i = 0; i < m_workCount && near == nullptr; ++i) {
        CVeskRscInfoDynamic* info = m_work[i];
        if (info == &m_talk || info->flags.Test(CVeskRscFlag::kQueued) || !info->flags.HasLoadCandidate(m_pass))
            continue;
        if (info->dynamic.distance >= kRscFarDistance) continue;
        // A near info is kept even if its motion does not fit, since room can be made for it
        // below. A far one counts only if it fits now, because nothing is released on its behalf.
        if (info->dynamic.distance < kRscNearDistance) {
            near = info;
        } else if (far == nullptr && CanLoadNow(*info)) {
            far = info;
        }
    }
    if (near == nullptr) return far != nullptr && QueueOp(kOpLoad, far);
    if (CanLoadNow(*near)) return QueueOp(kOpLoad, near);
    CVeskRscInfoDynamic* lower = nullptr;
    // Walks from the lowest priority up. The first loaded info at 9000 or beyond is released at
    // once, whatever its priority; a nearer one is only remembered, in case no far one turns up.
    for (std::uint32_t i = m_workCount; i > 0; --i) {
        CVeskRscInfoDynamic* info = m_work[i - 1];
        if (info == near || info->flags.Test(CVeskRscFlag::kQueued) || !info->flags.HasLoadedInPass(m_pass)) continue;
        if (info->dynamic.distance >= kRscNearDistance) {
            info->flags.ClearGroup(kRscGroupReleaseHeld);
            return QueueOp(kOpRelease, info);
        }
        // Strictly lower, so two near infos of equal priority cannot keep pushing each other out.
        if (lower == nullptr && info->dynamic.priority < near->dynamic.priority) lower = info;
    }
    // The near info then waits, and a far candidate found above is not loaded in its place.
    if (lower == nullptr) return false;
    lower->flags.ClearGroup(kRscGroupReleaseHeld);
    return QueueOp(kOpRelease, lower);
}

void CVeskRscLoader::SetManagersBusy(bool busy) {
    if (m_set == nullptr) return;
    for (std::uint32_t k = 0; k < kRscKindCount; ++k) {
        m_set->GetModelManagerOfKind(k).SetBusy(busy);
        m_set->GetTextureManagerOfKind(k).SetBusy(busy);
    }
    m_set->GetMotionManager().SetBusy(busy);
}

// m_lock is held only for the check and the marking; the busy marks stay after the return until
// UnlockManagers. State 3 refuses and marks nothing. Without a manager set the answer is still
// true.
bool CVeskRscLoader::TryLockManagers() {
    plat::Lock lock(m_lock);
    if (m_state == 3) return false;
    SetManagersBusy(true);
    return true;
}

// Belongs after a TryLockManagers that returned true: it clears the marks without checking who set
// them.
void CVeskRscLoader::UnlockManagers() {
    plat::Lock lock(m_lock);
    SetManagersBusy(false);
}
