// Ships on a writer-made stage: two chained ships, a harbour, a moving ship with its track
// and a dummy ship, made by the real creators from the object file and its gimmick data.
// Hulls, sway against a fixed sea, parts, the track, stand points, saved states, the chain
// solver and the riders.
#include "engine/math/Math.h"
#include "game/battle/BattleEnv.h"
#include "game/render/ViewManager.h"
#include "game/stage/GimmickHarbor.h"
#include "game/stage/GimmickManager.h"
#include "game/stage/GimmickObjectMoves.h"
#include "game/stage/GimmickShip.h"
#include "game/stage/GimmickShipAttachment.h"
#include "game/stage/GimmickCreators.h"
#include "game/stage/StageObjectManager.h"
#include "source/system/Random.h"
#include "tests/game/main/SystemHeapScope.h"
#include "tools/fixtures/StageObjectWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using fixtures::Bytes;
using fixtures::StageObjectModel;

constexpr std::int16_t kChainA = 90, kChainB = 91, kHarbour = 92, kMover = 93, kDummy = 94, kRider = 95, kLoose = 96;
constexpr float kNear = 200.0f;

Bytes Floats(std::initializer_list<float> values) {
    Bytes b;
    for (float v : values) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(bits >> (8 * k)));
    }
    return b;
}

// Four (target ship, target link) pairs, then the four points' reach.
Bytes LinkBlock(std::initializer_list<std::pair<std::int16_t, std::int16_t>> targets, std::initializer_list<float> reach) {
    Bytes b;
    for (const auto& [ship, link] : targets)
        for (std::int16_t v : {ship, link}) {
            b.push_back(static_cast<std::uint8_t>(v & 0xFF));
            b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
        }
    const Bytes r = Floats(reach);
    b.insert(b.end(), r.begin(), r.end());
    return b;
}

StageObjectModel Box(float x, float y, float z, std::uint8_t deck = 0) {
    StageObjectModel m;
    m.position = {x, y, z};
    m.boxMin = {-50.0f, 0.0f, -50.0f};
    m.boxMax = {50.0f, 20.0f, 50.0f};
    m.deckMark = deck;
    return m;
}

// A hull (deck), four parts and their four partners, a mast, the chain and a lamp.
std::vector<StageObjectModel> ShipModels() {
    std::vector<StageObjectModel> m{Box(0, 0, 0, 1)};
    for (int i = 0; i < 4; ++i) m.push_back(Box(i < 2 ? -200.0f : 200.0f, 40.0f, i % 2 ? 100.0f : -100.0f, 1));
    for (int i = 0; i < 4; ++i) m.push_back(Box(0, 60.0f, 30.0f * static_cast<float>(i)));
    m.push_back(Box(0, 200.0f, 0));
    m.push_back(Box(300.0f, 10.0f, 0));
    m.push_back(Box(0, 100.0f, -200.0f));
    return m;
}

class GimmickShips : public SystemHeapTest {
protected:
    void SetUp() override {
        SystemHeapTest::SetUp();
        RegisterShipGimmicks();
        ASSERT_TRUE(CGimmickManager::Create());
        ASSERT_TRUE(CStageObjectManager::Create());
        SetShipSeaHeightFunction(nullptr);
        fixtures::StageObjectFile file;
        const auto type = [&file](const std::vector<StageObjectModel>& models, std::int16_t gimmick) {
            fixtures::StageObjectType t;
            t.firstModel = static_cast<std::int16_t>(file.models.size());
            t.modelCount = static_cast<std::uint16_t>(models.size());
            t.gimmickType = gimmick;
            t.durabilityClass = 1;
            file.models.insert(file.models.end(), models.begin(), models.end());
            file.types.push_back(t);
            return static_cast<std::uint16_t>(file.types.size() - 1);
        };
        const auto place = [&file](std::uint16_t t, float x, float z, std::int16_t id, std::int8_t index) {
            fixtures::StageObjectPlacement p;
            p.type = t;
            p.position = {x, 0.0f, z};
            p.gimmickId = id;
            p.shipGroup = index >= 0 ? 0 : -1;
            p.shipIndex = index;
            file.placements.push_back(p);
        };
        const std::vector<StageObjectModel> ship = ShipModels();
        std::vector<StageObjectModel> harbour(ship.begin(), ship.begin() + 5);
        place(type(ship, 25), 0.0f, 0.0f, kChainA, 0);
        place(type(ship, 25), 1000.0f, 0.0f, kChainB, 1);
        place(type(harbour, 35), 0.0f, 2000.0f, kHarbour, 2);
        place(type(ship, 26), 5000.0f, 5000.0f, kMover, 3);
        place(type(ship, 27), 8000.0f, 0.0f, kDummy, 4);
        place(type({Box(0, 0, 0)}, 47), 5050.0f, 5020.0f, kRider, -1);
        place(type({Box(0, 0, 0)}, 47), 9000.0f, 9000.0f, kLoose, -1);
        fixtures::GimmickDataFile data;
        // Ship 0's link 0 to ship 1's link 1, its link 1 to the harbour's link 3; the
        // harbour's link 3 back; ship 1's link 1 back to ship 0.
        data.entries.push_back({0, static_cast<std::uint32_t>(kChainA), LinkBlock({{1, 1}, {2, 3}, {-1, -1}, {-1, -1}}, {400, 400, 0, 0})});
        data.entries.push_back({0, static_cast<std::uint32_t>(kChainB), LinkBlock({{-1, -1}, {0, 0}, {-1, -1}, {-1, -1}}, {0, 400, 0, 0})});
        data.entries.push_back({0, static_cast<std::uint32_t>(kHarbour), LinkBlock({{-1, -1}, {-1, -1}, {-1, -1}, {0, 1}}, {0, 0, 0, 400})});
        data.entries.push_back({1, static_cast<std::uint32_t>(kMover),
                                fixtures::WriteGimmickTrack({{{5000, 0, 5000}, {0, 0, 0}, 0, false},
                                                             {{5600, 0, 5000}, {0, 0, 0}, 60, false},
                                                             {{5600, 0, 5600}, {0, 90, 0}, 120, false}})});
        m_bytes = fixtures::WriteStageObjectContainer(file, data);
        ASSERT_TRUE(GetStageObjectManager()->LoadContainer(m_bytes.data(), m_bytes.size(), 0));
    }
    void TearDown() override {
        SetShipSeaHeightFunction(nullptr);
        SetShipBelowRayFunction(nullptr);
        if (CViewManager::Get() != nullptr) CViewManager::Destroy();
        CStageObjectManager::Destroy();
        CGimmickManager::Destroy();
        ClearGimmickCreators();
        SystemHeapTest::TearDown();
    }
    template <class T>
    T& Ship(std::int16_t id) {
        auto* g = dynamic_cast<T*>(CGimmickManager::Instance()->FindById(id));
        EXPECT_NE(g, nullptr) << id;
        return *g;
    }
    // View 0's eye this far (along x) from the ship's first object.
    void EyeNear(const CGimmickShipBasic& ship, float distance) {
        if (CViewManager::Get() == nullptr) CViewManager::Create();
        const Vector4 at = ship.objects[0]->centre;
        CViewManager::Get()->GetView(0)->eye = Vector4{at.x + distance, at.y, at.z, 1.0f};
    }
    Bytes m_bytes;
};

TEST_F(GimmickShips, TheHullBrightensFadesAndSinksByItsTable) {
    auto& ship = Ship<CGimmickChainShip>(kChainA);
    ship.Start();
    ASSERT_EQ(ship.state, kHullDark);
    EXPECT_TRUE(ship.IsInState(0));
    // From dark over 3 s.
    ASSERT_TRUE(ship.RequestState(1));
    ship.Update(1.5f);
    EXPECT_EQ(ship.state, kHullBrightening);
    EXPECT_NEAR(ship.GetEmissionScale(), 0.5f, 1e-5f);
    EXPECT_TRUE(ship.IsInState(1));
    ship.Update(1.5f);
    EXPECT_EQ(ship.state, kHullGlowing);
    EXPECT_FLOAT_EQ(ship.GetEmissionScale(), 1.0f);
    // Fading falls to 0.5 over 3 s.
    ASSERT_TRUE(ship.RequestState(2));
    ship.Update(1.5f);
    EXPECT_NEAR(ship.GetEmissionScale(), 0.75f, 1e-5f);
    ship.Update(1.5f);
    EXPECT_EQ(ship.state, kHullFaded);
    EXPECT_FLOAT_EQ(ship.GetEmissionScale(), 0.5f);
    // Brightening a faded hull glows at once and completes at the next update.
    ASSERT_TRUE(ship.RequestState(1));
    EXPECT_EQ(ship.state, kHullBrightening);
    EXPECT_FLOAT_EQ(ship.GetEmissionScale(), 1.0f);
    ship.Update(0.016f);
    EXPECT_EQ(ship.state, kHullGlowing);
    // Entering glowing marks the effects off, so the next update in view starts them; a
    // glowing ship seen from beyond 3,000 stops them.
    EXPECT_EQ(ship.hullPart.outOfView, 1);
    EyeNear(ship, kNear);
    ship.Update(0.016f);
    EXPECT_EQ(ship.hullPart.outOfView, 0);
    EyeNear(ship, 3500.0f);
    ship.Update(0.016f);
    EXPECT_EQ(ship.hullPart.outOfView, 1);
    // Sunk at once: every object hidden; back to dark restores them.
    ASSERT_TRUE(ship.RequestState(3));
    EXPECT_TRUE(ship.IsInState(3));
    for (const SStageObject* o : ship.objects) EXPECT_NE(o->flags & SStageObject::kHidden, 0u);
    ASSERT_TRUE(ship.RequestState(0));
    EXPECT_EQ(ship.objects[0]->flags & SStageObject::kHidden, 0u);
    EXPECT_FLOAT_EQ(ship.GetEmissionScale(), 0.0f);
}

TEST_F(GimmickShips, SinkingShipsAndTheDummysRequests) {
    auto& mover = Ship<CGimmickMoveShip>(kMover);
    auto& dummy = Ship<CGimmickDummyShip>(kDummy);
    mover.Start();
    dummy.Start();
    EXPECT_FALSE(mover.CanBeAttacked(0, 0, 5));
    ASSERT_TRUE(mover.RequestState(28));
    EXPECT_TRUE(mover.CanBeAttacked(0, 0, 5));
    ASSERT_TRUE(mover.RequestState(26));
    EXPECT_TRUE(mover.IsInState(26));
    EXPECT_NE(mover.objects[0]->flags & SStageObject::kHidden, 0u);
    // A dummy ship whose durability fell below 1 sinks at its next update.
    dummy.hp = 0.5f;
    dummy.Update(0.016f);
    EXPECT_TRUE(dummy.IsInState(4));
    EXPECT_FALSE(dummy.RequestState(5));
    Vector4 moved{}, turned{};
    EXPECT_FALSE(dummy.GetStandPoint(&moved, &turned, Vector4{}, Vector4{}, dummy.objects[0]->index));
}

TEST_F(GimmickShips, SwayFollowsTheSeaNearAnEyeAndSettlesStill) {
    auto& ship = Ship<CGimmickChainShip>(kChainA);
    SetShipSeaHeightFunction([](float, float, float* lift) {
        *lift = 10.0f;
        return true;
    });
    // The sway's targets come from the ship's own sequence: the stage's start and its
    // swaying near an eye leave the battle's shared sequence where it was.
    SetRandomState(0x1234u);
    ship.Start();
    const float base = ship.basePosition.y;
    for (int i = 0; i < 12; ++i) {
        EyeNear(ship, kNear);
        ship.Update(1.0f);
    }
    EXPECT_EQ(GetRandomState(), 0x1234u) << "two sway targets drawn, none from the shared sequence";
    ship.Start();
    // Nobody within 8,000: nothing moves.
    EyeNear(ship, 9000.0f);
    ship.Update(1.0f);
    EXPECT_FLOAT_EQ(ship.group->position.y, base);
    EXPECT_EQ(ship.swayPart.moved, 0);
    // In reach the lift is smoothed by a tenth each step.
    EyeNear(ship, kNear);
    ship.Update(1.0f);
    EXPECT_NEAR(ship.group->position.y, base + 1.0f, 1e-4f);
    ship.Update(1.0f);
    EXPECT_NEAR(ship.group->position.y, base + 1.9f, 1e-4f);
    // Weather 0 sways one degree.
    EXPECT_NEAR(std::hypot(ship.swayPart.angleX, ship.swayPart.angleZ), 0.017453292f, 1e-6f);
    EXPECT_TRUE(ship.IsInState(22));
    // Settling eases back to the base height and stands still.
    ASSERT_TRUE(ship.RequestState(21));
    for (int i = 0; i < 12; ++i) ship.Update(1.0f);
    EXPECT_TRUE(ship.IsInState(20));
    EXPECT_FLOAT_EQ(ship.group->position.y, base);
    const Vector4 still = ship.group->position;
    ship.Update(1.0f);
    EXPECT_FLOAT_EQ(ship.group->position.y, still.y);
}

TEST_F(GimmickShips, PartsSwingOverASecondAndAHalfAndTheMoverStowsThemBeforeSailing) {
    auto& mover = Ship<CGimmickMoveShip>(kMover);
    mover.Start();
    EXPECT_TRUE(mover.IsInState(5)) << "no parts record: stowed";
    ASSERT_TRUE(mover.RequestState(6));
    mover.Update(0.75f);
    EXPECT_NEAR(mover.partsPart.parts[0].angle, 0.7404805f, 1e-4f);
    mover.Update(0.75f);
    EXPECT_TRUE(mover.IsInState(4));
    EXPECT_FLOAT_EQ(mover.partsPart.parts[0].angle, 0.0f);
    EXPECT_NE(mover.objects[5]->flags & SStageObject::kHidden, 0u) << "the deployed part's partner goes";
    // Sailing stows first; part requests are refused meanwhile and while sailing.
    ASSERT_TRUE(mover.RequestState(25));
    EXPECT_FALSE(mover.RequestState(4));
    EXPECT_FALSE(mover.RequestState(7));
    std::uint8_t record[48] = {};
    ASSERT_TRUE(mover.SaveState(record));
    EXPECT_EQ(ReadGimmickWord(record, 6), 2u) << "stowing is saved as sailing";
    EXPECT_FLOAT_EQ(ReadGimmickFloat(record, 7), 0.0f);
    EXPECT_EQ(ReadGimmickWord(record, 0), 0u) << "stowing parts are saved stowed";
    mover.Update(1.5f);
    EXPECT_EQ(mover.trackPart.state, SShipTrack::kStowing) << "the parts finish stowing after the track looked";
    mover.Update(0.0f);
    EXPECT_EQ(mover.trackPart.state, SShipTrack::kSailing);
    EXPECT_FALSE(mover.RequestState(4));
    mover.Update(1.0f);
    EXPECT_NEAR(mover.group->position.x, 5600.0f, 1e-2f);
    EXPECT_NEAR(mover.group->position.z, 5000.0f, 1e-2f);
    // The track ends at its last key.
    mover.Update(1.5f);
    EXPECT_TRUE(mover.IsInState(24));
    EXPECT_NEAR(mover.group->position.z, 5600.0f, 1e-2f);
    EXPECT_TRUE(mover.RequestState(4)) << "arrived: parts move again";
    // A save taken while stowing loads sailing from the start of the track.
    ASSERT_TRUE(mover.LoadState(record));
    EXPECT_EQ(mover.trackPart.state, SShipTrack::kSailing);
    EXPECT_FLOAT_EQ(mover.trackPart.time, 0.0f);
    EXPECT_NEAR(mover.group->position.x, 5000.0f, 1e-2f);
}

// A moving ship whose data hold no track for its id (a missing or damaged entry) stays
// where it was placed: the track ends at once, and the pose is never read from a key that
// is not there.
TEST_F(GimmickShips, AMoverWithoutATrackKeepsItsPlaceAndArrivesAtOnce) {
    auto& mover = Ship<CGimmickMoveShip>(kMover);
    mover.Start();
    mover.id = 4321;
    const Vector4 placed = mover.group->position;
    ASSERT_TRUE(mover.RequestState(25));
    for (int step = 0; step < 4 && !mover.IsInState(24); ++step) mover.Update(1.0f);
    EXPECT_TRUE(mover.IsInState(24)) << "arrived";
    EXPECT_FLOAT_EQ(mover.group->position.x, placed.x);
    EXPECT_FLOAT_EQ(mover.group->position.y, placed.y);
    EXPECT_FLOAT_EQ(mover.group->position.z, placed.z);
    EXPECT_FLOAT_EQ(mover.objects[0]->position.x, placed.x);
    ASSERT_TRUE(mover.RequestState(23));
    EXPECT_FLOAT_EQ(mover.group->position.z, placed.z) << "back at its start: still where it lay";
}

TEST_F(GimmickShips, SavedStatesAreTheEndsOfWhatWasUnderWay) {
    auto& ship = Ship<CGimmickChainShip>(kChainA);
    ship.Start();
    EXPECT_TRUE(ship.IsInState(4)) << "its link 0 is joined: part 0 deployed";
    EXPECT_TRUE(ship.IsInState(8)) << "part 1's words are set too";
    EXPECT_TRUE(ship.IsInState(13)) << "part 2 has no target: stowed";
    ASSERT_TRUE(ship.RequestState(1));
    ASSERT_TRUE(ship.RequestState(7)) << "part 0 starts stowing";
    ASSERT_TRUE(ship.RequestState(21));
    std::uint8_t record[32] = {};
    ASSERT_TRUE(ship.SaveState(record));
    EXPECT_EQ(ReadGimmickWord(record, 0), 0u);
    EXPECT_EQ(ReadGimmickWord(record, 4), static_cast<std::uint32_t>(kHullGlowing));
    EXPECT_EQ(ReadGimmickWord(record, 5), 2u);
    EXPECT_EQ(ReadGimmickWord(record, 6), 0u);
    // The chain breaks once its durability falls below 1, and is saved broken.
    ship.hp = 0.5f;
    ship.Update(0.016f);
    EXPECT_TRUE(ship.IsInState(24));
    EXPECT_NE(ship.objects[SShipChain::kObject]->flags & SStageObject::kHidden, 0u);
    ASSERT_TRUE(ship.SaveState(record));
    EXPECT_EQ(ReadGimmickWord(record, 6), 2u);
    ASSERT_TRUE(ship.RequestState(23));
    EXPECT_TRUE(ship.IsInState(23));
    EXPECT_FLOAT_EQ(ship.hp, ship.maxHp);
    EXPECT_FALSE(ship.SaveState(nullptr));
}

TEST_F(GimmickShips, AStandPointMovesWithTheHullOrWithItsDeployedPart) {
    auto& mover = Ship<CGimmickMoveShip>(kMover);
    mover.Start();
    ASSERT_TRUE(mover.RequestState(24)) << "arrives at once";
    ASSERT_TRUE(mover.RequestState(23)) << "and back";
    ASSERT_TRUE(mover.RequestState(5));
    mover.trackPart.state = SShipTrack::kSailing;
    mover.Update(0.5f);
    const std::int32_t hull = mover.objects[0]->index, stowed = mover.objects[1]->index;
    Vector4 moved{}, turned{};
    // Half a second along the first leg: 300 along x.
    ASSERT_TRUE(mover.GetStandPoint(&moved, &turned, mover.objects[0]->position, Vector4{}, hull));
    EXPECT_NEAR(moved.x, 300.0f, 0.5f);
    EXPECT_NEAR(moved.z, 0.0f, 1e-3f);
    ASSERT_TRUE(mover.GetStandPoint(&moved, &turned, mover.objects[1]->position, Vector4{}, stowed));
    EXPECT_NEAR(moved.x, 300.0f, 0.5f) << "a stowed part carries as the hull does";
    EXPECT_FALSE(mover.GetStandPoint(&moved, &turned, Vector4{}, Vector4{}, hull + 12)) << "not this ship's";
    // A deployed part that swung this step carries by its own motion.
    mover.trackPart.state = SShipTrack::kArrived;
    mover.Update(0.016f);
    ASSERT_TRUE(mover.RequestState(6));
    mover.Update(0.75f);
    mover.partsPart.parts[0].state = SShipParts::kDeployed;
    const Vector4 tip{mover.objects[1]->position.x, mover.objects[1]->position.y + 100.0f, mover.objects[1]->position.z, 1.0f};
    ASSERT_TRUE(mover.GetStandPoint(&moved, &turned, tip, Vector4{}, stowed));
    EXPECT_GT(std::fabs(moved.y) + std::fabs(moved.z), 1.0f) << "the part turned under the point";
    ASSERT_TRUE(mover.GetStandPoint(&moved, &turned, tip, Vector4{}, hull));
    EXPECT_NEAR(moved.x, 0.0f, 1e-3f) << "the resting hull carries nothing";
}

TEST(GimmickShipChains, APairHangsByItsSlackAndItsEndsHeights) {
    struct SCase {
        const char* name;
        float reachA, reachB;
        float p[3], q[3];
        bool solved;
        float angleA, angleB;
    };
    const SCase cases[] = {
        {"level, slack", 300, 300, {0, 0, 0}, {300, 0, 0}, true, 0.7227342f, 0.7227342f},
        {"this end higher", 300, 300, {0, 100, 0}, {300, 0, 0}, true, 0.9808086f, 0.3373075f},
        {"this end lower", 300, 300, {300, 0, 0}, {0, 100, 0}, true, 0.3373075f, 0.9808086f},
        {"taut: elevation only", 200, 200, {0, 100, 0}, {300, 0, 0}, true, 0.3217506f, -0.3217506f},
        {"coincident points", 300, 300, {5, 5, 5}, {5, 5, 5}, false, 7.0f, 7.0f},
        {"no chain to let out", 100, 300, {0, 0, 0}, {300, 0, 0}, false, 7.0f, 7.0f},
    };
    for (const SCase& c : cases) {
        float a = 7.0f, b = 7.0f;
        EXPECT_EQ(SolveChainPair(c.reachA, c.reachB, c.p, c.q, &a, &b), c.solved) << c.name;
        EXPECT_NEAR(a, c.angleA, 1e-5f) << c.name;
        EXPECT_NEAR(b, c.angleB, 1e-5f) << c.name;
    }
}

TEST_F(GimmickShips, TheGroupSolvesEachJoinedPairOnceAndSkipsWhatIsNotJoined) {
    CGimmickManager& gimmicks = *CGimmickManager::Instance();
    SGimmickShipGroup group{};
    group.kind = 0;
    group.state = 1;
    group.ships[0] = gimmicks.FindById(kChainA);
    group.ships[1] = gimmicks.FindById(kChainB);
    group.ships[2] = gimmicks.FindById(kHarbour);
    SShipLinks& a = *GetShipLinks(group.ships[0]);
    SShipLinks& b = *GetShipLinks(group.ships[1]);
    SShipLinks& h = *GetShipLinks(group.ships[2]);
    ASSERT_EQ(a.links[0].state, SShipLink::kLinked);
    ASSERT_EQ(h.links[3].state, SShipLink::kLinked);
    EXPECT_EQ(SolveShipChains(group), 2u) << "ship 0 to ship 1 and ship 0 to the harbour, once each";
    EXPECT_EQ(a.links[0].solved, 1);
    EXPECT_EQ(b.links[1].solved, 1);
    EXPECT_EQ(h.links[3].solved, 1);
    // Linking and unlinking ends are not solved; the angles stay.
    const float kept = a.links[0].angle;
    b.links[1].state = SShipLink::kLinking;
    a.links[1].state = SShipLink::kUnlinking;
    a.links[0].angle = b.links[1].angle = 9.0f;
    EXPECT_EQ(SolveShipChains(group), 0u);
    EXPECT_FLOAT_EQ(a.links[0].angle, 9.0f);
    b.links[1].state = a.links[1].state = SShipLink::kLinked;
    EXPECT_EQ(SolveShipChains(group), 2u);
    EXPECT_FLOAT_EQ(a.links[0].angle, kept);
    // A target past the group's 64 ships or 4 links counts as none (the far ends freed, so
    // that nothing solves the pairs from there).
    a.links[0].targetShip = 200;
    a.links[1].targetLink = 9;
    b.links[1].state = h.links[3].state = SShipLink::kFree;
    EXPECT_EQ(SolveShipChains(group), 0u);
    // Only an active chained group is solved.
    a.links[0].targetShip = 1;
    a.links[1].targetLink = 3;
    b.links[1].state = h.links[3].state = SShipLink::kLinked;
    EXPECT_EQ(SolveShipChains(group), 2u);
    group.kind = 2;
    EXPECT_EQ(SolveShipChains(group), 0u);
    group.kind = 0;
    group.state = 0;
    EXPECT_EQ(SolveShipChains(group), 0u);
}

TEST_F(GimmickShips, TheHarboursSixteenRequestsActOnItsFourLinks) {
    auto& harbour = Ship<CGimmickHarbor>(kHarbour);
    harbour.Start();
    EXPECT_EQ(harbour.state, 0);
    EXPECT_TRUE(harbour.IsInState(12)) << "link 3 starts joined";
    EXPECT_TRUE(harbour.IsInState(1)) << "link 0 starts free";
    struct SCase {
        std::int32_t request;
        bool taken;
        std::uint32_t linkState;
    };
    // On link 0: linking from free, joined after a second, unlinking, free again.
    const SCase cases[] = {{2, true, SShipLink::kLinking}, {0, true, SShipLink::kLinked}, {3, true, SShipLink::kUnlinking},
                           {1, true, SShipLink::kFree},   {3, false, SShipLink::kFree}};
    for (const SCase& c : cases) {
        EXPECT_EQ(harbour.RequestState(c.request), c.taken) << c.request;
        EXPECT_EQ(harbour.links->links[0].state, c.linkState) << c.request;
    }
    EXPECT_FALSE(harbour.RequestState(16));
    EXPECT_FALSE(harbour.RequestState(-1));
    EXPECT_FALSE(harbour.IsInState(16));
    ASSERT_TRUE(harbour.RequestState(2));
    harbour.Update(1.0f);
    EXPECT_TRUE(harbour.IsInState(0)) << "linking is joined after a second";
    EXPECT_TRUE(harbour.IsInState(2));
    // Saved: linking as joined, unlinking as free.
    ASSERT_TRUE(harbour.RequestState(4 + 2));
    ASSERT_TRUE(harbour.RequestState(12 + 3));
    std::uint8_t record[16] = {};
    ASSERT_TRUE(harbour.SaveState(record));
    EXPECT_EQ(ReadGimmickWord(record, 0), 2u);
    EXPECT_EQ(ReadGimmickWord(record, 1), 2u);
    EXPECT_EQ(ReadGimmickWord(record, 3), 0u);
    WriteGimmickWord(record, 2, 77);
    ASSERT_TRUE(harbour.LoadState(record));
    EXPECT_TRUE(harbour.IsInState(4));
    EXPECT_TRUE(harbour.IsInState(9)) << "a damaged word loads as free";
    EXPECT_FALSE(harbour.SaveState(nullptr));
    EXPECT_FALSE(harbour.LoadState(nullptr));
}

TEST_F(GimmickShips, ARiderFindsItsShipBelowAndKeepsItsPlaceOnItWhileItSails) {
    auto& mover = Ship<CGimmickMoveShip>(kMover);
    auto* rider = dynamic_cast<CGimmickShipAttachmentTemplate<CGimmickBasic>*>(CGimmickManager::Instance()->FindById(kRider));
    auto* loose = dynamic_cast<CGimmickShipAttachmentTemplate<CGimmickBasic>*>(CGimmickManager::Instance()->FindById(kLoose));
    ASSERT_NE(rider, nullptr);
    ASSERT_NE(loose, nullptr);
    static std::int32_t s_hull = -1;
    s_hull = mover.objects[0]->index;
    // The ray meets the moving ship's deck under the rider, nothing under the loose one.
    SetShipBelowRayFunction([](const Vector4& from, float) { return from.x < 8000.0f ? s_hull : -1; });
    mover.Start();
    rider->Start();
    loose->Start();
    const Vector4 placed = rider->group->position;
    rider->Update(0.016f);
    loose->Update(0.016f);
    ASSERT_EQ(rider->ship, &mover);
    EXPECT_EQ(loose->ship, nullptr);
    EXPECT_NEAR(rider->localPosition.x, 50.0f, 1e-3f);
    EXPECT_NEAR(rider->localPosition.z, 20.0f, 1e-3f);
    // Anchored: nothing moves.
    mover.Update(0.016f);
    rider->Update(0.016f);
    EXPECT_FLOAT_EQ(rider->group->position.x, placed.x);
    // Sailing: the rider keeps 50 along and 20 across the ship.
    mover.trackPart.state = SShipTrack::kSailing;
    mover.Update(1.0f);
    rider->Update(1.0f);
    EXPECT_NEAR(rider->group->position.x, 5650.0f, 0.1f);
    EXPECT_NEAR(rider->group->position.z, 5020.0f, 0.1f);
    EXPECT_NEAR(rider->group->firstObject[0].position.x, 5650.0f, 0.1f);
    // Turned a quarter on the last leg's end: the offsets turn with it.
    mover.Update(1.0f);
    rider->Update(1.0f);
    EXPECT_NEAR(rider->group->position.x, 5600.0f + 20.0f, 0.1f);
    EXPECT_NEAR(rider->group->position.z, 5600.0f - 50.0f, 0.1f);
}

// The battle's hold (its state byte holds both 2 and 4) stops the sway where it stands and
// keeps riders off their ships; either bit alone holds nothing, and the hold released,
// both go on.
TEST_F(GimmickShips, TheBattlesHoldStopsTheSwayAndTheRiders) {
    CBattleEnv env;
    CBattleEnv::SetInstance(&env);
    auto& ship = Ship<CGimmickChainShip>(kChainA);
    SetShipSeaHeightFunction([](float, float, float* lift) {
        *lift = 10.0f;
        return true;
    });
    ship.Start();
    const float base = ship.basePosition.y;
    EyeNear(ship, kNear);
    for (const std::uint8_t held : {6, 7, 14}) {
        env.SetFlagByte(held);
        ship.Update(1.0f);
        EXPECT_FLOAT_EQ(ship.group->position.y, base) << int(held);
        EXPECT_EQ(ship.swayPart.moved, 0) << int(held);
    }
    env.SetFlagByte(4);
    ship.Update(1.0f);
    EXPECT_NEAR(ship.group->position.y, base + 1.0f, 1e-4f) << "4 alone: the reduced detail, no hold";
    env.SetFlagByte(2);
    ship.Update(1.0f);
    EXPECT_NEAR(ship.group->position.y, base + 1.9f, 1e-4f) << "2 alone";

    auto& mover = Ship<CGimmickMoveShip>(kMover);
    auto* rider = dynamic_cast<CGimmickShipAttachmentTemplate<CGimmickBasic>*>(CGimmickManager::Instance()->FindById(kRider));
    ASSERT_NE(rider, nullptr);
    static std::int32_t s_hull = -1;
    s_hull = mover.objects[0]->index;
    SetShipBelowRayFunction([](const Vector4&, float) { return s_hull; });
    mover.Start();
    rider->Start();
    const Vector4 placed = rider->group->position;
    env.SetFlagByte(6);
    rider->Update(0.016f);
    EXPECT_EQ(rider->ship, nullptr) << "no search while held";
    env.SetFlagByte(0);
    rider->Update(0.016f);
    ASSERT_EQ(rider->ship, &mover);
    mover.trackPart.state = SShipTrack::kSailing;
    mover.Update(1.0f);
    env.SetFlagByte(6);
    rider->Update(1.0f);
    EXPECT_FLOAT_EQ(rider->group->position.x, placed.x) << "no follow while held";
    env.SetFlagByte(0);
    rider->Update(1.0f);
    EXPECT_NEAR(rider->group->position.x, 5650.0f, 0.1f) << "the hold released, it catches up with the ship";
    CBattleEnv::SetInstance(nullptr);
}

} // namespace
