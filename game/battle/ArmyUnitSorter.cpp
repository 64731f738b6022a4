/*
 * Orders the battle's units and actors by distance to one or two players, and decides which of
 * them get full or reduced treatment. Once a step, Kick copies players, cameras, actors and units
 * into plain tables, and Sort turns these into result words, on a worker thread or inline if none
 * runs. Each word holds an index in its low bits and flags above, and a -1 ends the list.
 * ApplyResults then walks the lists on the calling side, sets update classes and asks the hooks to
 * release or spawn actors. Neither Kick nor ApplyResults waits for the worker, so WaitIdle has to
 * come between a Kick and whatever next touches the tables.
 */
#include "game/battle/ArmyUnitSorter.h"

#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/ActorQueries.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/UnitQueries.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleServices.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/ai/manager/AlgServices.h"
#include "source/system/Settings.h"

#include <cmath>

namespace {

// Any of these unit flags keeps the unit's entry from becoming kActive, so the sort passes it
// over, and they also bar a spawn in ApplyResults.
constexpr std::uint64_t kSorterInactiveBits = 0xC062;
// Any of these flags on an actor's unit makes the actor's entry invalid. The set overlaps
// kSorterInactiveBits but is not the same: 0x8 is only here, 0xC000 only there.
constexpr std::uint64_t kSorterApplyBits = 0x6A;
constexpr std::uint64_t kSorterOnScreenFlag = 1ull << 20;
constexpr float kUnitViewMargin = 800.0f;
constexpr float kActorViewMargin = 50.0f;

// Inlined into the sort's loops: a call per entry cost more than the square root.
inline std::uint32_t SorterBucket(double ax, double az, double bx, double bz) {
    const double dx = ax - bx;
    const double dz = az - bz;
    // Adding 511 rounds up to the next step of 512: distance 0 gives bucket 0, distance 1 gives
    // 512 >> 9 = 1, distance 512 still gives 1, and 513 gives 2. Height plays no part.
    const double d = std::sqrt(dx * dx + dz * dz) + 511.0;
    // Clamped before the conversion: far entries all land in the last bucket; a
    // non-finite distance takes no part.
    if (!(d < 126.0 * 512.0)) return std::isfinite(d) ? 126u : CArmyUnitSorter::kNoPart;
    // The largest value that gets here is just under 64512, which gives bucket 125, so 126 stays
    // reserved for the clamped entries.
    return static_cast<std::uint32_t>(d) >> 9;
}

// In distances, class 0 ends below 1537, class 1 below 3585 and class 2 below 7681. For example,
// 1537 + 511 = 2048, and 2048 >> 9 = 4, the first bucket of class 1.
std::uint32_t SorterClassIndex(std::uint32_t bucket) { return bucket < 4 ? 0 : (bucket < 8 ? 1 : (bucket < 16 ? 2 : 3)); }

// A coordinate that can't be converted becomes NaN instead of zero. Zero would place the entry at
// the origin, while a NaN in x or z makes the sort leave it out.
Vector4 SorterTablePosition(const Vector4& p) {
    Vector4 out = {0.0f, 0.0f, 0.0f, 1.0f};
    const float nan = std::nanf("");
    if (!CArmyUnitSorter::ToTableCoordinate(p.x, &out.x)) out.x = nan;
    if (!CArmyUnitSorter::ToTableCoordinate(p.y, &out.y)) out.y = nan;
    if (!CArmyUnitSorter::ToTableCoordinate(p.z, &out.z)) out.z = nan;
    return out;
}

// Each index once, the first order's entry first at every position.
void SorterInterleave(const std::uint16_t* first, const std::uint16_t* second, std::uint32_t count,
                      const std::int32_t* words, std::int32_t* out) {
    // The array has kUnits places but serves the actor lists too, so every index in either order
    // must be below kUnits. The output needs room for count + 1 words because of the end mark.
    bool seen[CArmyUnitSorter::kUnits] = {};
    std::uint32_t n = 0;
    for (std::uint32_t k = 0; k < count; ++k) {
        // With first = 2, 0, 1 and second = 1, 2, 0 the indices come out as 2, 1, 0: position 0
        // yields 2 and 1, position 1 skips the repeated 2 after taking 0.
        for (const std::uint16_t* order : {first, second}) {
            const std::uint16_t i = order[k];
            if (seen[i]) continue;
            seen[i] = true;
            out[n++] = words[i];
        }
    }
    out[n] = -1;
}

} // namespace

// With the end mark everywhere, ApplyResults finds empty lists if it runs before the first sort.
CArmyUnitSorter::CArmyUnitSorter() {
    for (std::int32_t& word : m_unitResults) word = -1;
    for (std::int32_t& word : m_actorResults) word = -1;
}

// The worker holds a pointer to this object, so it must have finished before the members go away.
CArmyUnitSorter::~CArmyUnitSorter() { Stop(); }

// Cuts the fraction off, so 12.9 becomes 12, and keeps the low 32 bits of the whole number. On a
// non-finite value it returns false and leaves *out untouched, so the caller must supply its own
// value.
bool CArmyUnitSorter::ToTableCoordinate(float value, float* out) {
    if (!std::isfinite(value)) return false;
    // Whole units; beyond 2^62 the 32 low bits are all zero anyway.
    const double whole = std::trunc(static_cast<double>(value));
    // A double outside the range of int64 has no defined conversion, so the value is limited
    // first.
    const double limited = whole > 4.6e18 ? 4.6e18 : (whole < -4.6e18 ? -4.6e18 : whole);
    const auto wide = static_cast<std::int64_t>(limited);
    *out = static_cast<float>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
    return true;
}

std::uint32_t CArmyUnitSorter::DistanceBucket(const Vector4& a, const Vector4& b) {
    return SorterBucket(a.x, a.z, b.x, b.z);
}

// Every count other than 2 is treated as one player, and the second position then mirrors the
// first.
void CArmyUnitSorter::SetPlayers(std::uint32_t count, const Vector4& first, const Vector4& second) {
    m_playerCount = count == 2 ? 2 : 1;
    m_players[0] = first;
    m_players[1] = m_playerCount == 2 ? second : first;
}

void CArmyUnitSorter::SetFrustum(std::uint32_t view, const float (&planes)[3][4]) {
    if (view > 1) return;
    for (std::uint32_t p = 0; p < 3; ++p)
        for (std::uint32_t k = 0; k < 4; ++k) m_frustums[view][p][k] = planes[p][k];
}

// Tests x and z only. The margin pushes each plane outwards, so an entry up to that distance
// outside still counts as in view. A NaN coordinate fails the comparison and counts as outside.
bool CArmyUnitSorter::IsInView(std::uint32_t view, const Vector4& p, float margin) const {
    // All three planes without an early out: the sides of a crowd are not predictable.
    bool inside = true;
    // Planes of all zeros give 0 >= -margin, so with no camera set every finite position is in
    // view.
    for (const float(&plane)[4] : m_frustums[view]) inside &= plane[0] * p.x + plane[2] * p.z + plane[3] >= -margin;
    return inside;
}

// A counting sort that writes indices by rising bucket and keeps equal buckets in index order.
// Buckets 2, 0, 2, 1 give the order 1, 3, 0, 2. Entries marked kNoPart come last, so the returned
// count tells how many leading places of the order take part. Every bucket value must be below
// kBuckets.
std::uint32_t CArmyUnitSorter::OrderByBucket(const std::uint8_t* buckets, std::uint32_t count,
                                             std::uint16_t* order) const {
    std::uint32_t starts[kBuckets] = {};
    std::uint32_t taking = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        ++starts[buckets[i]];
        taking += buckets[i] < kNoPart ? 1 : 0;
    }
    std::uint32_t sum = 0;
    // Turns the counts into start places: counts 1, 1, 2 become 0, 1, 2. The loop after this moves
    // each start forward as it places entries.
    for (std::uint32_t& start : starts) {
        const std::uint32_t n = start;
        start = sum;
        sum += n;
    }
    for (std::uint32_t i = 0; i < count; ++i) order[starts[buckets[i]]++] = static_cast<std::uint16_t>(i);
    return taking;
}

// Works only on the tables and m_settings, never on live battle objects, which lets it run beside
// the stepping thread. Units must be done before actors, because an actor can inherit full
// treatment from its unit's word.
void CArmyUnitSorter::Sort() {
    const std::uint32_t players = m_playerCount;
    // Units: one pass per player keeps the loop free of the player count.
    for (std::uint32_t p = 0; p < players; ++p) {
        const double px = m_players[p].x;
        const double pz = m_players[p].z;
        std::uint8_t* buckets = m_buckets[p];
        for (std::uint32_t i = 0; i < kUnits; ++i) {
            const SUnitEntry& e = m_units[i];
            std::uint32_t bucket = kNoPart;
            // A non-finite place takes no part, even for a unit a player controls.
            const bool finite = std::isfinite(e.position.x) && std::isfinite(e.position.z);
            if ((e.flags & (kValid | kActive)) == (kValid | kActive) && finite)
                bucket = (e.flags & kPlayerControlled) != 0 ? 0 : SorterBucket(e.position.x, e.position.z, px, pz);
            buckets[i] = static_cast<std::uint8_t>(bucket);
        }
    }
    // Taking part depends on an entry's flags and own position, so with finite player positions
    // the count from player 0's pass holds for player 1's order as well.
    const std::uint32_t unitsTaking = OrderByBucket(m_buckets[0], kUnits, m_orders[0]);
    if (players == 2) (void)OrderByBucket(m_buckets[1], kUnits, m_orders[1]);
    for (std::uint32_t i = 0; i < kUnits; ++i) {
        std::int32_t word = static_cast<std::int32_t>(i);
        std::uint32_t nearest = 3;
        // With two players a word merges both: in view of either camera is enough, and the class
        // is that of the nearer player.
        for (std::uint32_t p = 0; p < players; ++p) {
            if (IsInView(p, m_units[i].position, kUnitViewMargin)) word |= kInView;
            const std::uint32_t c = SorterClassIndex(m_buckets[p][i]);
            if (c < nearest) nearest = c;
        }
        m_unitWords[i] = word | kUnitClasses[nearest];
    }
    for (std::uint32_t p = 0; p < players; ++p) {
        // The number of full units is limited by the number of actors, split evenly between the
        // players. The walk goes nearest first, so the farthest units lose out when the budget
        // ends. A unit that qualifies in both players' orders uses up a place in each budget.
        std::uint32_t budget = kActors / players;
        for (std::uint32_t k = 0; k < unitsTaking && budget > 0; ++k) {
            std::int32_t& word = m_unitWords[m_orders[p][k]];
            // Units in the nearest class qualify even out of view. The others must be in view and
            // pass the character setting: at distance 5000 a unit has bucket 10, hence class 2,
            // which setting 1 accepts and setting 2 refuses.
            bool qualifies = (word & kUnitClasses[0]) != 0 || m_settings.setting190 || m_settings.playerAttr14;
            if (!qualifies && (word & kInView) != 0) {
                switch (m_settings.characterSetting) {
                case 1: qualifies = (word & (kUnitClasses[1] | kUnitClasses[2])) != 0; break;
                case 2: qualifies = (word & kUnitClasses[1]) != 0; break;
                default: qualifies = true; break;
                }
            }
            if (!qualifies) continue;
            word |= kFull;
            --budget;
        }
    }
    if (players == 1) {
        // The whole order is copied, including units that take no part. They sit at the tail
        // without kFull, so they never lead to a spawn.
        for (std::uint32_t k = 0; k < kUnits; ++k) m_unitResults[k] = m_unitWords[m_orders[0][k]];
        m_unitResults[kUnits] = -1;
    } else {
        SorterInterleave(m_orders[0], m_orders[1], kUnits, m_unitWords, m_unitResults);
    }
    // Actors.
    for (std::uint32_t p = 0; p < players; ++p) {
        const double px = m_players[p].x;
        const double pz = m_players[p].z;
        std::uint8_t* buckets = m_buckets[p];
        for (std::uint32_t i = 0; i < kActors; ++i) {
            const SActorEntry& e = m_actors[i];
            // No separate finite test is needed here, since SorterBucket itself returns kNoPart
            // for a non-finite distance. Units need one because a player-controlled unit skips
            // that call. From here on the bucket and order arrays hold actors, not units.
            buckets[i] = static_cast<std::uint8_t>((e.flags & kValid) != 0 ? SorterBucket(e.position.x, e.position.z, px, pz)
                                                                            : kNoPart);
        }
    }
    const std::uint32_t actorsTaking = OrderByBucket(m_buckets[0], kActors, m_orders[0]);
    if (players == 2) (void)OrderByBucket(m_buckets[1], kActors, m_orders[1]);
    for (std::uint32_t i = 0; i < kActors; ++i) {
        std::int32_t word = static_cast<std::int32_t>(i);
        std::uint32_t nearest = 3;
        bool veryNear = false;
        for (std::uint32_t p = 0; p < players; ++p) {
            if (IsInView(p, m_actors[i].position, kActorViewMargin)) word |= kInView;
            const std::uint32_t c = SorterClassIndex(m_buckets[p][i]);
            if (c < nearest) nearest = c;
            // Bucket 6 ends below distance 3073, so this limit lies inside class 1 and reaches
            // farther than class 0.
            veryNear = veryNear || m_buckets[p][i] < 7;
        }
        word |= kActorClasses[nearest] | (veryNear ? kActorVeryNear : 0);
        m_words[i] = word;
    }
    for (std::uint32_t p = 0; p < players; ++p) {
        for (std::uint32_t k = 0; k < actorsTaking; ++k) {
            std::int32_t& word = m_words[m_orders[p][k]];
            // The word already covers both players, so an actor settled in the first player's walk
            // would get the same answer again.
            if ((word & (kFull | kReduced)) != 0) continue;
            // A slot of kUnits stands for an actor without a unit, so it must be checked before it
            // indexes m_unitWords.
            const std::uint16_t slot = m_actors[m_orders[p][k]].unitSlot;
            const bool full = (word & kActorVeryNear) != 0 || ((word & kActorClasses[0]) != 0 && (word & kInView) != 0) ||
                              (slot < kUnits && (m_unitWords[slot] & kFull) != 0);
            word |= full ? kFull : kReduced;
        }
    }
    if (players == 1) {
        for (std::uint32_t k = 0; k < kActors; ++k) m_actorResults[k] = m_words[m_orders[0][k]];
        m_actorResults[kActors] = -1;
    } else {
        SorterInterleave(m_orders[0], m_orders[1], kActors, m_words, m_actorResults);
    }
}

std::uint32_t CArmyUnitSorter::WorkerEntry(void* self) {
    static_cast<CArmyUnitSorter*>(self)->Sort();
    return 0;
}

// Reset writes the tables without waiting, so this must not be called while the worker is sorting.
// If the thread can't be started, the object still works: Kick then sorts inline.
bool CArmyUnitSorter::Start() {
    Reset();
    m_started = m_worker.Start(&CArmyUnitSorter::WorkerEntry, "SortArmyUnit", 0, 4, 0x10000);
    // The thread waits for its first kick, so the argument is in place before any run.
    if (m_started) m_worker.SetArgument(this);
    return m_started;
}

// Lets a running sort finish before the thread is ended. Clearing m_started makes a second call do
// nothing and sends later kicks down the inline path.
void CArmyUnitSorter::Stop() {
    if (m_started) {
        m_worker.WaitIdle();
        m_worker.Stop();
        m_started = false;
    }
}

// Returns at once when there is no worker, because Kick has then already finished the sort.
void CArmyUnitSorter::WaitIdle() {
    if (m_started) m_worker.WaitIdle();
}

void CArmyUnitSorter::Reset() {
    for (auto& view : m_frustums)
        for (auto& plane : view)
            for (float& k : plane) k = 0.0f;
    m_players[0] = m_players[1] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (std::uint32_t i = 0; i < kUnits; ++i) {
        m_units[i] = SUnitEntry{};
        // Entry i describes unit i for good, and actors follow the same scheme. The refresh code
        // relies on this, as it rewrites flags and positions but not these numbers.
        m_units[i].slot = static_cast<std::uint16_t>(i);
    }
    for (std::uint32_t i = 0; i < kActors; ++i) {
        m_actors[i] = SActorEntry{};
        m_actors[i].actor = static_cast<std::uint16_t>(i);
    }
    for (std::int32_t& word : m_unitResults) word = -1;
    for (std::int32_t& word : m_actorResults) word = -1;
}

// Must run on the stepping thread with the worker idle, since it reads the live unit, changes its
// flags and writes the entry that the sort reads.
void CArmyUnitSorter::RefreshUnitEntry(CArmy& unit) {
    const std::uint32_t slot = unit.GetSlot();
    if (slot >= kUnits) return;
    SUnitEntry& e = m_units[slot];
    const std::uint64_t flags = unit.GetFlags();
    if (!unit.IsAlive()) {
        e.flags = static_cast<std::uint16_t>(e.flags & ~kValid);
        e.position = {0.0f, 0.0f, 0.0f, 1.0f};
        return;
    }
    // Read before the flags are rebuilt. A pass in which the unit is inactive doesn't carry the
    // bit over, so the unit is tested against the cameras again once it is active.
    const bool wasOnScreen = (e.flags & kOnScreen) != 0;
    std::uint16_t entryFlags = kValid | kPresent;
    // Flag 0x40 takes precedence over player control. It is also one of the inactive bits, so such
    // a unit is valid but takes no part in the sort.
    if ((flags & 0x40u) != 0) entryFlags |= kUnitFlag40;
    else if (unit.IsPlayerControlled()) entryFlags |= kPlayerControlled;
    e.position = SorterTablePosition(unit.GetPosition());
    e.facing = unit.GetDirection();
    if ((flags & kSorterInactiveBits) == 0) {
        entryFlags |= kActive;
        unit.ClearFlags(kSorterOnScreenFlag);
        bool onScreen = wasOnScreen;
        // Seen once, a unit needs no more tests.
        IBattleServices& services = GetBattleServices();
        const Vector4 centre = {e.position.x, e.position.y, e.position.z, 1.0f};
        const Vector4 half = {800.0f, 0.0f, 800.0f, 0.0f};
        for (std::uint32_t view = 0; view < 2 && !onScreen; ++view) onScreen = !services.IsStageBoxCulled(view, centre, half);
        if (onScreen) {
            unit.SetFlags(kSorterOnScreenFlag);
            entryFlags |= kOnScreen;
        }
    }
    e.flags = entryFlags;
}

// The index must be below kActors. Kick uses this to fill the table, and ApplyResults calls it
// again so that its decisions rest on the actor's present state and not on the state at the kick.
void CArmyUnitSorter::FillActorEntry(std::uint32_t actor) {
    SActorEntry& e = m_actors[actor];
    const CBattle* battle = CBattle::GetInstance();
    const std::uint32_t slot = battle != nullptr ? battle->GetActorArmySlot(actor) : kUnits;
    const CArmy* unit = battle != nullptr ? battle->GetArmyOrNull(slot) : nullptr;
    const CVeskDataBase* data = GetActorById(static_cast<std::int32_t>(actor));
    e.unitSlot = static_cast<std::uint16_t>(slot < kUnits ? slot : kUnits);
    // An entry is valid only with both a living unit and actor data. Clearing kValid is enough to
    // keep the actor out of the sort and out of ApplyResults.
    if (unit == nullptr || data == nullptr || !unit->IsAlive() || (unit->GetFlags() & kSorterApplyBits) != 0) {
        e.flags = static_cast<std::uint16_t>(e.flags & ~kValid);
        e.position = {0.0f, 0.0f, 0.0f, 1.0f};
        return;
    }
    std::uint16_t flags = kValid | kActive;
    const auto id = static_cast<std::int32_t>(actor);
    if (!TestActorActionAttr(id, 7) && !TestActorActionAttr(id, 8)) flags |= kNoAttr7Or8;
    if (!TestActorActionAttr(id, 1)) flags |= kNoAttr1;
    e.flags = flags;
    e.position = SorterTablePosition(data->GetPositionModule()->GetPosition());
}

void CArmyUnitSorter::Kick() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    // Returning here leaves the former results in the lists. ApplyResults tests the same flags and
    // empties them, so they aren't applied while the battle idles.
    if (env != nullptr && (env->GetFlags() & kIdleBattleFlags) != 0) return;
    CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr) return;
    const CPlayerManager* manager = CPlayerManager::GetInstance();
    const std::uint32_t count = manager != nullptr && manager->GetPlayerCount() == 2 ? 2 : 1;
    Vector4 positions[2] = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    for (std::uint32_t p = 0; p < count && manager != nullptr; ++p) {
        const std::uint32_t actor = manager->GetPlayerUnitId(p);
        // A player's position comes from the actor if its number is in range and it belongs to a
        // unit, otherwise from the living unit of the player's army. If neither exists, the origin
        // remains.
        const CVeskDataBase* data = actor < kActors && battle->GetActorArmySlot(actor) < kUnits
                                        ? GetActorById(static_cast<std::int32_t>(actor))
                                        : nullptr;
        const CArmy* unit = battle->GetArmyOrNull(manager->GetPlayerArmy(p, 0));
        if (data != nullptr) positions[p] = data->GetPositionModule()->GetPosition();
        else if (unit != nullptr && unit->IsAlive()) positions[p] = unit->GetPosition();
    }
    SetPlayers(count, positions[0], positions[1]);
    // What the budget reads of the battle, the settings and player 0's node, taken here
    // on the stepping thread: the worker reads only this copy. Scenario 190 gives every
    // unit full treatment at any distance.
    m_settings.setting190 = env != nullptr && env->GetScenarioId() == 190;
    m_settings.characterSetting = static_cast<std::int32_t>(GameSettings().Get(SettingId::Character));
    m_settings.playerAttr14 = TestPlayerActionAttr(0, 14);
    IBattleServices& services = GetBattleServices();
    Matrix44 views[2];
    bool have[2] = {services.GetCameraMatrix(0, &views[0]), services.GetCameraMatrix(1, &views[1])};
    for (std::uint32_t v = 0; v < 2; ++v) {
        // The second view borrows the first camera if it has none of its own. With no matrix the
        // planes stay zero, and IsInView then passes every finite position.
        const Matrix44* m = have[v] ? &views[v] : (have[0] ? &views[0] : nullptr);
        float planes[3][4] = {};
        if (m != nullptr) {
            for (std::uint32_t r = 0; r < 4; ++r) {
                // The rows are summed by column, so each plane gives clip x + w, w - x or z + w
                // for a point, and is not negative on the inner side. Top, bottom and far are not
                // tested.
                planes[0][r] = m->m[r][0] + m->m[r][3];
                planes[1][r] = m->m[r][3] - m->m[r][0];
                planes[2][r] = m->m[r][2] + m->m[r][3];
            }
            for (float(&plane)[4] : planes) {
                // Scaling to unit length, the fourth value included, turns the plane result into a
                // world distance that can be compared with the margins. A plane (3, 0, 4, 10) has
                // length 5 and becomes (0.6, 0, 0.8, 2).
                const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
                if (length > 0.0f)
                    for (float& k : plane) k /= length;
            }
        }
        SetFrustum(v, planes);
    }
    for (std::uint32_t a = 0; a < kActors; ++a) FillActorEntry(a);
    for (std::uint32_t s = 0; s < kUnits; ++s) RefreshUnitEntry(battle->GetArmy(s));
    // All tables and settings must be complete by now, as the worker may start reading at once.
    if (m_started) m_worker.Kick();
    else Sort();
}

// Runs on the stepping thread after the sort has finished. Actors are handled first, so releases
// are issued before the spawns of the same call.
void CArmyUnitSorter::ApplyResults(IArmyUnitSorterHooks& hooks) {
    m_lastRequests = m_lastReleases = 0;
    const CBattleEnv* env = CBattleEnv::GetInstance();
    CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr || (env != nullptr && (env->GetFlags() & kIdleBattleFlags) != 0)) {
        m_unitResults[0] = m_actorResults[0] = -1;
        return;
    }
    for (std::uint32_t k = 0; k < kActors && m_actorResults[k] != -1; ++k) {
        const std::int32_t word = m_actorResults[k];
        const auto actor = static_cast<std::uint32_t>(word & kIndexMask);
        if (actor >= kActors) continue;
        FillActorEntry(actor);
        const SActorEntry& e = m_actors[actor];
        // Near actors' units think more often than those in the middle distance.
        if ((e.flags & kValid) != 0 && (word & (kFull | kReduced)) != 0) SetActorUpdateClass(actor, (word & kFull) != 0 ? 1 : 2);
        // Only actors with reduced treatment that lack attribute 1 are released, judged by the
        // entry refreshed just above.
        if ((e.flags & kValid) != 0 && (word & kReduced) != 0 && (e.flags & kNoAttr1) != 0) {
            hooks.ReleaseCrowdActor(actor);
            ++m_lastReleases;
        }
    }
    for (std::uint32_t k = 0; k < kUnits && m_unitResults[k] != -1; ++k) {
        const std::int32_t word = m_unitResults[k];
        const auto slot = static_cast<std::uint32_t>(word & kIndexMask);
        if (slot >= kUnits) continue;
        SUnitEntry& e = m_units[slot];
        CArmy& unit = battle->GetArmy(slot);
        if ((e.flags & kValid) == 0 || !unit.IsAlive()) continue;
        // No unit keeps its actor through the actor switch yet: every mode is not 1.
        e.noActorMode = 1;
        if ((word & kFull) == 0) continue;
        // The unit may have gained an actor or an inactive flag since the kick, so both are read
        // from the live unit.
        if (unit.GetActorId() >= 0 || (unit.GetFlags() & kSorterInactiveBits) != 0) continue;
        const std::int32_t given = hooks.SpawnCrowdActor(unit, unit.GetPosition(), e.facing);
        // With no actor free, the remaining, farther units would ask in vain, so the walk ends.
        // Other negative answers only skip this unit.
        if (given == IArmyUnitSorterHooks::kNoActorFree) break;
        // Only answers that are real actor numbers count towards kMaxRequests, which spreads a
        // large number of spawns over several calls.
        if (given >= 0 && given < static_cast<std::int32_t>(kActors) && ++m_lastRequests == kMaxRequests) break;
    }
}

// Solves for s along a and t along b. For a from (0, 0) to (4, 0) and b from (1, -1) to (1, 3),
// cross is 16 and both s and t are 0.25, which gives the point (1, 0). On false, *point stays
// untouched.
bool IntersectSegmentsXZ(const Vector4& a0, const Vector4& a1, const Vector4& b0, const Vector4& b1, Vector4* point) {
    const float ax = a1.x - a0.x, az = a1.z - a0.z;
    const float bx = b1.x - b0.x, bz = b1.z - b0.z;
    const float cross = ax * bz - az * bx;
    // Parallel segments have no single crossing, so they return false, even when they lie on top
    // of each other. This also keeps the divisions below away from zero.
    if (cross > -1.1920929e-05f && cross < 1.1920929e-05f) return false;
    const float wx = b0.x - a0.x, wz = b0.z - a0.z;
    const float s = (wx * bz - wz * bx) / cross;
    const float t = (wx * az - wz * ax) / cross;
    // Both ends belong to the segments, so touching at an end point counts as a crossing.
    if (s < 0.0f || s > 1.0f || t < 0.0f || t > 1.0f) return false;
    // The height is taken from the start of the first segment, not interpolated.
    if (point != nullptr) *point = {a0.x + s * ax, a0.y, a0.z + s * az, 1.0f};
    return true;
}
