// The army-unit sorter against a brute-force model: seeded fields with negative and
// non-finite coordinates, one and two players, idle entries, the budget and the
// apply's limit; and its worker thread.
#include "game/battle/ArmyUnitSorter.h"
#include "source/system/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

namespace {

using Sorter = CArmyUnitSorter;

// One entry as the model sees it. Doubles hold the converted coordinates exactly, where the
// sorter's floats round the very large ones.
struct SModelEntry {
    double x, z;
    bool finite;
    bool takesPart;
    bool playerControlled;
};

// Rounds the distance up to whole steps of 512: 1 and 512 give bucket 1, 513 gives 2, and only 0
// gives 0. The cap is applied before the cast, since a distance too large for the integer would
// make the cast undefined. The first test comes before the player's, so an idle or non-finite
// entry lands in 127 even when a player controls it.
std::uint32_t ModelBucket(const SModelEntry& e, const Vector4& player) {
    if (!e.takesPart || !e.finite) return 127;
    if (e.playerControlled) return 0;
    const double d = std::sqrt((e.x - player.x) * (e.x - player.x) + (e.z - player.z) * (e.z - player.z));
    return std::min<std::uint32_t>(126, static_cast<std::uint32_t>(std::min(d + 511.0, 126.0 * 512.0)) / 512);
}

std::vector<std::uint32_t> ModelOrder(const std::vector<SModelEntry>& entries, const Vector4& player) {
    std::vector<std::uint32_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0u);
    // The sort must be stable: entries of one bucket keep their index order, and the lists are
    // compared word for word, so ties have to fall the same way in both.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return ModelBucket(entries[a], player) < ModelBucket(entries[b], player);
    });
    return order;
}

// Weaves the two orders together, taking one from each in turn and skipping what is already in the
// list, then ends it with -1. With a = 0 1 2 and b = 2 0 1 the indices come out as 0, 2, 1. Both
// orders must have the same length; b is null for one player.
std::vector<std::int32_t> ModelList(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>* b,
                                    const std::vector<std::int32_t>& words) {
    std::vector<std::int32_t> out;
    std::vector<bool> seen(words.size(), false);
    for (std::size_t k = 0; k < a.size(); ++k) {
        for (const std::vector<std::uint32_t>* order : {&a, b}) {
            if (order == nullptr || seen[(*order)[k]]) continue;
            seen[(*order)[k]] = true;
            out.push_back(words[(*order)[k]]);
        }
    }
    out.push_back(-1);
    return out;
}

// Buckets 0-3, 4-7, 8-15 and the rest: bucket 10 is class 2 and bucket 24 class 3. Bucket 127
// falls into class 3 as well, so idle entries carry a class bit too.
std::int32_t ModelClassIndex(std::uint32_t bucket) { return bucket < 4 ? 0 : bucket < 8 ? 1 : bucket < 16 ? 2 : 3; }

// A raw coordinate of the field: mostly on it, some negative, some not finite.
float RawCoordinate(std::mt19937& rng) {
    const std::uint32_t pick = rng() % 40;
    if (pick == 0) return std::nanf("");
    // The fraction matters: -0.5 is cut to 0 and stays near, while -1.5 becomes -1 and wraps to a
    // place far off the field.
    if (pick == 1) return -static_cast<float>(rng() % 5000) - 0.5f;
    return static_cast<float>(rng() % 40000) + 0.25f;
}

TEST(ArmyUnitSorterTest, TheSortMatchesABruteForceModel) {
    // 40 seeded fields: each mixes player counts, idle and player-controlled entries,
    // negative and non-finite coordinates and every character setting.
    auto sorter = std::make_unique<Sorter>();
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        // One sorter serves all the seeds, so what the previous field left behind has to go before
        // the next is filled in.
        sorter->Reset();
        // Odd seeds play with two players, even ones with one.
        const std::uint32_t players = 1 + seed % 2;
        const Vector4 p0 = {float(rng() % 40000), 0.0f, float(rng() % 40000), 1.0f};
        const Vector4 p1 = {float(rng() % 40000), 0.0f, float(rng() % 40000), 1.0f};
        sorter->SetPlayers(players, p0, p1);
        const Vector4 model1 = players == 2 ? p1 : p0;
        // View planes through each player: x >= px - 3000 and z >= pz - 3000, one open.
        const float view0[3][4] = {{1, 0, 0, -(p0.x - 3000)}, {0, 0, 1, -(p0.z - 3000)}, {0, 0, 0, 0}};
        const float view1[3][4] = {{1, 0, 0, -(p1.x - 3000)}, {0, 0, 1, -(p1.z - 3000)}, {0, 0, 0, 0}};
        sorter->SetFrustum(0, view0);
        sorter->SetFrustum(1, view1);
        Sorter::SBudgetSettings settings;
        settings.characterSetting = static_cast<std::int32_t>(seed % 5);
        // Every seventh seed lifts the class and view conditions, so that the budget alone limits
        // the units.
        settings.setting190 = seed % 7 == 0;
        sorter->SetBudgetSettings(settings);

        auto fill = [&](std::uint32_t count, bool units, std::vector<SModelEntry>& model) {
            for (std::uint32_t i = 0; i < count; ++i) {
                const float x = RawCoordinate(rng), z = RawCoordinate(rng);
                Vector4 stored = {0.0f, 0.0f, 0.0f, 1.0f};
                const bool finite = Sorter::ToTableCoordinate(x, &stored.x) && Sorter::ToTableCoordinate(z, &stored.z);
                // If only z failed, x would still look valid, and the sorter would take the entry
                // for a good one at z = 0. A NaN in x marks the whole position.
                if (!finite) stored.x = std::nanf("");
                const bool takesPart = rng() % 6 != 0;
                // Only units draw this number. The short circuit leaves the random sequence of the
                // actors without it, so changing the order of the operands would change the
                // fields.
                const bool controlled = units && rng() % 50 == 0;
                std::uint16_t flags = takesPart ? (Sorter::kValid | Sorter::kActive) : 0;
                if (controlled) flags |= Sorter::kPlayerControlled;
                if (units) {
                    sorter->UnitEntry(i).position = stored;
                    sorter->UnitEntry(i).flags = flags;
                } else {
                    sorter->ActorEntry(i).position = stored;
                    sorter->ActorEntry(i).flags = flags;
                    // Slots run up to 599, past the 536 units, so some actors refer to no unit at
                    // all.
                    sorter->ActorEntry(i).unitSlot = static_cast<std::uint16_t>(rng() % 600);
                }
                // The model keeps the stored (unsigned) coordinates, worked out apart.
                const double mx = finite ? double(std::uint32_t(std::int64_t(x))) : 0.0;
                // Going through a 64-bit integer keeps the wrap of a negative value defined: -5.5
                // becomes -5 and then 4294967291. A direct cast from a negative float to an
                // unsigned type would not be.
                const double mz = finite ? double(std::uint32_t(std::int64_t(z))) : 0.0;
                model.push_back({mx, mz, finite, takesPart, controlled});
            }
        };
        std::vector<SModelEntry> units, actors;
        fill(Sorter::kUnits, true, units);
        fill(Sorter::kActors, false, actors);
        sorter->Sort();

        // The same planes as above, worked out by hand. The normals have length 1, so the margin
        // is in field units: 800 for units and 50 for actors. There is no upper bound, so a
        // wrapped coordinate counts as inside.
        auto inView = [&](const SModelEntry& e, std::uint32_t p, double margin) {
            const Vector4& player = p == 0 ? p0 : p1;
            return e.finite && e.x - (player.x - 3000) >= -margin && e.z - (player.z - 3000) >= -margin;
        };
        // Units.
        const std::vector<std::uint32_t> u0 = ModelOrder(units, p0), u1 = ModelOrder(units, model1);
        std::vector<std::int32_t> unitWords(units.size());
        std::uint32_t taking = 0;
        for (std::uint32_t i = 0; i < units.size(); ++i) {
            std::int32_t cls = ModelClassIndex(ModelBucket(units[i], p0));
            std::int32_t word = std::int32_t(i) | (inView(units[i], 0, 800) ? 0x1000 : 0);
            if (players == 2) {
                // With two players the nearer one decides the class, and being in view of either
                // is enough.
                cls = std::min(cls, ModelClassIndex(ModelBucket(units[i], p1)));
                word |= inView(units[i], 1, 800) ? 0x1000 : 0;
            }
            unitWords[i] = word | (0x4000 << cls);
            // Counting for player 0 alone is enough, because bucket 127 does not depend on the
            // player. Those entries sort to the end, so the first "taking" places of either order
            // hold just the units that take part.
            taking += ModelBucket(units[i], p0) < 127 ? 1 : 0;
        }
        for (std::uint32_t p = 0; p < players; ++p) {
            // The 316 are split evenly, 158 each for two players, and what player 0 leaves over
            // does not pass to player 1.
            std::int32_t budget = 316 / std::int32_t(players);
            const std::vector<std::uint32_t>& order = p == 0 ? u0 : u1;
            for (std::uint32_t k = 0; k < taking && budget > 0; ++k) {
                std::int32_t& w = unitWords[order[k]];
                const std::int32_t c = w & 0x3C000;
                bool ok = c == 0x4000 || settings.setting190;
                // Outside the nearest class a unit must be in view, and the setting then picks the
                // classes: 1 takes the second and third, 2 the second alone, and any other value
                // takes all of them.
                if (!ok && (w & 0x1000)) {
                    ok = settings.characterSetting == 1 ? (c == 0x8000 || c == 0x10000)
                         : settings.characterSetting == 2 ? c == 0x8000 : true;
                }
                // A unit already marked in player 0's walk is charged again when player 1's walk
                // reaches it; the model must count it twice to end at the same place as the
                // sorter.
                if (ok) {
                    w |= 0x2000;
                    --budget;
                }
            }
        }
        const std::vector<std::int32_t> unitList = ModelList(u0, players == 2 ? &u1 : nullptr, unitWords);
        for (std::size_t k = 0; k < unitList.size(); ++k) ASSERT_EQ(sorter->GetUnitResults()[k], unitList[k]) << k;
        // Actors.
        const std::vector<std::uint32_t> a0 = ModelOrder(actors, p0), a1 = ModelOrder(actors, model1);
        std::vector<std::int32_t> actorWords(actors.size());
        for (std::uint32_t i = 0; i < actors.size(); ++i) {
            std::uint32_t b = ModelBucket(actors[i], p0);
            std::int32_t word = std::int32_t(i) | (inView(actors[i], 0, 50) ? 0x1000 : 0);
            if (players == 2) {
                b = std::min(b, ModelBucket(actors[i], p1));
                word |= inView(actors[i], 1, 50) ? 0x1000 : 0;
            }
            // The class bits start higher than for units, at 0x20000, because 0x10000 is needed
            // below for the actors that don't get the full treatment. Buckets under 7 get a
            // further bit: bucket 5 has 0x40000 and 0x200000.
            word |= (0x20000 << ModelClassIndex(b)) | (b < 7 ? 0x200000 : 0);
            if (b < 127) {
                const std::uint16_t slot = sorter->ActorEntry(i).unitSlot;
                // An actor follows its unit: one that is far away is still full when its unit won
                // a place in the budget. This is why the unit words must be finished first. The
                // slot test keeps numbers from 536 on out of the array.
                const bool full = (word & 0x200000) || ((word & 0x20000) && (word & 0x1000)) ||
                                  (slot < 536 && (unitWords[slot] & 0x2000));
                word |= full ? 0x2000 : 0x10000;
            }
            actorWords[i] = word;
        }
        const std::vector<std::int32_t> actorList = ModelList(a0, players == 2 ? &a1 : nullptr, actorWords);
        for (std::size_t k = 0; k < actorList.size(); ++k) ASSERT_EQ(sorter->GetActorResults()[k], actorList[k]) << k;
    }
}

TEST(ArmyUnitSorterTest, CoordinatesGoThroughAnUnsignedConversion) {
    float out = 0.0f;
    ASSERT_TRUE(Sorter::ToTableCoordinate(-5.7f, &out));
    // A float can't hold this number and rounds it to 2^32. The literal rounds in the same way, so
    // the exact comparison holds.
    EXPECT_EQ(out, 4294967291.0f); // 2^32 - 5: far away
    ASSERT_TRUE(Sorter::ToTableCoordinate(1234.9f, &out));
    EXPECT_EQ(out, 1234.0f);
    EXPECT_FALSE(Sorter::ToTableCoordinate(std::nanf(""), &out));
    EXPECT_FALSE(Sorter::ToTableCoordinate(INFINITY, &out));
    ASSERT_TRUE(Sorter::ToTableCoordinate(1e30f, &out)); // no undefined conversion
    const Vector4 origin = {0.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_EQ(Sorter::DistanceBucket(origin, origin), 0u);
    EXPECT_EQ(Sorter::DistanceBucket(origin, {1.0f, 0.0f, 0.0f, 1.0f}), 1u); // rounded up
    EXPECT_EQ(Sorter::DistanceBucket(origin, {512.0f, 9999.0f, 0.0f, 1.0f}), 1u); // y left out
    EXPECT_EQ(Sorter::DistanceBucket(origin, {513.0f, 0.0f, 0.0f, 1.0f}), 2u);
    // The cap at 126 keeps the farthest valid position apart from 127, which is left to positions
    // that are not finite.
    EXPECT_EQ(Sorter::DistanceBucket(origin, {4294967291.0f, 0.0f, 0.0f, 1.0f}), 126u);
    EXPECT_EQ(Sorter::DistanceBucket(origin, {std::nanf(""), 0.0f, 0.0f, 1.0f}), 127u);
}

TEST(ArmyUnitSorterTest, SegmentsCrossInTheGroundPlane) {
    Vector4 point;
    // The segments cross at (5, 5) seen from above but lie at heights 5 and 0. The expected y of 5
    // shows that the height is taken from the first one.
    ASSERT_TRUE(IntersectSegmentsXZ({0, 5, 0, 1}, {10, 5, 10, 1}, {0, 0, 10, 1}, {10, 0, 0, 1}, &point));
    EXPECT_FLOAT_EQ(point.x, 5.0f);
    EXPECT_FLOAT_EQ(point.z, 5.0f);
    EXPECT_FLOAT_EQ(point.y, 5.0f);
    EXPECT_FALSE(IntersectSegmentsXZ({0, 0, 0, 1}, {10, 0, 0, 1}, {0, 0, 1, 1}, {10, 0, 1, 1}, &point)); // parallel
    // The lines would meet at (5, 5), but the first segment ends at (1, 1), so a crossing of the
    // lines alone does not count.
    EXPECT_FALSE(IntersectSegmentsXZ({0, 0, 0, 1}, {1, 0, 1, 1}, {0, 0, 10, 1}, {10, 0, 0, 1}, &point)); // short
}

} // namespace

#include "tests/game/battle/UnitLifeFixture.h"

namespace {

// Gives actors 0, 1, 2, ... until it has none left.
class CountingSorterHooks final : public IArmyUnitSorterHooks {
public:
    explicit CountingSorterHooks(std::int32_t free) : m_free(free) {}
    std::int32_t SpawnCrowdActor(CArmy&, const Vector4&, float) override {
        ++asked;
        // A refused request still raises "asked" but not "given". With 5 actors the sixth request
        // is the refusal, hence 6 asked for 5 given.
        return given < m_free ? given++ : kNoActorFree;
    }
    std::int32_t given = 0;
    std::int32_t asked = 0;

private:
    std::int32_t m_free;
};

class ArmyUnitSorterThreaded : public UnitLifeTest {
protected:
    // Forty enemies near player 0's unit in slot 0, none with an actor.
    void PlaceField() {
        AddType(CUnitKey::Make(3, CUnitKey::kFamilyMember, 0), 100);
        AddType(kSorterEnemy, 100);
        Place(0, CUnitKey::Make(3, CUnitKey::kFamilyMember, 0), 0, {1000.0f, 0.0f, 1000.0f, 1.0f});
        MakePlayer(0);
        // The farthest enemy is 390 away in x and 200 in z, about 438 in all, so all forty fall
        // into bucket 1. Together with the player's unit that makes 41 in the nearest class, more
        // than one step asks for.
        for (std::uint32_t slot = 100; slot < 140; ++slot)
            Place(slot, kSorterEnemy, 1, {1000.0f + 10.0f * float(slot - 100), 0.0f, 1200.0f, 1.0f});
    }
    static constexpr CUnitKey kSorterEnemy = {101, CUnitKey::kEnemyMonster, 0xFF};
};

TEST_F(ArmyUnitSorterThreaded, TheWorkerSortsBetweenKickAndApplyAndAStepAsksAt31ActorsMost) {
    PlaceField();
    auto sorter = std::make_unique<CArmyUnitSorter>();
    ASSERT_TRUE(sorter->Start());
    for (std::int32_t round = 0; round < 20; ++round) {
        sorter->Kick();
        // The results may be read only once the worker is done; the twenty rounds repeat the
        // handover to show that it holds more than once.
        sorter->WaitIdle();
        // The first round has actors to spare, so only the limit of a step can end the walk. Later
        // rounds run out at 5. Were a granted number kept by its unit, 31 + 5 + 5 would use up all
        // 41 units within three rounds, yet the rest still expect 5.
        CountingSorterHooks hooks(round == 0 ? 1000 : 5);
        sorter->ApplyResults(hooks);
        if (round == 0) {
            EXPECT_EQ(sorter->GetLastRequestCount(), 31u); // 41 near units, 31 asked for
            EXPECT_EQ(hooks.asked, 31);
        } else {
            EXPECT_EQ(sorter->GetLastRequestCount(), 5u); // none left: the walk stops
            EXPECT_EQ(hooks.asked, 6);
        }
    }
    // The player's unit leads the order: always in the near bucket.
    EXPECT_EQ(sorter->GetUnitResults()[0] & CArmyUnitSorter::kIndexMask, 0);
    // A single flag out of the idle set must be enough to empty the lists.
    m_env.SetFlags(CArmyUnitSorter::kIdleBattleFlags & (1ull << 19));
    CountingSorterHooks idle(1000);
    sorter->ApplyResults(idle);
    EXPECT_EQ(sorter->GetUnitResults()[0], -1); // idle flags empty the lists
    EXPECT_EQ(idle.asked, 0);
    m_env.SetFlags(0);
    // The worker uses the sorter, so it is stopped before the sorter goes out of scope.
    sorter->Stop();
}

// The kick takes the "Character" graphics setting for the budget: beyond the near
// class, a unit inside the view gets full treatment (an actor asked for) only in the
// classes the setting accepts; scenario 190 accepts every class. Player 0's unit stands
// at (1000, 1000); the enemy 5,000 away lies in bucket 10 (class 0x10000), the one
// 12,000 away in bucket 24 (class 0x20000). The fixture has no camera, so every unit is
// inside the view.
TEST_F(ArmyUnitSorterThreaded, TheKickTakesTheCharacterSettingForTheFarUnitsInView) {
    AddType(CUnitKey::Make(3, CUnitKey::kFamilyMember, 0), 100);
    AddType(kSorterEnemy, 100);
    Place(0, CUnitKey::Make(3, CUnitKey::kFamilyMember, 0), 0, {1000.0f, 0.0f, 1000.0f, 1.0f});
    MakePlayer(0);
    Place(100, kSorterEnemy, 1, {6000.0f, 0.0f, 1000.0f, 1.0f});
    Place(101, kSorterEnemy, 1, {1000.0f, 0.0f, 13000.0f, 1.0f});
    // The settings are global to the process. The old value is put back at the end, and the loop
    // uses EXPECT, which does not leave the function, so a failed case can't skip that.
    const std::uint32_t kept = GameSettings().Get(SettingId::Character);
    // Setting 1 accepts the enemy in bucket 10 but not the one in bucket 24, and setting 2 accepts
    // neither. Scenario 190 with the same setting 2 brings both back.
    const struct {
        std::uint32_t setting;
        std::int32_t scenario;
        std::int32_t asked; // the two enemies (player 0's unit has its actor)
    } cases[] = {{0, 1, 2}, {1, 1, 1}, {2, 1, 0}, {2, 190, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "setting " << c.setting << ", scenario " << c.scenario);
        GameSettings().Set(SettingId::Character, c.setting);
        S_BATTLE_SCENARIO_SETUP setup;
        setup.Reset();
        setup.scenarioId = c.scenario;
        setup.sceneType = 1;
        // Both the setting and the scenario have to be in place before the kick, which is the
        // moment they are read.
        m_env.SetScenarioSetupUnchecked(setup);
        auto sorter = std::make_unique<CArmyUnitSorter>();
        sorter->Reset();
        sorter->Kick(); // not started: the sort runs at the apply's wait
        sorter->Sort();
        // 1000 actors are far more than the three units can ask for, so the count depends on the
        // setting alone.
        CountingSorterHooks hooks(1000);
        sorter->ApplyResults(hooks);
        EXPECT_EQ(hooks.asked, c.asked + 1) << "player 0's unit asks as well: the fixture gives it no actor";
    }
    GameSettings().Set(SettingId::Character, kept);
}

} // namespace
