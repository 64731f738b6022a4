/*
 * Keeps switches in one fixed array and threads the used ones into a doubly linked list per unit
 * slot, whose head index sits in m_heads. AddSwitch takes a free entry from the pool PoolOf picks
 * and puts it at the head, AttachPlayback gives it playing handles, and removal unlinks it before
 * Release clears it. Handles released off the stepping thread queue in m_deferred until
 * FlushDeferredStops stops them. Links are array indices, so an entry must keep its place while it
 * is listed.
 */
#include "game/battle/scene/ArmySwitchMgr.h"

#include "game/battle/Battle.h"
#include "game/battle/BattleServices.h"

namespace {

// Effect ids above this name no effect any more.
constexpr std::int32_t kLastEffectId = 2860;

// Sums the sizes of the pools before this one: pool 2 starts at 100 + 50 = 150, and AddSwitch
// searches it up to entry 199.
std::uint32_t PoolStart(std::uint32_t pool) {
    std::uint32_t start = 0;
    for (std::uint32_t p = 0; p < pool; ++p) start += CArmySwitchMgr::kPoolSizes[p];
    return start;
}

// Encodes a deferred sound handle apart from an effect handle.
constexpr std::int32_t kSoundMark = 1 << 30;

} // namespace

void CArmySwitchMgr::Init() {
    for (CArmySwitchEntry& e : m_entries) e = CArmySwitchEntry{};
    for (std::int32_t& head : m_heads) head = CArmySwitchEntry::kNoEntry;
    m_clock = 0.0f;
    m_deferredCount = 0;
}

void CArmySwitchMgr::ClearAll() {
    // Handles queued by earlier removals are no longer held by an entry, so the loop below would
    // not reach them.
    FlushDeferredStops();
    for (CArmySwitchEntry& e : m_entries) Release(e, false);
    for (std::int32_t& head : m_heads) head = CArmySwitchEntry::kNoEntry;
}

std::uint32_t CArmySwitchMgr::PoolOf(const CArmy& unit) const {
    const std::uint32_t slot = unit.GetSlot();
    // Slots 520 to 535 skip the party comparison and are sorted by their key's kind alone. For
    // other slots the party test comes first, so a family member in the party draws from pool 0,
    // not pool 1.
    if (const CBattle* battle = CBattle::GetInstance(); battle != nullptr && (slot < 520 || slot > 535)) {
        for (std::uint32_t p = 0; p < 4; ++p)
            if (battle->GetPartyUnitSlot(p) == slot) return 0;
    }
    if (unit.GetKey().kind == CUnitKey::kFamilyMember) return 1;
    if (unit.GetKey().kind == CUnitKey::kAllyMonster) return 2;
    return 3;
}

void CArmySwitchMgr::Release(CArmySwitchEntry& entry, bool deferStops) {
    IBattleServices& services = GetBattleServices();
    if (entry.effect >= 0) {
        if (!deferStops) {
            services.StopEffect(entry.effect);
        } else if (m_deferredCount < kEntries * 2) {
            m_deferred[m_deferredCount++] = entry.effect;
        }
    }
    if (entry.sound != 0) {
        if (!deferStops) {
            services.StopSE(entry.sound);
        } else if (m_deferredCount < kEntries * 2) {
            // The mark lets one array hold both kinds of handle: sound 5 is queued as 1073741829,
            // and the flush clears bit 30 and passes 5 to StopSE.
            m_deferred[m_deferredCount++] = entry.sound | kSoundMark;
        }
    }
    entry = CArmySwitchEntry{};
}

void CArmySwitchMgr::FlushDeferredStops() {
    IBattleServices& services = GetBattleServices();
    for (std::uint32_t i = 0; i < m_deferredCount; ++i) {
        const std::int32_t handle = m_deferred[i];
        if ((handle & kSoundMark) != 0) {
            services.StopSE(handle & ~kSoundMark);
        } else {
            services.StopEffect(handle);
        }
    }
    m_deferredCount = 0;
}

// Reads the entry's own links, so it has to run before Release resets them. An entry with no
// previous one is the head, and the slot's head index moves on instead.
void CArmySwitchMgr::Unlink(std::uint32_t slot, std::int32_t index) {
    CArmySwitchEntry& e = m_entries[index];
    if (e.previous != CArmySwitchEntry::kNoEntry) {
        m_entries[e.previous].next = e.next;
    } else {
        m_heads[slot] = e.next;
    }
    if (e.next != CArmySwitchEntry::kNoEntry) m_entries[e.next].previous = e.previous;
}

bool CArmySwitchMgr::AddSwitch(CArmy* unit, std::int32_t rule) {
    // The rule is stored in 16 signed bits, hence the upper bound. Negative rules are refused
    // because RemoveSwitches takes them to mean every rule.
    if (unit == nullptr || unit->GetSlot() >= kUnits || rule < 0 || rule > 0x7FFF) return false;
    const std::uint32_t slot = unit->GetSlot();
    for (std::int32_t i = m_heads[slot]; i != CArmySwitchEntry::kNoEntry; i = m_entries[i].next)
        if (m_entries[i].rule == rule) return false;
    const std::uint32_t pool = PoolOf(*unit);
    const std::uint32_t start = PoolStart(pool);
    for (std::uint32_t i = start; i < start + kPoolSizes[pool]; ++i) {
        CArmySwitchEntry& e = m_entries[i];
        if (!e.IsFree()) continue;
        e = CArmySwitchEntry{};
        e.owner = unit;
        e.startTime = m_clock;
        e.rule = static_cast<std::int16_t>(rule);
        e.next = m_heads[slot];
        if (e.next != CArmySwitchEntry::kNoEntry) m_entries[e.next].previous = static_cast<std::int32_t>(i);
        m_heads[slot] = static_cast<std::int32_t>(i);
        return true;
    }
    return false;
}

bool CArmySwitchMgr::RemoveSwitches(CArmy* unit, std::int32_t rule) {
    if (unit == nullptr || unit->GetSlot() >= kUnits) return false;
    const std::uint32_t slot = unit->GetSlot();
    const CBattle* battle = CBattle::GetInstance();
    const bool defer = battle != nullptr && battle->IsOffStepThread();
    bool removed = false;
    for (std::int32_t i = m_heads[slot]; i != CArmySwitchEntry::kNoEntry;) {
        // Saved first, because Release resets the entry and its next link with it.
        const std::int32_t next = m_entries[i].next;
        if (rule < 0 || m_entries[i].rule == rule) {
            Unlink(slot, i);
            Release(m_entries[i], defer);
            removed = true;
        }
        i = next;
    }
    return removed;
}

bool CArmySwitchMgr::RemoveUnit(CArmy* unit) { return RemoveSwitches(unit, -1); }

void CArmySwitchMgr::UpdateUnit(CArmy* unit) {
    if (unit == nullptr || unit->GetSlot() >= kUnits) return;
    IBattleServices& services = GetBattleServices();
    for (std::int32_t i = m_heads[unit->GetSlot()]; i != CArmySwitchEntry::kNoEntry; i = m_entries[i].next) {
        CArmySwitchEntry& e = m_entries[i];
        // A finished sound is forgotten before the position update, so SetSEPosition gets handles
        // that still play.
        if (e.sound != 0 && !services.IsSEPlaying(e.sound)) e.sound = 0;
        if (e.effect > kLastEffectId) e.effect = -1;
        if (e.sound != 0) services.SetSEPosition(e.sound, unit->GetPosition());
    }
}

bool CArmySwitchMgr::CollectSwitches(std::uint32_t slot, std::uint8_t category, SArmySwitchInfo* out, std::uint32_t capacity,
                                     std::uint32_t* count) const {
    *count = 0;
    if (slot >= kUnits) return false;
    // Rule categories live in the personal data's rules, which no unit reads yet:
    // only the any-category ask lists switches.
    if (category != 255) return true;
    // AddSwitch inserts at the head, so the newest switches come first and a small capacity leaves
    // out the oldest.
    for (std::int32_t i = m_heads[slot]; i != CArmySwitchEntry::kNoEntry && *count < capacity; i = m_entries[i].next)
        out[(*count)++] = SArmySwitchInfo{m_entries[i].rule, m_clock - m_entries[i].startTime};
    return true;
}

void CArmySwitchMgr::AttachPlayback(std::uint32_t entry, std::int32_t effect, std::int32_t sound) {
    // An index of -1 turns into 4294967295 as an unsigned value and fails the bound.
    if (entry >= kEntries || m_entries[entry].IsFree()) return;
    CArmySwitchEntry& e = m_entries[entry];
    if (e.effect < 0 && effect >= 0) {
        e.effect = effect;
        e.effectStarted = 1;
    }
    if (e.sound == 0 && sound != 0) {
        e.sound = sound;
        e.soundStarted = 1;
    }
}

std::uint32_t CArmySwitchMgr::CountSwitches(std::uint32_t slot) const {
    std::uint32_t n = 0;
    for (std::int32_t i = GetFirstEntry(slot); i != CArmySwitchEntry::kNoEntry; i = m_entries[i].next) ++n;
    return n;
}
