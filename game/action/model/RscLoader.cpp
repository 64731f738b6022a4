/*
 * Loads and gives back the models, textures and motions of units, counting references so that a
 * file shared by several infos is read once and dropped with its last user. Requests mark an info
 * and put an operation into the pending list; Step moves through waiting, choosing, counting down
 * and running, KickBackgroundJob posts the job, the job works through the list, and EndBatch
 * empties it. While a batch runs (state 3), unit requests go to a deferred list that EndBatch
 * replays. m_lock guards the lists, flags and reference tables, but files are read and records
 * built outside it. The scene calls instead load or release whole arrays at once, after settling a
 * running batch.
 */
#include "game/action/model/RscLoader.h"


#include "game/action/core/ActionPresentation.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/model/ResourceManagerSet.h"
#include "game/data/ModelResourceFixData.h"
#include "game/data/UnitType.h"
#include "game/main/BackReadScheduler.h"
#include "game/main/DataArchive.h"
#include "game/main/Main.h"
#include "game/main/PackedContainer.h"
#include "source/system/FrameStep.h"
#include "source/system/LogFile.h"
#include "source/system/SystemHeap.h"

#include <atomic>

namespace {

// The scheduler takes plain functions without an argument, so the job and its status callback find
// the loader through this pointer. It is null until SetRscLoader is called, and its users here
// then do nothing.
std::atomic<CVeskRscLoader*> g_rscLoader{nullptr};

// Parts that IsReadyRange does not wait for: a requested sound or weapon part that is not loaded
// yet leaves the rest of the info free to count as ready.
constexpr std::uint32_t kRscNeverBlocks = (1u << RSC_PART_SOUND) | (1u << RSC_PART_WEAPON_ANY);
constexpr std::uint32_t kRscBackgroundPriority = 32;
// Counted down by GetFrameStep in state 0: with a frame step of 1, a cycle that found no work is
// followed by the next one after 20 steps.
constexpr float kRscIdleWait = 20.0f;

void RscLoaderJob() {
    if (CVeskRscLoader* loader = GetRscLoader()) loader->RunBackgroundJob();
}

void RscLoaderJobStatus(std::uint32_t state, std::uint32_t) {
    if (CVeskRscLoader* loader = GetRscLoader()) loader->OnBackgroundJobStatus(state);
}

// The archive bytes of one file in a system-heap block; null when missing or unread.
void* RscReadWhole(std::int32_t fileId, std::uint32_t* size) {
    *size = fileId >= 0 ? GetArchiveFileSize(fileId) : 0;
    // A negative file id or a size of zero skips the read, so null covers both. The block belongs
    // to the caller, which gives it back with SystemHeap::Free.
    return *size != 0 ? ReadArchiveFile(fileId, nullptr, 0, 0, nullptr) : nullptr;
}

} // namespace

CVeskRscLoader* GetRscLoader() { return g_rscLoader.load(); }

// Returns 3 for a kind the loader does not handle and 0 otherwise. The 0 does not promise a load:
// it is also returned when no loader is set or when the loader could not take the request.
std::uint32_t RequestUnitTypeResources(const CUnitKey& key, bool queueNow, std::uint32_t flags) {
    if (key.kind > CUnitKey::kEnemyMonster && key.kind != CUnitKey::kArms) return 3;
    if (CVeskRscLoader* loader = GetRscLoader()) loader->RequestUnitType(key, queueNow, flags);
    return 0;
}

void ReleaseUnitTypeResources(const CUnitKey& key, std::uint32_t flags) {
    if (key.kind > CUnitKey::kEnemyMonster && key.kind != CUnitKey::kArms) return;
    if (CVeskRscLoader* loader = GetRscLoader()) loader->ReleaseUnitType(key, flags);
}
// Only the pointer is stored; the loader stays the property of whoever made it.
void SetRscLoader(CVeskRscLoader* loader) { g_rscLoader.store(loader); }

// --- flag word ---

std::uint32_t CVeskRscFlag::TakeHeldLoads() {
    // Lifts the hold from each part that is both requested and held, and returns those parts as a
    // mask, bit i for part i. A caller that ends up not loading hands the same mask to
    // RestoreHeldLoads. With parts 0 and 4 held and requested the mask is 0x11.
    std::uint32_t mask = 0;
    for (std::uint32_t i = 0; i < 12; ++i) {
        if (!Test(Bit(kRscGroupRequested, i)) || !Test(Bit(kRscGroupLoadHeld, i))) continue;
        Clear(Bit(kRscGroupLoadHeld, i));
        mask |= 1u << i;
    }
    return mask;
}

void CVeskRscFlag::RestoreHeldLoads(std::uint32_t mask) {
    // A hold comes back only on a part that is still requested, so a request withdrawn in between
    // does not leave a stray hold behind.
    for (std::uint32_t i = 0; i < 12; ++i)
        if ((mask >> i & 1) != 0 && Test(Bit(kRscGroupRequested, i))) Set(Bit(kRscGroupLoadHeld, i));
}

// True when at least one part of this pass is requested, not yet loaded and not held.
// LoadWorkListNow lifts the holds before asking, since a held part would otherwise never count.
bool CVeskRscFlag::HasLoadCandidate(std::uint32_t pass) const {
    for (std::uint32_t i = 0; i < 12; ++i)
        if (IsPassBit(i, pass) && !Test(Bit(kRscGroupLoaded, i)) && Test(Bit(kRscGroupRequested, i)) &&
            !Test(Bit(kRscGroupLoadHeld, i)))
            return true;
    return false;
}

// The counterpart for releases: the part must be loaded, still marked as requested, and not held
// against release.
bool CVeskRscFlag::HasReleaseCandidate(std::uint32_t pass) const {
    for (std::uint32_t i = 0; i < 12; ++i)
        if (IsPassBit(i, pass) && Test(Bit(kRscGroupLoaded, i)) && Test(Bit(kRscGroupRequested, i)) &&
            !Test(Bit(kRscGroupReleaseHeld, i)))
            return true;
    return false;
}

// Ready means that at least one requested part in the range is loaded and that no blocking part is
// outstanding. With the body loaded and the sound pending the answer is true; with nothing but a
// pending sound requested it is false, because nothing is there yet.
bool CVeskRscFlag::IsReadyRange(std::uint32_t first, std::uint32_t end, bool skipHeld) const {
    bool any = false;
    // The word is read once, so the requested, held and loaded bits compared below belong to the
    // same moment even while the job sets bits.
    const std::uint64_t word = Get();
    auto bit = [word](std::uint32_t group, std::uint32_t i) { return (word & Bit(group, i)) != 0; };
    for (std::uint32_t i = first; i < end && i < 12; ++i) {
        if (!bit(kRscGroupRequested, i) || (skipHeld && bit(kRscGroupLoadHeld, i))) continue;
        if (bit(kRscGroupLoaded, i)) {
            any = true;
        } else if ((kRscNeverBlocks >> i & 1) == 0) {
            return false;
        }
    }
    return any;
}

// --- reference tables ---

template <std::uint32_t Entries, std::uint32_t Ids>
bool CVeskRscRefTable<Entries, Ids>::AddRef(std::uint32_t id, bool* full) {
    *full = false;
    // An id outside the table is reported as full, so callers have a single failure to handle.
    // This also catches a negative id cast to unsigned, which becomes a very large number.
    if (id >= Ids) {
        *full = true;
        return false;
    }
    // A further reference only raises the count and returns false: true is kept for the first one,
    // which tells the caller that it has to load the resource. The caller must look at full as
    // well, since false alone does not separate "already there" from "no room".
    if (IsReferenced(id)) {
        for (Entry& entry : m_entries)
            if (entry.id == static_cast<std::int32_t>(id)) ++entry.count;
        return false;
    }
    for (Entry& entry : m_entries) {
        if (entry.id >= 0) continue;
        entry = {1, static_cast<std::int32_t>(id)};
        // The bit set mirrors the entries, one bit per id: id 130 is bit 2 of word 2. It must
        // change together with the entry, here and in ReleaseRef.
        m_bits[id / 64] |= std::uint64_t{1} << (id % 64);
        return true;
    }
    *full = true;
    return false;
}

// Returns true only when the last reference goes, which tells the caller to release the resource
// itself. Going from 2 to 1 returns false, and so does an id that was not referenced.
template <std::uint32_t Entries, std::uint32_t Ids>
bool CVeskRscRefTable<Entries, Ids>::ReleaseRef(std::uint32_t id) {
    if (!IsReferenced(id)) return false;
    for (Entry& entry : m_entries) {
        if (entry.id != static_cast<std::int32_t>(id)) continue;
        if (--entry.count != 0) return false;
        // The entry becomes free for another id and its bit is cleared with it, so the next AddRef
        // of this id counts as a first one again.
        entry = Entry{};
        m_bits[id / 64] &= ~(std::uint64_t{1} << (id % 64));
        return true;
    }
    return false;
}

template <std::uint32_t Entries, std::uint32_t Ids>
std::uint32_t CVeskRscRefTable<Entries, Ids>::GetCount(std::uint32_t id) const {
    for (const Entry& entry : m_entries)
        if (entry.id == static_cast<std::int32_t>(id)) return entry.count;
    return 0;
}

template <std::uint32_t Entries, std::uint32_t Ids>
void CVeskRscRefTable<Entries, Ids>::Reset() {
    for (Entry& entry : m_entries) entry = Entry{};
    for (std::uint64_t& bits : m_bits) bits = 0;
}

// The template's bodies live in this source file, so these are the sizes other sources can link
// against. A table of another size needs its own line here. The first number limits how many
// different ids can be referenced at once, the second the range of the ids.
template class CVeskRscRefTable<60, 3072>;
template class CVeskRscRefTable<260, 1536>;
template class CVeskRscRefTable<235, 1536>;

// --- unit resources ---

std::uint32_t GetMotionPackIndex(const CUnitKey& key) {
    // The id is read as a signed 16-bit value, so one with its top bit set means no unit.
    if (key.kind == CUnitKey::kNone || static_cast<std::int16_t>(key.id) < 0) return 0xFFFFFFFFu;
    // The unit type's motion category is its motion set.
    SUnitTypeRscValues values;
    if (!GetRscUnitValues(key, &values)) return 0xFFFFFFFFu;
    const std::int32_t set = values.sceneDirectorId;
    if (set < 0 || set >= 1024) return 0xFFFFFFFFu;
    std::uint32_t variant = 0;
    // Each motion set has three packs, and family members pick among them by id. For set 5, id 11
    // gives pack 16, id 0 gives pack 17 and other members, like units of other kinds, give pack
    // 15. The highest set, 1023, ends at pack 3071, just inside the 3072 ids of the motion table.
    if (key.kind == CUnitKey::kFamilyMember) variant = key.id == 0 ? 2 : key.id == 11 ? 1 : 0;
    return static_cast<std::uint32_t>(set) * 3 + variant;
}

bool GetUnitResourceIds(const CUnitKey& key, SVeskUnitResourceIds* ids) {
    *ids = SVeskUnitResourceIds{};
    SUnitTypeRscValues values;
    if (!GetRscUnitValues(key, &values)) return false;
    // A resource id outside 0 to 299 leaves the model and texture ids at their defaults while the
    // function still returns true. Callers therefore have to check the ids themselves, as
    // LoadBodyModel and GetMissingMask do.
    if (values.modelResourceId >= 0 && values.modelResourceId < 300) {
        ids->resourceId = values.modelResourceId;
        ids->modelId = GetFirstRegistrationId(ids->resourceId);
        ids->textureId = GetSecondRegistrationId(ids->resourceId);
    }
    // The failure value 0xFFFFFFFF is not below 3072, so it becomes -1, the mark GetMissingMask
    // tests for.
    const std::uint32_t pack = GetMotionPackIndex(key);
    ids->packIndex = pack < 3072 ? static_cast<std::int32_t>(pack) : -1;
    return true;
}

// --- loader ---

CVeskRscLoader::CVeskRscLoader() { m_lock.Initialize(); }

// Term takes m_lock, so the lock can be deleted only after it.
CVeskRscLoader::~CVeskRscLoader() {
    Term();
    m_lock.Delete();
}

// The state flags choose the array sizes and the mode. 0x2 alone means towns: 70 characters, 1
// monster and mode 7. 0x3 also gives mode 7 but keeps the other sizes, 12 characters and 40
// monsters. 0x4 gives mode 9, and with neither 0x2 nor 0x4 the mode is 0. Term runs first, so a
// second Init gives back what the previous scene still held.
void CVeskRscLoader::Init(std::uint32_t stateFlags, CVeskResourceManagerSet* set) {
    Term();
    const bool towns = (stateFlags & 0x5u) == 0 && (stateFlags & 0x2u) != 0;
    m_characterCount = towns ? 70 : 12;
    m_monsterCount = towns ? 1 : 40;
    m_itemCount = towns ? kItemCapacityMax : 40;
    m_armsCount = towns ? kArmsCapacityMax : 2;
    m_mode = (stateFlags & 0x2u) != 0 ? 7 : (stateFlags & 0x4u) != 0 ? 9 : 0;
    // A battle's first collection takes mode 4.
    m_pendingMode = m_mode == 0 ? 4 : -1;
    m_combat = !towns;
    m_stateFlags = stateFlags;
    m_workCount = 0;
    m_compactFlag = 0;
    m_suspended.store(false);
    m_set = set;
    m_state = 0;
    // Play runs the second pass: the background touches what queued requests chose.
    m_pass = 1;
    m_waitTime = 0.0f;
    m_waitFrames = 0;
    m_initialised = true;
}

// Gives back everything and returns the loader to its state before Init. A second call does
// nothing, so the destructor can follow an explicit Term. Resources are released while the infos
// still hold their keys and flags; the resets come afterwards, and m_set is dropped last because
// the releases go through it.
void CVeskRscLoader::Term() {
    if (!m_initialised) return;
    // A batch still on "BackRead" finishes first: it works on these infos.
    CBackReadScheduler::RemoveRequest(&RscLoaderJob);
    // A request still present after its removal is being worked on, so it has to be waited for.
    // The wait happens before m_lock is taken: the job needs that lock for each operation and
    // could not finish otherwise.
    if (CBackReadScheduler::HasRequest(&RscLoaderJob)) {
        CBackReadScheduler::WaitFinished(true);
        CBackReadScheduler::RemoveRequest(&RscLoaderJob);
    }
    m_jobDone.store(false);
    SetManagersBusy(false);
    ReleaseCommonModel();
    ReleaseCommonMotion();
    // A part is released only in the pass it belongs to, so both passes run over every array.
    for (std::uint32_t pass = 0; pass < 2; ++pass) {
        m_pass = pass;
        for (CVeskPlayerRscInfo& info : m_players)
            if (info.IsValid()) ReleasePlayerInfo(info);
        for (CVeskCharacterRscInfo& info : m_characters)
            if (info.IsValid()) ReleaseInfo(info);
        for (CVeskMonsterRscInfo& info : m_monsters)
            if (info.IsValid()) ReleaseInfo(info);
        for (CVeskWeaponRscInfo& info : m_weapons)
            if (info.IsValid()) ReleaseInfo(info);
        for (CVeskItemRscInfo& info : m_items)
            if (info.IsValid()) ReleaseItemInfo(info);
        for (CVeskArmsRscInfo& info : m_arms)
            if (info.IsValid()) ReleaseInfo(info);
    }
    plat::Lock lock(m_lock);
    for (CVeskPlayerRscInfo& info : m_players) info.Reset();
    m_talk.Reset();
    for (CVeskCharacterRscInfo& info : m_characters) info.Reset();
    for (CVeskMonsterRscInfo& info : m_monsters) info.Reset();
    for (CVeskWeaponRscInfo& info : m_weapons) info.Reset();
    for (CVeskItemRscInfo& info : m_items) info.Reset();
    for (CVeskArmsRscInfo& info : m_arms) info.Reset();
    for (RscPendingOp& op : m_pending) op = RscPendingOp{};
    // Requests still deferred are dropped: the scene they were meant for is gone.
    m_deferredCount = 0;
    m_refs.Reset();
    SetResidentBits(false);
    m_kickFlag = m_finishedFlag = m_cycleDoneFlag = m_compactFlag = 0;
    m_suspended.store(false);
    m_workCount = 0;
    m_state = -1;
    m_mode = -1;
    m_pendingMode = -1;
    m_set = nullptr;
    m_initialised = false;
}

// State 3 starts when the kick flag is raised, before the job is posted, and lasts until EndBatch.
// During that whole time the pending list and its infos belong to the batch.
bool CVeskRscLoader::IsBatchRunning() const { return m_state == 3; }

// Only the part of each array that Init put into use can be reached; past it the result is null.
CVeskUnitRscInfo* CVeskRscLoader::UnitInfo(bool monsters, std::uint32_t i) {
    if (i >= UnitInfoCount(monsters)) return nullptr;
    return monsters ? static_cast<CVeskUnitRscInfo*>(&m_monsters[i]) : &m_characters[i];
}

// Finds the info of a unit type or, with freeToo, a place for a new one. The first free element is
// only remembered while the scan goes on, because a matching info may sit behind it. Null means no
// match, or for a request that all elements are taken. Kinds other than family members are looked
// up among the monsters.
CVeskUnitRscInfo* CVeskRscLoader::FindInfo(const CUnitKey& key, bool freeToo) {
    const bool monsters = key.kind != CUnitKey::kFamilyMember;
    const std::uint32_t index = GetRscUnitTypeIndex(key);
    // A request shares the info of its unit type only while the unit lacks nothing;
    // otherwise it takes a free element of its own.
    const bool share = !freeToo || GetMissingMask(key) == 0;
    CVeskUnitRscInfo* free = nullptr;
    for (std::uint32_t i = 0; i < UnitInfoCount(monsters); ++i) {
        CVeskUnitRscInfo* info = UnitInfo(monsters, i);
        if (info->IsValid()) {
            if (share && GetRscUnitTypeIndex(info->key) == index) return info;
        } else if (free == nullptr) {
            free = info;
        }
    }
    return freeToo ? free : nullptr;
}

const CVeskUnitRscInfo* CVeskRscLoader::FindInfo(const CUnitKey& key) const {
    return const_cast<CVeskRscLoader*>(this)->FindInfo(key, false);
}

// The caller holds m_lock. An op of 5 or more marks a free entry. The first free one is taken and
// FreePendingLocked empties the whole list at once, so operations stand in the order they were
// queued, which is also the order they run in. The queued flag keeps IsUnitTypeReady from counting
// the info as ready until the batch has ended.
bool CVeskRscLoader::QueueOp(std::uint32_t op, CVeskRscInfoBase* info) {
    for (RscPendingOp& entry : m_pending) {
        if (entry.op < 5) continue;
        entry = {op, 0, info};
        info->flags.Set(CVeskRscFlag::kQueued);
        return true;
    }
    LogPrintf(GetLog(), "Rsc Loader : pending list full, operation %u not queued\n", op);
    return false;
}

// Outside a batch the request takes effect at once; during one it is stored, since the job is
// working on the same infos. Past kDeferredCapacity a request is dropped. m_lock stays held
// through RequestNow, which reaches GetMissingMask and takes it again, so the lock has to allow
// nested use by one thread.
void CVeskRscLoader::RequestUnitType(const CUnitKey& key, bool queueNow, std::uint32_t flags) {
    plat::Lock lock(m_lock);
    if (!m_initialised) return;
    if (!IsBatchRunning()) {
        RequestNow(key, queueNow, flags);
        return;
    }
    if (m_deferredCount < kDeferredCapacity) m_deferred[m_deferredCount++] = {key, flags, false, queueNow};
}

void CVeskRscLoader::ReleaseUnitType(const CUnitKey& key, std::uint32_t flags) {
    plat::Lock lock(m_lock);
    if (!m_initialised) return;
    if (!IsBatchRunning()) {
        ReleaseNow(key, flags);
        return;
    }
    if (m_deferredCount < kDeferredCapacity) m_deferred[m_deferredCount++] = {key, flags, true, false};
}

// Marks what the unit needs and, with queueNow, queues the load. Without queueNow the info is only
// marked and waits for a later pass over the arrays, such as LoadBaseInfos. A request that finds
// neither a shared nor a free info ends here without effect.
void CVeskRscLoader::RequestNow(const CUnitKey& key, bool queueNow, std::uint32_t flags) {
    if (key.kind == CUnitKey::kArms && static_cast<std::int16_t>(key.id) >= 0) {
        RequestArmsNow(key, queueNow, flags);
        return;
    }
    if (key.kind > CUnitKey::kEnemyMonster || static_cast<std::int16_t>(key.id) < 0) return;
    CVeskUnitRscInfo* info = FindInfo(key, true);
    if (info == nullptr) return;
    // A shared info keeps the key and request bits of its first user; only a fresh one is filled
    // in.
    if (!info->IsValid()) {
        info->key = key;
        SetRequestedBits(*info, queueNow, flags);
    }
    // Tested for shared infos too, so a later request can add the extra motions to an info that
    // was first asked for without them.
    if ((flags & 0x800) != 0 && HasExtraMotions(key)) {
        info->flags.Set(CVeskRscFlag::Bit(kRscGroupRequested, RSC_PART_EXTRA_MOTIONS));
        if (queueNow) info->flags.Set(CVeskRscFlag::Bit(kRscGroupPass, RSC_PART_EXTRA_MOTIONS));
    }
    if (queueNow) QueueOp(kOpLoad, info);
}

void CVeskRscLoader::ReleaseNow(const CUnitKey& key, std::uint32_t flags) {
    if (key.kind == CUnitKey::kArms) {
        ReleaseArmsNow(key, flags);
        return;
    }
    CVeskUnitRscInfo* info = FindInfo(key, false);
    if (info == nullptr) return;
    // Queued before any pass bit is set: if the list is full, the info stays exactly as it was and
    // can be released later.
    if (!QueueOp(kOpRelease, info)) return;
    // The flag bit of a sub-resource is its request bit (#7 and #10 go with theirs).
    for (std::uint32_t part = 0; part < 12; ++part)
        if ((flags >> part & 1) != 0 && info->flags.Test(CVeskRscFlag::Bit(kRscGroupRequested, part)))
            info->flags.Set(CVeskRscFlag::Bit(kRscGroupPass, part));
}

// Replays the stored requests in the order they came, so a request followed by a release of the
// same unit ends up released. The calls made here do not test for a running batch, so EndBatch
// leaves state 3 before calling this.
void CVeskRscLoader::ReplayDeferred() {
    plat::Lock lock(m_lock);
    for (std::uint32_t i = 0; i < m_deferredCount; ++i) {
        const Deferred& d = m_deferred[i];
        if (d.target == 1) {
            if (d.release) {
                ReleasePlayerNow(d.key);
            } else {
                RequestPlayerNow(d.key, d.queueNow, d.flags);
            }
        } else if (d.target == 2) {
            if (CVeskPlayerRscInfo* info = FindPlayerInfo(d.key); info != nullptr && info->IsValid()) QueueOp(d.flags, info);
        } else if (d.target == 3) {
            m_talk.flags.Set(CVeskRscFlag::Bit(kRscGroupRequested, RSC_PART_BODY));
        } else if (d.weaponId >= 0) {
            if (d.release) {
                ReleaseWeaponNow(d.weaponId, d.flags);
            } else {
                RequestWeaponNow(d.weaponId, d.flags, d.queueNow);
            }
        } else if (d.release) {
            ReleaseNow(d.key, d.flags);
        } else {
            RequestNow(d.key, d.queueNow, d.flags);
        }
    }
    m_deferredCount = 0;
}

// Starts a batch at once from what is already queued, skipping the idle wait, the menu check and
// the selection of new work. The job itself is posted by the next KickBackgroundJob.
void CVeskRscLoader::FlushQueuedOperations() {
    plat::Lock lock(m_lock);
    // A flush during a batch waits for the next cycle: one job at a time.
    if (!m_initialised || IsBatchRunning() || GetQueuedCount() == 0) return;
    SetManagersBusy(false);
    m_kickFlag = 1;
    m_state = 3;
}

// Step and FlushQueuedOperations call this while they hold m_lock, so it is another place that
// depends on nested locking.
std::uint32_t CVeskRscLoader::GetQueuedCount() const {
    plat::Lock lock(m_lock);
    std::uint32_t count = 0;
    for (const RscPendingOp& entry : m_pending) count += entry.op < 5 ? 1 : 0;
    return count;
}

// Reads and clears under one lock, so each raised flag is acted on once, whichever thread raised
// it.
bool CVeskRscLoader::TakeFlag(std::uint8_t* flag) {
    plat::Lock lock(m_lock);
    const bool set = *flag != 0;
    *flag = 0;
    return set;
}

void CVeskRscLoader::SetFlag(std::uint8_t* flag) {
    plat::Lock lock(m_lock);
    *flag = 1;
}

// One step of the cycle, called repeatedly. State 0 waits, 1 chooses work, 2 counts down the
// frames before the start, and 3 waits for the job to finish. An empty or blocked cycle goes back
// to 0 with the idle wait, a finished batch goes back without it.
void CVeskRscLoader::Step() {
    if (!m_initialised) return;
    switch (m_state) {
    case 0:
        // Released cartridges leave holes in the motion arena: one compaction step
        // between loads, and no other work in a step that moved something.
        if (m_set != nullptr && m_set->GetMotionManager().GetArena().NeedsCompaction() &&
            m_set->GetMotionManager().GetArena().Compact())
            break;
        // The remainder is snapped to zero when it gets very small, because the test below
        // compares with exactly 0.
        if (m_waitTime > 0.0f) {
            m_waitTime -= static_cast<float>(GetFrameStep());
            if (m_waitTime <= 1e-5f) m_waitTime = 0.0f;
        }
        // Stream areas waiting to be compacted keep the loader idle.
        if (m_waitTime == 0.0f && (m_set == nullptr || m_set->AreStreamsIdle())) {
            // Clearing the cycle flag under the lock keeps KickBackgroundJob from starting a
            // stream compaction from here on. One that was already started is seen in state 1
            // through m_compactFlag.
            plat::Lock lock(m_lock);
            m_cycleDoneFlag = 0;
            m_state = 1;
        }
        break;
    case 1: {
        // An open battle menu holds the cycle, except in towns and camp.
        const bool menu = m_mode != 7 && GetActionPresentation().IsBattleMenuOpen();
        // The lock is held from here through PrepareBatch, so no request can slip in between
        // counting the queue and preparing it.
        plat::Lock lock(m_lock);
        if (menu || m_suspended.load()) {
            m_waitTime = kRscIdleWait;
            m_state = 0;
            m_cycleDoneFlag = 1;
            break;
        }
        // A stream compaction is under way: the cycle stays in state 1 and looks again at the next
        // step.
        if (m_compactFlag != 0) break;
        // Every info keeps priority -1 unless an actor side sets it, so the selection
        // mostly finds nothing of its own: the batch is then what queued requests put
        // into the pending list.
        CollectWork();
        SelectWork();
        // Nothing to run: the cycle counts as done, which also allows stream compaction during the
        // wait.
        if (GetQueuedCount() == 0) {
            m_waitTime = kRscIdleWait;
            m_state = 0;
            m_cycleDoneFlag = 1;
            break;
        }
        PrepareBatch();
        m_state = 2;
        break;
    }
    case 2:
        // With m_waitFrames at 3, three steps count down and the fourth raises the kick flag.
        if (m_waitFrames == 0) {
            plat::Lock lock(m_lock);
            m_kickFlag = 1;
            m_state = 3;
        } else {
            --m_waitFrames;
        }
        break;
    case 3:
        // The flag is raised by OnBackgroundJobStatus after its shader work, so the batch ends
        // only once that has been done.
        if (TakeFlag(&m_finishedFlag)) EndBatch();
        break;
    default:
        m_state = 0;
        break;
    }
}

// Either posts the job of a new batch or compacts the streams, never both in one call. The done
// mark is cleared before the request is added, since the job may start right away.
void CVeskRscLoader::KickBackgroundJob() {
    ++m_kickFrames;
    if (TakeFlag(&m_kickFlag)) {
        m_jobDone.store(false);
        CBackReadScheduler::AddRequest(&RscLoaderJob, &RscLoaderJobStatus, kRscBackgroundPriority);
        return;
    }
    // Between cycles only: a batch may be building into the streams.
    if (m_set == nullptr || !m_set->NeedsCompaction()) return;
    {
        // The test of the cycle flag and the raising of m_compactFlag share one lock, matching
        // Step: either the compaction sees that a cycle has begun and stays away, or the cycle
        // sees the compaction and waits. The compaction itself runs outside the lock.
        plat::Lock lock(m_lock);
        if (m_cycleDoneFlag == 0) return;
        m_compactFlag = 1;
    }
    m_set->CompactAll(m_kickFrames);
    plat::Lock lock(m_lock);
    m_compactFlag = 0;
}

void CVeskRscLoader::OnBackgroundJobStatus(std::uint32_t status) {
    if (status != CBackReadScheduler::kFinished) return;
    // The models the batch built get their shaders here, on the main thread, unless
    // an exhibition showing its subject owns that work.
    std::uint32_t mode = 0;
    // The shader work is skipped only during an exhibition whose mode is 2 or whose option is 0.
    // The call is made for what it does; its result is not needed.
    std::uint8_t option = 0;
    const bool exhibition = GetActionWorld().GetExhibitionState(&mode, &option);
    if (!exhibition || (mode != 2 && option != 0)) (void)IsActionResourceWorkDone();
    // Raised after the shader work above, because from here on Step may end the batch.
    SetFlag(&m_finishedFlag);
    CBackReadScheduler::RemoveRequest(&RscLoaderJob);
}

// Runs the queue on the calling thread and returns true when at least one operation succeeded. A
// batch already in state 3 owns the list, so the call then refuses.
bool CVeskRscLoader::LoadQueuedNow() {
    if (!m_initialised || IsBatchRunning()) return false;
    if (m_set != nullptr) {
        CVeskMotionArena& arena = m_set->GetMotionManager().GetArena();
        // Both conditions are needed: Compact returning false ends the loop even if the arena
        // still asks for compaction.
        while (arena.NeedsCompaction() && arena.Compact()) {
        }
    }
    RunPendingOperations();
    plat::Lock lock(m_lock);
    return FreePendingLocked();
}

// The done mark is set after the last operation, so it is not seen while the job still works on
// the infos.
void CVeskRscLoader::RunBackgroundJob() {
    RunPendingOperations();
    m_jobDone.store(true);
}

// Brings a running batch to its end before the caller touches the arrays. The scene calls below
// start with it because they load and release the same infos as the job. It must not be called
// with m_lock held by this thread, since the job needs the lock to finish.
void CVeskRscLoader::SettleBatch() {
    if (m_state != 3) return;
    // The posted job finishes first (or never starts); what it did not run runs here.
    CBackReadScheduler::RemoveRequest(&RscLoaderJob);
    if (CBackReadScheduler::HasRequest(&RscLoaderJob)) {
        CBackReadScheduler::WaitFinished(true);
        CBackReadScheduler::RemoveRequest(&RscLoaderJob);
    }
    // Takes back a kick that has not been acted on, so KickBackgroundJob does not post a job for a
    // batch that ends here. The finished flag is cleared below for a similar reason: left raised,
    // it would end the next batch at once.
    TakeFlag(&m_kickFlag);
    if (!m_jobDone.exchange(false)) RunPendingOperations();
    TakeFlag(&m_finishedFlag);
    EndBatch();
}

// Frees the list and goes back to state 0 without an idle wait, so operations queued by the replay
// get their cycle soon. The state changes before ReplayDeferred, which must not work on the infos
// of a running batch.
void CVeskRscLoader::EndBatch() {
    {
        plat::Lock lock(m_lock);
        FreePendingLocked();
        m_waitTime = 0.0f;
        m_state = 0;
        m_cycleDoneFlag = 1;
        ++m_batches;
    }
    ReplayDeferred();
}

// The caller holds m_lock. Returns true when at least one entry did not fail. A reloaded player's
// actor is told here, whether or not the load worked, with a different notice in mode 7.
bool CVeskRscLoader::FreePendingLocked() {
    bool any = false;
    for (RscPendingOp& entry : m_pending) {
        if (entry.op >= 5) continue;
        any = any || entry.failed == 0;
        if (entry.op == kOpReloadPlayer && entry.info != nullptr)
            NotifyPlayerActor(*entry.info, m_mode == 7 ? kNotifyReloadedTown : kNotifyReloaded);
        if (entry.info != nullptr) entry.info->flags.Clear(CVeskRscFlag::kQueued);
        entry = RscPendingOp{};
    }
    return any;
}

// Arrays by letter, in the order a pass names them: c characters, m monsters, i items,
// a arms.
void CVeskRscLoader::LoadInfos(const char* order) {
    // Each letter is one array, handled in the order given: "icma" is items, characters, monsters,
    // arms. A letter other than a, i or m means the characters. A failed load does not stop the
    // ones after it.
    for (const char* array = order; *array != 0; ++array) {
        if (*array == 'a') {
            for (std::uint32_t i = 0; i < m_armsCount; ++i)
                if (m_arms[i].IsValid()) LoadInfo(m_arms[i]);
            continue;
        }
        if (*array == 'i') {
            for (std::uint32_t i = 0; i < m_itemCount; ++i)
                if (m_items[i].IsValid()) LoadItemInfo(m_items[i]);
            continue;
        }
        const bool monsters = *array == 'm';
        for (std::uint32_t i = 0; i < UnitInfoCount(monsters); ++i)
            if (CVeskUnitRscInfo* info = UnitInfo(monsters, i); info->IsValid()) LoadInfo(*info);
    }
}

void CVeskRscLoader::ReleaseInfos(const char* order) {
    for (const char* array = order; *array != 0; ++array) {
        if (*array == 'a') {
            for (std::uint32_t i = 0; i < m_armsCount; ++i)
                if (m_arms[i].IsValid()) ReleaseInfo(m_arms[i]);
            continue;
        }
        if (*array == 'i') {
            for (std::uint32_t i = 0; i < m_itemCount; ++i)
                if (m_items[i].IsValid()) ReleaseItemInfo(m_items[i]);
            continue;
        }
        const bool monsters = *array == 'm';
        for (std::uint32_t i = 0; i < UnitInfoCount(monsters); ++i) {
            CVeskUnitRscInfo& info = *UnitInfo(monsters, i);
            if (!info.IsValid()) continue;
            // Holds belong to the running scene; they are lifted so that they cannot keep a unit's
            // parts from being given back.
            info.flags.ClearGroup(kRscGroupLoadHeld);
            info.flags.ClearGroup(kRscGroupReleaseHeld);
            ReleaseInfo(info);
        }
    }
}

void CVeskRscLoader::LoadBaseInfos() {
    if (!m_initialised) return;
    SettleBatch();
    m_pass = 0;
    LoadInfos("icma");
    SetManagersBusy(true);
}

void CVeskRscLoader::ReleaseBaseInfos() { ReleaseAllPasses("icma", false, false); }

// Loads what the scene needs before it is shown: first the parts of pass 0, then the players again
// and the battle's work list in pass 1. Items are not in the order, unlike in LoadAllInfos.
void CVeskRscLoader::LoadSceneInfos() {
    if (!m_initialised) return;
    SettleBatch();
    m_pass = 0;
    SetManagersBusy(false);
    LoadPlayers();
    LoadInfos("cma");
    // Comes after the loads of pass 0, because a model is marked only while it is referenced.
    SetResidentBits(true);
    SetManagersBusy(true);
    m_pass = 1;
    LoadPlayers();
    LoadWorkListNow();
}

void CVeskRscLoader::ReleaseSceneInfos() { ReleaseAllPasses("mca", true, true); }

void CVeskRscLoader::LoadAllInfos() {
    if (!m_initialised) return;
    SettleBatch();
    m_pass = 0;
    LoadPlayers();
    LoadInfos("cima");
    SetResidentBits(true);
    SetManagersBusy(true);
    m_pass = 1;
    LoadPlayers();
}

void CVeskRscLoader::ReleaseAllInfos() { ReleaseAllPasses("amic", true, true); }

// The background's pass first, then the scene's own; every release ends in mode 6.
void CVeskRscLoader::ReleaseAllPasses(const char* order, bool players, bool resident) {
    // Mode 6 also keeps LoadWorkListNow from running, since that needs mode 0. The order string is
    // chosen by the caller; players follow the units in both passes, or only in pass 0 when the
    // caller leaves them out of the first.
    if (!m_initialised) return;
    SettleBatch();
    m_pass = 1;
    m_mode = 6;
    ReleaseInfos(order);
    // The base pass gives the players back in the scene's own pass only.
    if (players) ReleasePlayers();
    SetManagersBusy(false);
    m_pass = 0;
    if (resident) SetResidentBits(false);
    m_mode = 6;
    ReleaseInfos(order);
    ReleasePlayers();
}

// Stops at the first player that fails, so those after it are not tried in this call.
void CVeskRscLoader::LoadPlayers() {
    for (CVeskPlayerRscInfo& info : m_players)
        if (info.IsValid() && !LoadPlayerInfo(info)) return;
}

void CVeskRscLoader::ReleasePlayers() {
    for (CVeskPlayerRscInfo& info : m_players)
        if (info.IsValid()) ReleasePlayerInfo(info);
}

// Billboards and the item models marked resident, by model list index, while they are
// referenced; nothing reads the set yet.
void CVeskRscLoader::SetResidentBits(bool set) {
    if (!set) {
        for (std::uint64_t& word : m_residentBits) word = 0;
        return;
    }
    plat::Lock lock(m_lock);
    // One bit per model index: index 70 is bit 6 of word 1. Indexes outside the set and models
    // without a reference are left out.
    auto mark = [this](std::int32_t resourceId) {
        const std::int32_t index = GetFirstRegistrationId(resourceId);
        if (index < 0 || index >= static_cast<std::int32_t>(kResidentBitCount) ||
            !m_refs.models.IsReferenced(static_cast<std::uint32_t>(index)))
            return;
        m_residentBits[index / 64] |= std::uint64_t{1} << (index % 64);
    };
    for (std::int32_t id = kResidentBillboardFirst; id < kResidentBillboardEnd; ++id) mark(id);
    for (std::int32_t id = kResidentItemFirst; id < kResidentItemEnd; ++id) {
        // The range can hold ids without a model record, so the pointer is tested before its flags
        // are read.
        const CModelResourceData* item = FindModelResource(id).model;
        if (item != nullptr && (item->flags & kResidentItemAttribute) != 0) mark(id);
    }
}

bool CVeskRscLoader::IsResidentBitSet(std::uint32_t modelIndex) const {
    return modelIndex < kResidentBitCount && (m_residentBits[modelIndex / 64] >> (modelIndex % 64) & 1) != 0;
}

// Loads a battle's first work list on the calling thread, one info at a time. It applies only in
// mode 0 while the pending mode is 4, the state Init sets up when neither 0x2 nor 0x4 is given.
// Returns true when at least one load succeeded.
bool CVeskRscLoader::LoadWorkListNow() {
    if (m_mode != 0 || m_pendingMode != 4) return false;
    {
        plat::Lock lock(m_lock);
        CollectWork();
    }
    bool any = false;
    for (std::uint32_t i = 0; i < m_workCount; ++i) {
        CVeskRscInfoDynamic& info = *m_work[i];
        // Held loads are released for this attempt. If the info has nothing to load in this pass,
        // the holds go back and the next info is tried; if it cannot be loaded now, the holds go
        // back and the whole list stops.
        const std::uint32_t held = info.flags.TakeHeldLoads();
        if (!info.flags.HasLoadCandidate(m_pass)) {
            info.flags.RestoreHeldLoads(held);
            continue;
        }
        if (!CanLoadNow(info)) {
            info.flags.RestoreHeldLoads(held);
            break;
        }
        {
            plat::Lock lock(m_lock);
            if (!QueueOp(kOpLoad, &info)) break;
        }
        RunPendingOperations();
        plat::Lock lock(m_lock);
        // The call stands on the left so that it runs every time; the other way round, an earlier
        // success would skip it and leave the entry in the list.
        any = FreePendingLocked() || any;
    }
    return any;
}

// Runs on the background job or on the calling thread. m_lock is not held across an operation,
// because that would block requests and queries for the length of a file read; it is taken only to
// record each result. Entries stay in place until FreePendingLocked removes them.
void CVeskRscLoader::RunPendingOperations() {
    for (RscPendingOp& entry : m_pending) {
        if (entry.op >= 5 || entry.info == nullptr) continue;
        CVeskRscInfoBase& info = *entry.info;
        auto* player = info.GetKind() == RSC_KIND_PLAYER ? static_cast<CVeskPlayerRscInfo*>(&info) : nullptr;
        std::uint32_t failed = 0;
        if (entry.op == kOpLoad) {
            failed = LoadInfo(info) ? 0 : 1;
            // A release of the same info later in this batch needs the pass bits it
            // set: without them it would give back nothing and free the info, and what
            // the load took would never be given back.
            bool releaseFollows = false;
            // Only later entries matter, since operations run in list order. With a load of an
            // info in entry 0 and its release in entry 2, the pass bits survive entry 0 and the
            // release uses them.
            for (const RscPendingOp* later = &entry + 1; later != m_pending + kPendingCapacity; ++later)
                releaseFollows = releaseFollows || (later->op == kOpRelease && later->info == &info);
            if (!releaseFollows) info.flags.ClearGroup(kRscGroupPass);
        } else if (entry.op == kOpRelease) {
            ReleaseInfo(info);
        } else if (player == nullptr) {
            // The player operations of an info of another kind: nothing to run.
            failed = 1;
        } else if (entry.op == kOpReloadPlayer) {
            failed = LoadPlayerInfo(*player) ? 0 : 1;
        } else if (entry.op == kOpLoadPlayerEquipment) {
            failed = LoadPlayerEquipment(*player) ? 0 : 1;
        } else {
            ReleasePlayerEquipment(*player);
        }
        plat::Lock lock(m_lock);
        entry.failed = failed;
        // The reset makes the info free for the next request. It happens under the lock because
        // IsUnitTypeReady and FindInfo may be scanning the arrays.
        if (entry.op == kOpRelease) info.Reset();
    }
}

// Sends the info to the loader of its kind and returns false as soon as a part fails. Parts that
// loaded before the failure keep their loaded bit. A talk info has nothing to load this way and
// counts as failed.
bool CVeskRscLoader::LoadInfo(CVeskRscInfoBase& info) {
    if (info.GetKind() == RSC_KIND_TALK) return false;
    if (info.GetKind() == RSC_KIND_ARMS) {
        auto& arms = static_cast<CVeskArmsRscInfo&>(info);
        return LoadPartsInOrder(info, arms.key, arms.loaded, {RSC_PART_BODY, RSC_PART_MOTION});
    }
    if (info.GetKind() == RSC_KIND_PLAYER) return LoadPlayerInfo(static_cast<CVeskPlayerRscInfo&>(info));
    if (info.GetKind() != RSC_KIND_WEAPON) return LoadUnitInfo(static_cast<CVeskUnitRscInfo&>(info));
    // A weapon info: its models for the slot it was asked for.
    for (std::uint32_t part : {RSC_PART_WEAPON0, RSC_PART_WEAPON1}) {
        if (!info.flags.IsLoadDue(part, m_pass)) continue;
        if (!LoadWeaponModels(info.GetOwnWeaponId())) return false;
        info.flags.Set(CVeskRscFlag::Bit(kRscGroupLoaded, part));
    }
    return true;
}

void CVeskRscLoader::ReleaseInfo(CVeskRscInfoBase& info) {
    if (info.GetKind() == RSC_KIND_TALK) return;
    if (info.GetKind() == RSC_KIND_ARMS) {
        auto& arms = static_cast<CVeskArmsRscInfo&>(info);
        ReleasePartsInOrder(info, arms.key, arms.loaded, {RSC_PART_MOTION, RSC_PART_BODY});
        return;
    }
    if (info.GetKind() == RSC_KIND_PLAYER) {
        ReleasePlayerInfo(static_cast<CVeskPlayerRscInfo&>(info));
        return;
    }
    if (info.GetKind() != RSC_KIND_WEAPON) {
        ReleaseUnitInfo(static_cast<CVeskUnitRscInfo&>(info));
        return;
    }
    for (std::uint32_t part : {RSC_PART_WEAPON0, RSC_PART_WEAPON1}) {
        if (!info.flags.IsReleaseDue(part, m_pass)) continue;
        ReleaseWeaponModels(info.GetOwnWeaponId());
        info.flags.Clear(CVeskRscFlag::Bit(kRscGroupLoaded, part));
    }
}

// Three outcomes per part: a failure ends the loop, a finished part gets its loaded bit, and a
// part that reports success with done false stays unmarked while the loop goes on.
bool CVeskRscLoader::LoadPartsInOrder(CVeskRscInfoBase& info, const CUnitKey& key, SRscLoadedIds& loaded,
                                      std::initializer_list<std::uint32_t> order) {
    for (std::uint32_t part : order) {
        if (!info.flags.IsLoadDue(part, m_pass)) continue;
        bool done = true;
        if (!LoadUnitPart(info, key, loaded, part, &done)) return false;
        if (done) info.flags.Set(CVeskRscFlag::Bit(kRscGroupLoaded, part));
    }
    return true;
}

void CVeskRscLoader::ReleasePartsInOrder(CVeskRscInfoBase& info, const CUnitKey& key, SRscLoadedIds& loaded,
                                         std::initializer_list<std::uint32_t> order) {
    // The loaded bit is cleared right after its part is released, so a part is not given back
    // twice.
    for (std::uint32_t part : order) {
        if (!info.flags.IsReleaseDue(part, m_pass)) continue;
        ReleaseUnitPart(info, key, loaded, part);
        info.flags.Clear(CVeskRscFlag::Bit(kRscGroupLoaded, part));
    }
}

bool CVeskRscLoader::LoadUnitInfo(CVeskUnitRscInfo& info) {
    return LoadPartsInOrder(info, info.key, info.loaded,
                            {RSC_PART_BODY, RSC_PART_MOTION, RSC_PART_WEAPON0, RSC_PART_WEAPON1, RSC_PART_EXTRA_MODEL,
                             RSC_PART_SOUND, RSC_PART_ITEM, RSC_PART_DIRECTOR, RSC_PART_EXTRA_MOTIONS});
}

// Not the order of loading: weapons, extra model and motion go before the body.
void CVeskRscLoader::ReleaseUnitInfo(CVeskUnitRscInfo& info) {
    ReleasePartsInOrder(info, info.key, info.loaded,
                        {RSC_PART_WEAPON0, RSC_PART_WEAPON1, RSC_PART_EXTRA_MODEL, RSC_PART_MOTION, RSC_PART_BODY,
                         RSC_PART_SOUND, RSC_PART_ITEM, RSC_PART_DIRECTOR, RSC_PART_EXTRA_MOTIONS});
}

// Takes a reference in the registry before the read and removes it again if the read fails. The
// set's lock covers only the registry calls, not the file read between them. A missing registry is
// allowed; the model then loads without that count.
bool CVeskRscLoader::LoadBodyModel(const SVeskUnitResourceIds& ids, std::uint32_t category) {
    if (m_set == nullptr || ids.resourceId < 0 || ids.resourceId >= 2000 || ids.modelId < 0 || ids.textureId < 0)
        return false;
    CVeskModelTextureRscInfoMgr* registry = GetModelTextureRscInfo();
    const auto model = static_cast<std::uint32_t>(ids.modelId), texture = static_cast<std::uint32_t>(ids.textureId);
    {
        // Every user counts its pair, so a release by one leaves the others' pair.
        plat::Lock lock(m_set->GetLock());
        if (registry != nullptr) registry->AddReference(category, model, texture);
    }
    if (ReadModelFile(ids.resourceId, ids.modelId, ids.textureId)) return true;
    plat::Lock lock(m_set->GetLock());
    if (registry != nullptr) registry->RemoveReference(category, model, texture);
    return false;
}

void CVeskRscLoader::ReleaseBodyModel(const SVeskUnitResourceIds& ids, std::uint32_t category) {
    if (m_set == nullptr || ids.modelId < 0 || ids.textureId < 0) return;
    ReleaseModelRefs(ids.modelId, ids.textureId);
    CVeskModelTextureRscInfoMgr* registry = GetModelTextureRscInfo();
    plat::Lock lock(m_set->GetLock());
    if (registry != nullptr)
        registry->RemoveReference(category, static_cast<std::uint32_t>(ids.modelId),
                                  static_cast<std::uint32_t>(ids.textureId));
}

// Makes sure a model and its texture are loaded, with one reference on each. Only a first
// reference leads to a read, and only the half that is new is built. On failure neither reference
// remains.
bool CVeskRscLoader::ReadModelFile(std::int32_t resourceId, std::int32_t modelId, std::int32_t textureId) {
    bool newModel = false, newTexture = false;
    {
        plat::Lock lock(m_lock);
        bool fullModels = false, fullTextures = false;
        newModel = m_refs.models.AddRef(static_cast<std::uint32_t>(modelId), &fullModels);
        newTexture = m_refs.textures.AddRef(static_cast<std::uint32_t>(textureId), &fullTextures);
        if (fullModels || fullTextures) {
            // Nothing is taken from a full table.
            if (!fullModels) m_refs.models.ReleaseRef(static_cast<std::uint32_t>(modelId));
            if (!fullTextures) m_refs.textures.ReleaseRef(static_cast<std::uint32_t>(textureId));
            LogPrintf(GetLog(), "Rsc Loader : reference table full, model %d not loaded\n", modelId);
            return false;
        }
    }
    // Both were already referenced, so the references just taken are all this user needs.
    if (!newModel && !newTexture) return true;
    std::uint32_t size = 0;
    const std::int32_t fileId = GetModelPackageFileId(resourceId);
    void* file = RscReadWhole(fileId, &size);
    bool ok = file != nullptr;
    bool modelPublished = false;
    // A model the reader refuses is still published (empty), and a unit would wait for
    // it without a word: the file and why go to the log.
    const auto refuse = [fileId](const char* why) {
        if (CMain::Instance()->GetQuitFlag() == 0) LogPrintf(GetLog(), "Model file %d refused: %s\n", fileId, why);
    };
    if (ok) {
        CPackedContainer container;
        container.Attach(0, file, size);
        // Build outside every lock, then publish.
        if (newModel) {
            CVeskModelRscMgrBase* models = nullptr;
            {
                plat::Lock lock(m_set->GetLock());
                models = m_set->GetModelManager(modelId);
            }
            CVeskModelRscData* record = container.GetItemSize(0) != 0 && container.GetItem(0) != nullptr
                                            ? models->Create(container.GetItem(0), container.GetItemSize(0), modelId, 0)
                                            : nullptr;
            if (container.GetItemSize(0) == 0 || container.GetItem(0) == nullptr) refuse("no model in its container");
            else if (record != nullptr && record->data == nullptr) refuse("its model cannot be read");
            // A record that could not be published still belongs to this function and is destroyed
            // through the manager that made it. After a successful publish it must not be
            // destroyed here.
            ok = record != nullptr && m_set->PublishModel(modelId, record);
            if (record != nullptr && !ok) models->Destroy(record, modelId);
            modelPublished = ok;
        }
        // Skipped when the model failed, because the whole pair is then given up.
        if (ok && newTexture) {
            CVeskTextureRscMgrBase* textures = nullptr;
            {
                plat::Lock lock(m_set->GetLock());
                textures = m_set->GetTextureManager(textureId);
            }
            CVeskTextureRscData* record =
                container.GetItemSize(1) != 0 && container.GetItem(1) != nullptr
                    ? textures->Create(container.GetItem(1), container.GetItemSize(1), textureId, 0)
                    : nullptr;
            if (container.GetItemSize(1) == 0 || container.GetItem(1) == nullptr) refuse("no textures in its container");
            else if (record != nullptr && record->data == nullptr) refuse("its textures cannot be read");
            ok = record != nullptr && m_set->PublishTexture(textureId, record);
            if (record != nullptr && !ok) textures->Destroy(record, textureId);
        }
        // The container points into the file block, so it lets go before the block is freed.
        container.Release();
        SystemHeap::Free(file, true);
    }
    if (ok) return true;
    // Both references go back; a model published by this call goes with its last one.
    if (modelPublished) m_set->ReleaseModel(modelId);
    plat::Lock lock(m_lock);
    m_refs.models.ReleaseRef(static_cast<std::uint32_t>(modelId));
    m_refs.textures.ReleaseRef(static_cast<std::uint32_t>(textureId));
    return false;
}

void CVeskRscLoader::ReleaseModelRefs(std::int32_t modelId, std::int32_t textureId) {
    bool lastModel = false, lastTexture = false;
    {
        // Whether this was the last user is decided under the lock; the resources themselves are
        // released after it is dropped. Model and texture are judged separately, since a texture
        // may still be in use when its model is not.
        plat::Lock lock(m_lock);
        lastModel = m_refs.models.ReleaseRef(static_cast<std::uint32_t>(modelId));
        lastTexture = m_refs.textures.ReleaseRef(static_cast<std::uint32_t>(textureId));
    }
    if (lastModel) m_set->ReleaseModel(modelId);
    if (lastTexture) m_set->ReleaseTexture(textureId);
}

// Works like ReadModelFile for a single resource: the first reference reads and publishes the
// pack, later ones only count, and a failure gives the reference back.
bool CVeskRscLoader::ReadMotionPackFile(std::uint32_t packIndex, const CUnitKey& key) {
    if (m_set == nullptr || packIndex >= 3072) return false;
    {
        plat::Lock lock(m_lock);
        bool full = false;
        const bool first = m_refs.motion.AddRef(packIndex, &full);
        if (full) {
            LogPrintf(GetLog(), "Rsc Loader : reference table full, motion pack %u not loaded\n", packIndex);
            return false;
        }
        if (!first) return true;
    }
    std::uint32_t size = 0;
    void* file = RscReadWhole(static_cast<std::int32_t>(GetMotionPackFileId(packIndex)), &size);
    CVeskMotionRscMgr& motion = m_set->GetMotionManager();
    // The manager learns the unit before Create builds the pack. For a shared pack this is the key
    // of the first user, since later users return before this point.
    motion.SetUnitKey(key);
    CVeskMotionCartridgeData* cartridge =
        file != nullptr ? motion.Create(file, size, static_cast<std::int32_t>(packIndex), 0) : nullptr;
    if (file != nullptr) SystemHeap::Free(file, true);
    bool ok = cartridge != nullptr && m_set->PublishCartridge(static_cast<std::int32_t>(packIndex), cartridge);
    // A pack that was built but not published is still owned here.
    if (cartridge != nullptr && !ok) motion.Destroy(cartridge, static_cast<std::int32_t>(packIndex));
    if (ok) return true;
    plat::Lock lock(m_lock);
    m_refs.motion.ReleaseRef(packIndex);
    return false;
}

void CVeskRscLoader::ReleaseMotionPack(std::uint32_t packIndex) {
    bool last = false;
    {
        plat::Lock lock(m_lock);
        last = m_refs.motion.ReleaseRef(packIndex);
    }
    if (last) m_set->ReleaseCartridge(static_cast<std::int32_t>(packIndex));
}

// Tells which resources of a unit nobody has loaded, as flag bits. Zero lets FindInfo share an
// existing info. A unit without valid model, texture or motion ids always reports something
// missing, so its requests take an info of their own.
std::uint32_t CVeskRscLoader::GetMissingMask(const CUnitKey& key) const {
    SVeskUnitResourceIds ids;
    GetUnitResourceIds(key, &ids);
    plat::Lock lock(m_lock);
    std::uint32_t mask = 0;
    if (ids.modelId < 0 || ids.textureId < 0 || !m_refs.models.IsReferenced(static_cast<std::uint32_t>(ids.modelId)) ||
        !m_refs.textures.IsReferenced(static_cast<std::uint32_t>(ids.textureId)))
        mask |= 0x1;
    if (ids.packIndex < 0 || !m_refs.motion.IsReferenced(static_cast<std::uint32_t>(ids.packIndex))) mask |= 0x2;
    SUnitTypeRscValues values;
    GetRscUnitValues(key, &values);
    // Bit 0x4 stands for slot 0 and 0x8 for slot 1. A weapon id outside 0 to 199 counts as no
    // weapon and so is not missing.
    for (std::uint32_t slot = 0; slot < 2; ++slot)
        if (values.weaponIds[slot] >= 0 && values.weaponIds[slot] < 200 && !AreWeaponModelsReferenced(values.weaponIds[slot]))
            mask |= 0x4u << slot;
    if ((m_stateFlags & 1u) != 0 && values.extraModelId >= 0 && values.extraModelId < 400 &&
        !IsModelReferenced(700 + values.extraModelId))
        mask |= 0x10;
    // A missing body brings three more bits with it: a unit that lacks just its body, with the
    // motion present, reports 0x1 + 0xA40 = 0xA41.
    if ((mask & 0x1) != 0) mask |= 0x40 | 0x200 | 0x800;
    return mask;
}

// The posted job is asked about first; states 2 and 3 mean a batch is prepared or running.
// Operations that are queued but not yet picked up by a cycle do not count, so GetQueuedCount has
// to be asked for those.
bool CVeskRscLoader::IsIdle() const {
    if (CBackReadScheduler::HasRequest(&RscLoaderJob)) return false;
    plat::Lock lock(m_lock);
    // A loader never set up (or shut down) holds no work: waiting on it would never end.
    return !m_initialised || m_state == 0 || m_state == 1;
}

bool CVeskRscLoader::IsUnitTypeReady(const CUnitKey& key) const {
    plat::Lock lock(m_lock);
    // Family members pass in modes 0, 4 and 6 to 9; in mode 5, for example, the answer is false
    // whatever is loaded.
    if (!m_initialised) return false;
    // Family members are judged only in the modes of a settled scene.
    if (key.kind == CUnitKey::kFamilyMember && m_mode != 0 && m_mode != 4 && (m_mode < 6 || m_mode > 9)) return false;
    if (key.kind == CUnitKey::kFamilyMember) {
        const CVeskRscInfoBase* own = FindInfo(key);
        if (own != nullptr) return !own->flags.Test(CVeskRscFlag::kQueued) && own->flags.IsReady();
        // A member shown under no party slot (the pause's status page shows her so) has no
        // info of her own: she shares what the party loaded, and the first settled
        // member's info answers for her. Without it she never counted as ready and stood
        // unposed. A member of a slot keeps her own info's answer.
        if (key.partySlot <= 3) return false;
        for (std::uint32_t i = 0; i < UnitInfoCount(false); ++i) {
            const CVeskUnitRscInfo* info = const_cast<CVeskRscLoader*>(this)->UnitInfo(false, i);
            if (!info->IsValid() || info->flags.Test(CVeskRscFlag::kQueued)) continue;
            // An info of a known unit type whose resources are partly unreferenced cannot answer
            // for somebody else, so the scan moves on. The first one left decides, ready or not.
            if (GetUnitTypeOfKey(info->key) != nullptr && GetMissingMask(info->key) != 0) continue;
            return info->flags.IsReady();
        }
        return false;
    }
    // Monsters and arms: the first unqueued info of the same look answers.
    const CUnitType* type = GetUnitTypeOfKey(key);
    const bool arms = key.kind == CUnitKey::kArms;
    const std::uint32_t count = arms ? m_armsCount : m_monsterCount;
    // The first match ends the search even when it is not ready; a later info of the same look is
    // not asked.
    for (std::uint32_t i = 0; i < count; ++i) {
        const CVeskRscInfoBase& info = arms ? static_cast<const CVeskRscInfoBase&>(m_arms[i]) : m_monsters[i];
        if (info.IsValid() && !info.flags.Test(CVeskRscFlag::kQueued) && info.MatchesUnit(type))
            return info.flags.IsReady();
    }
    return false;
}

// Gives 0 for a model without users. The value is a snapshot: a batch can change it as soon as the
// lock is released.
std::uint32_t CVeskRscLoader::GetModelRefCount(std::uint32_t modelId) const {
    plat::Lock lock(m_lock);
    return m_refs.models.GetCount(modelId);
}

std::uint32_t CVeskRscLoader::GetMotionRefCount(std::uint32_t packIndex) const {
    plat::Lock lock(m_lock);
    return m_refs.motion.GetCount(packIndex);
}
