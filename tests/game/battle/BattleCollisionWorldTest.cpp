// The battle collision world: its group rules for pairs and hits, registration into
// the 1,024 slots, removal at the next update and the ray cache of a step.
#include "engine/physics/CollisionPairRecords.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/CollisionWorld.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/ActionSystem.h"
#include "tests/game/action/ActorFixture.h"
#include "tests/game/battle/BattleCollisionScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Rows: group of A; columns: group of B. C contact, O overlap, - dropped. Worked out
// from the rules with every stage slot blocking and every actor pair allowed to hit.
constexpr const char* kBlockingResponses[16] = {
    "C--CC--O-OCC-O-O",  // 0
    "-----O----------",  // 1
    "----------------",  // 2
    "C----C-C--C-C--O",  // 3
    "C----O-C--C-C---",  // 4
    "-O-COO----O-----",  // 5
    "----------------",  // 6
    "O--CC--C--OO----",  // 7
    "--------C-------",  // 8
    "O---------OO----",  // 9
    "C--CCO-O-OCC-O-O",  // 10
    "C------O-OCC-O-O",  // 11
    "---CC-----------",  // 12
    "O---------OO----",  // 13
    "--------------O-",  // 14
    "O--O------OO----",  // 15
};
// The same with no stage slot blocking characters: against groups 3 and 4 a
// character first is tested for overlap; a stage object first is dropped, except
// group 4, which overlaps.
constexpr const char* kOpenResponses[16] = {
    "C--OO--O-OCC-O-O",  // 0: 3 and 4 only overlap
    "-----O----------",  // 1
    "----------------",  // 2
    "-----C---------O",  // 3
    "O----O-O--O-O---",  // 4
    "-O-COO----O-----",  // 5
    "----------------",  // 6
    "O--OO--C--OO----",  // 7
    "--------C-------",  // 8
    "O---------OO----",  // 9
    "C--OOO-O-OCC-O-O",  // 10
    "C------O-OCC-O-O",  // 11
    "---OO-----------",  // 12
    "O---------OO----",  // 13
    "--------------O-",  // 14
    "O--O------OO----",  // 15
};

char ResponseChar(std::int32_t response) { return response == 1 ? 'C' : (response == 0 ? 'O' : '-'); }

bool g_slotsBlock = true;
bool BlockingHook(std::uint16_t) { return g_slotsBlock; }

struct RecordedHit {
    std::vector<std::int32_t> values;
    Vector4 vector;
    bool hasVector;
};
std::vector<RecordedHit> g_reports;
std::vector<std::vector<std::int32_t>> g_notices;  // {kind, slot, id, group}, kind 0 plain, 1 at, 2 actor mark
Vector4 g_noticeVector;

void RecordReport(const std::int32_t* values, const Vector4* vector) {
    g_reports.push_back({std::vector<std::int32_t>(values, values + 6), vector != nullptr ? *vector : Vector4{},
                         vector != nullptr});
}
void RecordNotice(std::uint16_t slot, std::uint32_t id, std::int32_t group) {
    g_notices.push_back({0, slot, std::int32_t(id), group});
}
void RecordNoticeAt(std::uint16_t slot, std::uint32_t id, std::int32_t group, const Vector4& vector) {
    g_notices.push_back({1, slot, std::int32_t(id), group});
    g_noticeVector = vector;
}
void RecordMark(std::uint16_t tag) { g_notices.push_back({2, tag, 0, 0}); }

class BattleCollisionRulesTest : public ActionSystemTest {
protected:
    void SetUp() override {
        ActionSystemTest::SetUp();
        m_scope = std::make_unique<BattleCollisionScope>();
        ASSERT_TRUE(m_scope->IsReady());
        SBattleCollisionStageHooks hooks;
        hooks.reportHit = RecordReport;
        hooks.isCharacterSolid = BlockingHook;
        hooks.notifyHit = RecordNotice;
        hooks.notifyHitAt = RecordNoticeAt;
        hooks.markActorHit = RecordMark;
        SetBattleCollisionStageHooks(hooks);
        g_reports.clear();
        g_notices.clear();
        g_slotsBlock = true;
        for (std::uint32_t g = 0; g < 16; ++g) {
            m_a[g] = Shape(1u << g, std::uint16_t(100 + g), std::uint16_t(g));
            m_b[g] = Shape(1u << g, std::uint16_t(200 + g), std::uint16_t(16 + g));
        }
    }
    void TearDown() override {
        for (fzgl::CCollisionShape* s : m_a) fzgl::ReleaseRefLocked(s);
        for (fzgl::CCollisionShape* s : m_b) fzgl::ReleaseRefLocked(s);
        SetBattleCollisionStageHooks(SBattleCollisionStageHooks{});
        if (!IsStageWorldActive()) SetStageWorld(true);
        // Its lock objects go back to the engine system before the system goes.
        m_scope.reset();
        ActionSystemTest::TearDown();
    }
    static fzgl::CCollisionShape* Shape(std::uint64_t groupField, std::uint16_t tag, std::uint16_t id) {
        fzgl::S_SPHERE sphere{};
        sphere.radius = 1.0f;
        fzgl::CCollisionShape* s = fzgl::CCollisionShape::CreateSphere(GetBattleCollisionSystem(), sphere);
        s->SetCategoryBits(groupField);
        s->SetTag(id, tag);
        return s;
    }
    static void SetStageWorld(bool active) {
        if (active) {
            ClearNextStateFlags(actionflags::kStageWorldInactive);
        } else {
            SetNextStateFlags(actionflags::kStageWorldInactive);
        }
        SwapTimeState();
    }
    void Hit(std::uint32_t ga, std::uint32_t gb, std::int64_t kind, std::uint8_t hit = 1) {
        fzgl::S_CE_BNP_INPUT input{m_a[ga], m_b[gb], 0, kind};
        fzgl::S_CE_BNP_OUTPUT output{};
        output.pointA = {1.0f, 2.0f, 3.0f, 1.0f};
        output.pointB = {4.0f, 6.0f, 8.0f, 0.5f};
        output.hit = hit;
        BattleCollisionHitReport(&input, &output);
    }

    std::unique_ptr<BattleCollisionScope> m_scope;
    fzgl::CCollisionShape* m_a[16] = {};
    fzgl::CCollisionShape* m_b[16] = {};
};

TEST_F(BattleCollisionRulesTest, EveryGroupPairGetsTheResponseOfItsFirstRule) {
    struct Case {
        const char* name;
        bool stageWorldActive;
        bool slotsBlock;
        const char* const* table;
    };
    // While the stage world is inactive every slot blocks, whatever the stage says.
    const Case cases[] = {{"blocking", true, true, kBlockingResponses},
                          {"open", true, false, kOpenResponses},
                          {"inactive stage world", false, false, kBlockingResponses}};
    for (const Case& c : cases) {
        SetStageWorld(c.stageWorldActive);
        g_slotsBlock = c.slotsBlock;
        for (std::uint32_t a = 0; a < 16; ++a) {
            for (std::uint32_t b = 0; b < 16; ++b) {
                EXPECT_EQ(ResponseChar(BattleCollisionPairResponse(*m_a[a], *m_b[b])), c.table[a][b])
                    << c.name << ": groups " << a << " and " << b;
            }
        }
    }
}

TEST_F(BattleCollisionRulesTest, ActorsThatMayNotHitEachOtherDropTheirPair) {
    GetActionSystem()->m_damageObjects.AddExclusion(101, 205);
    EXPECT_EQ(BattleCollisionPairResponse(*m_a[1], *m_b[5]), -1);
    EXPECT_EQ(BattleCollisionPairResponse(*m_a[5], *m_b[5]), 0);
    // Without an object, or an object against itself, the filter answers nothing.
    fzgl::CCollisionBpPair self{m_a[0], m_a[0], 0};
    EXPECT_EQ(BattleCollisionPairFilter(&self), 0u);
    fzgl::CCollisionBpPair missing{m_a[0], nullptr, 0};
    EXPECT_EQ(BattleCollisionPairFilter(&missing), 0u);
}

TEST_F(BattleCollisionRulesTest, HitsReachTheDamageCollisionAndTheStageByTheirGroups) {
    // Values: tag, id and group of A, then of B. A's tags are 100 + group, ids the
    // group; B's tags 200 + group, ids 16 + group.
    struct Case {
        const char* name;
        std::uint32_t ga, gb;
        std::int64_t kind;
        std::vector<std::vector<std::int32_t>> reports;
        std::vector<std::vector<std::int32_t>> notices;
    };
    const Case cases[] = {
        {"10 and 5 overlap: 10 passed as 1", 10, 5, 0, {{110, 10, 1, 205, 21, 5}}, {}},
        {"10 and 7 overlap: normalised", 10, 7, 0, {{110, 10, 0, 207, 23, 7}}, {}},
        {"5 and 5 overlap", 5, 5, 0, {{105, 5, 5, 205, 21, 5}}, {}},
        {"4 and 5 overlap: the stage hears", 4, 5, 0, {}, {{0, 104, 21, 5}, {2, 205, 0, 0}}},
        {"5 and 4 overlap: the stage hears", 5, 4, 0, {}, {{0, 204, 5, 5}, {2, 105, 0, 0}}},
        {"10 and 4 overlap: normalised notice", 10, 4, 0, {}, {{1, 204, 10, 0}}},
        {"7 and 4 overlap", 7, 4, 0, {}, {{1, 204, 7, 7}}},
        {"10 and 9 overlap: side rule only", 10, 9, 0, {{110, 10, 0, 209, 25, 9}}, {}},
        {"15 and 3 overlap: side rule only", 15, 3, 0, {{115, 15, 15, 203, 19, 3}}, {}},
        {"10 and 0 contact: normalised", 10, 0, 1, {{110, 10, 0, 200, 16, 0}}, {}},
        {"10 and 4 contact: reported as 0, noticed as 10", 10, 4, 1, {{110, 10, 0, 204, 20, 4}}, {{1, 204, 10, 10}}},
        {"4 and 12 contact", 4, 12, 1, {{104, 4, 4, 212, 28, 12}}, {{1, 104, 28, 12}}},
        {"7 and 4 contact: kept", 7, 4, 1, {{107, 7, 7, 204, 20, 4}}, {{1, 204, 7, 7}}},
        {"8 and 8 contact", 8, 8, 1, {{108, 8, 8, 208, 24, 8}}, {}},
        {"2 and 2 contact: nothing", 2, 2, 1, {}, {}},
        {"0 and 0 with response 3: nothing", 0, 0, 3, {}, {}},
    };
    for (const Case& c : cases) {
        g_reports.clear();
        g_notices.clear();
        Hit(c.ga, c.gb, c.kind);
        std::vector<std::vector<std::int32_t>> reports;
        for (const RecordedHit& r : g_reports) reports.push_back(r.values);
        EXPECT_EQ(reports, c.reports) << c.name;
        EXPECT_EQ(g_notices, c.notices) << c.name;
    }
    // Without the hit flag nothing is reported.
    g_reports.clear();
    Hit(0, 0, 1, 0);
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(BattleCollisionRulesTest, ContactVectorsRunBetweenTheTwoPoints) {
    // Points (1, 2, 3, 1) on A and (4, 6, 8, 0.5) on B.
    Hit(0, 0, 1);
    ASSERT_EQ(g_reports.size(), 1u);
    ASSERT_TRUE(g_reports[0].hasVector);
    EXPECT_EQ(g_reports[0].vector.x, 3.0f);
    EXPECT_EQ(g_reports[0].vector.y, 4.0f);
    EXPECT_EQ(g_reports[0].vector.z, 5.0f);
    EXPECT_EQ(g_reports[0].vector.w, 0.5f);
    // A stage object first: from B to A, with A's w.
    g_reports.clear();
    Hit(4, 0, 1);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0].vector.x, -3.0f);
    EXPECT_EQ(g_reports[0].vector.z, -5.0f);
    EXPECT_EQ(g_reports[0].vector.w, 1.0f);
    EXPECT_EQ(g_noticeVector.y, -4.0f);
    // Overlaps carry no vector.
    g_reports.clear();
    Hit(5, 5, 0);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_FALSE(g_reports[0].hasVector);
}

// Slot 103: height kind 1, no camera collision; slot 104: height kind 2, camera
// collision 1; every other value names no slot.
bool StageModelsOfTest(std::uint16_t slot, SStageModelCollision* out) {
    if (slot == 103) *out = {1, 0, 0};
    if (slot == 104) *out = {2, 1, 0};
    return slot == 103 || slot == 104;
}

TEST_F(BattleCollisionRulesTest, VisitorsPassObjectsByGroupAndStageModel) {
    SBattleCollisionStageHooks hooks;
    hooks.getStageModel = StageModelsOfTest;
    SetBattleCollisionStageHooks(hooks);
    CHeightVisitor height;
    CDeployVisitor deploy;
    CCameraVisitor camera;
    // A's tag is 100 + its group.
    struct Case {
        std::uint32_t group;
        bool height, deploy, camera;
    };
    const Case cases[] = {
        {3, true, true, false},   // slot 103
        {4, false, false, true},  // slot 104
        {2, false, false, true},  // ground of no slot: the camera stops at it
        {0, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(height.Visit(m_a[c.group]), c.height) << c.group;
        EXPECT_EQ(deploy.Visit(m_a[c.group]), c.deploy) << c.group;
        EXPECT_EQ(camera.Visit(m_a[c.group]), c.camera) << c.group;
    }
    // While the stage world is inactive the height cast stops at anything.
    SetStageWorld(false);
    EXPECT_TRUE(height.Visit(m_a[0]));
    EXPECT_FALSE(deploy.Visit(m_a[0]));
}

// --- the world ---

class BattleCollisionWorldTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_scope.IsReady()); }
    void TearDown() override { SetBattleCollisionStageHooks(SBattleCollisionStageHooks{}); }
    static std::uint32_t Sphere(float x, float y, float z, float r, std::uint32_t group = 0) {
        return RegisterSphereAt({x, y, z, 1.0f}, r, group, kBattleCollisionOnly);
    }
    static CBattleCollisionWorld& World() { return *GetBattleCollisionWorld(); }

    BattleCollisionScope m_scope;
};

class AcceptNothing final : public fzgl::ICollisionObjectVisitor {
public:
    bool Visit(fzgl::CCollisionShape*) override { return false; }
};

TEST_F(BattleCollisionWorldTest, TheTableHoldsOneThousandAndTwentyFourObjects) {
    for (std::uint32_t i = 0; i < kBattleCollisionObjects; ++i) {
        ASSERT_EQ(Sphere(float(i % 32) * 10.0f, 0.0f, float(i / 32) * 10.0f, 1.0f), i);
    }
    EXPECT_EQ(GetBattleCollisionEngineWorld()->GetObjectCount(), 1024u);
    // The 1,025th is refused and released: nothing of it is left.
    fzgl::S_SPHERE sphere{};
    sphere.radius = 1.0f;
    fzgl::CCollisionShape* extra = fzgl::CCollisionShape::CreateSphere(GetBattleCollisionSystem(), sphere);
    fzgl::AddRefLocked(extra);  // the test's own, to look at it afterwards
    EXPECT_EQ(World().AddObject(extra, 0, kBattleCollisionOnly), kBattleCollisionNone);
    EXPECT_EQ(extra->m_refCount, 1u);
    EXPECT_EQ(extra->GetWorld(), nullptr);
    fzgl::ReleaseRefLocked(extra);
    EXPECT_EQ(GetBattleCollisionEngineWorld()->GetObjectCount(), 1024u);
    EXPECT_EQ(World().GetObjectCount(), 1024u);
    RemoveAllBattleCollisionObjects();
    EXPECT_EQ(World().GetObjectCount(), 0u);
    EXPECT_EQ(GetBattleCollisionEngineWorld()->GetObjectCount(), 0u);
}

TEST_F(BattleCollisionWorldTest, AnObjectAlreadyInTheWorldIsNotRegisteredAgain) {
    const std::uint32_t id = Sphere(0.0f, 0.0f, 0.0f, 1.0f);
    fzgl::CCollisionShape* object = GetBattleCollisionObject(id);
    const std::uint32_t refs = object->m_refCount;
    EXPECT_EQ(World().AddObject(object, 0, kBattleCollisionOnly), kBattleCollisionNone);
    EXPECT_EQ(object->m_refCount, refs);
    EXPECT_EQ(World().GetObjectCount(), 1u);
    // Registration writes the tag {id, 0xFFFF}, the group bit and callback bit 0.
    EXPECT_EQ(GetObjectId(object), id);
    EXPECT_EQ(GetTagValueOfObject(object), 0xFFFF);
    EXPECT_EQ(GetObjectGroup(id), 0);
    EXPECT_NE(object->m_listenerMask & 1u, 0u);
    SetObjectGroup(id, 33);  // & 31: group 1
    EXPECT_EQ(GetObjectGroup(id), 1);
    EXPECT_EQ(GetObjectGroup(id + 1), -1);
    EXPECT_EQ(GetObjectId(nullptr), kBattleCollisionNone);
    EXPECT_EQ(GetTagValueOfObject(nullptr), 0xFFFF);
}

TEST_F(BattleCollisionWorldTest, QueuedObjectsLeaveAtTheNextUpdateOnce) {
    const std::uint32_t first = Sphere(0.0f, 0.0f, 0.0f, 1.0f);
    const std::uint32_t second = Sphere(10.0f, 0.0f, 0.0f, 1.0f);
    World().QueueObject(first);
    World().QueueObject(first);
    World().QueueObject(kBattleCollisionObjects);  // no such id: ignored
    EXPECT_EQ(World().GetQueuedCount(), 2u);
    EXPECT_NE(GetBattleCollisionObject(first), nullptr);
    UpdateBattleCollisionWorld();
    EXPECT_EQ(GetBattleCollisionObject(first), nullptr);
    EXPECT_NE(GetBattleCollisionObject(second), nullptr);
    EXPECT_EQ(World().GetQueuedCount(), 0u);
    EXPECT_EQ(GetBattleCollisionEngineWorld()->GetObjectCount(), 1u);
    // The freed id is the first free one again.
    EXPECT_EQ(Sphere(20.0f, 0.0f, 0.0f, 1.0f), first);
}

TEST_F(BattleCollisionWorldTest, RaysWithoutLengthOrWithNaNsHitNothing) {
    Sphere(0.0f, 0.0f, 0.0f, 10.0f);
    UpdateBattleCollisionWorld();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector4 down = {0.0f, -1.0f, 0.0f, 0.0f};
    const Vector4 above = {0.0f, 100.0f, 0.0f, 1.0f};
    struct Case {
        const char* name;
        Vector4 origin, direction;
        float length;
    };
    const Case cases[] = {{"zero length", above, down, 0.0f},
                          {"tiny length", above, down, 1.0e-5f},
                          {"NaN length", above, down, nan},
                          {"NaN origin", {nan, 100.0f, 0.0f, 1.0f}, down, 200.0f},
                          {"NaN direction", above, {0.0f, nan, 0.0f, 0.0f}, 200.0f}};
    for (const Case& c : cases) {
        Vector4 hit = {7.0f, 7.0f, 7.0f, 7.0f};
        Vector4 normal = hit;
        EXPECT_EQ(CastCollisionRayDirAll(&hit, &normal, c.origin, c.direction, c.length, nullptr), -1) << c.name;
        EXPECT_EQ(hit.x, 7.0f) << c.name;
        EXPECT_EQ(normal.y, 7.0f) << c.name;
    }
    // A point to itself has no length either.
    EXPECT_EQ(CastCollisionRayAll(nullptr, nullptr, above, above, nullptr), -1);
    // The same ray with a length hits the top of the sphere.
    Vector4 hit = {};
    Vector4 normal = {};
    EXPECT_EQ(CastCollisionRayDirAll(&hit, &normal, above, down, 200.0f, nullptr), 0);
    EXPECT_NEAR(hit.y, 10.0f, 1e-3f);
    EXPECT_EQ(hit.w, 1.0f);
    EXPECT_NEAR(normal.y, 1.0f, 1e-5f);
}

TEST_F(BattleCollisionWorldTest, AStepsRepeatedCastAnswersFromTheCacheWhateverItsVisitor) {
    const std::uint32_t ground = Sphere(0.0f, -1000.0f, 0.0f, 1000.0f, 2);
    UpdateBattleCollisionWorld();
    const Vector4 from = {0.0f, 500.0f, 0.0f, 1.0f};
    const Vector4 to = {0.0f, -500.0f, 0.0f, 1.0f};
    AcceptNothing refuse;
    Vector4 hit = {};
    EXPECT_EQ(CastCollisionRay(&hit, nullptr, from, to, 4, &refuse), -1);  // a miss is not cached
    ASSERT_EQ(CastCollisionRay(&hit, nullptr, from, to, 4, nullptr), std::int32_t(ground));
    EXPECT_EQ(World().GetRayCacheEntry(0).objectId, std::int32_t(ground));
    // Within the tolerance (0.0011920929) and another visitor: the cached hit.
    Vector4 again = {};
    const Vector4 nudged = {0.001f, 500.0f, 0.0f, 1.0f};
    EXPECT_EQ(CastCollisionRay(&again, nullptr, nudged, to, 4, &refuse), std::int32_t(ground));
    EXPECT_EQ(again.y, hit.y);
    EXPECT_EQ(again.w, 1.0f);
    // Other groups are another key.
    EXPECT_EQ(CastCollisionRay(nullptr, nullptr, from, to, 0xFFFF, &refuse), -1);
    // The update empties the cache; the refusing visitor now has its way.
    UpdateBattleCollisionWorld();
    EXPECT_EQ(World().GetRayCacheEntry(0).objectId, -1);
    EXPECT_EQ(CastCollisionRay(nullptr, nullptr, from, to, 4, &refuse), -1);
    // Five different hits: the fifth overwrites the first entry.
    for (int i = 0; i < 5; ++i) {
        const Vector4 start = {float(i) * 10.0f, 500.0f, 0.0f, 1.0f};
        EXPECT_EQ(CastCollisionRayDir(nullptr, nullptr, start, {0.0f, -1.0f, 0.0f, 0.0f}, 1000.0f, 4, nullptr),
                  std::int32_t(ground));
    }
    EXPECT_EQ(World().GetRayCacheEntry(0).origin.x, 40.0f);
    EXPECT_EQ(World().GetRayCacheEntry(1).origin.x, 10.0f);
    // Excluding group 2 leaves nothing to hit.
    EXPECT_EQ(CastCollisionRayExcept(nullptr, nullptr, from, to, 4, nullptr), -1);
}

std::int32_t g_castFromReport = -2;
void CastingReport(const std::int32_t*, const Vector4*) {
    g_castFromReport = CastCollisionRayDirAll(nullptr, nullptr, {0.0f, 500.0f, 0.0f, 1.0f}, {0.0f, -1.0f, 0.0f, 0.0f},
                                              1000.0f, nullptr);
}

TEST_F(BattleCollisionWorldTest, AHitReportMayCastARayInsideTheUpdate) {
    // Two group-0 spheres overlapping: a contact pair, reported during the update.
    const std::uint32_t a = Sphere(0.0f, 0.0f, 0.0f, 10.0f);
    Sphere(5.0f, 0.0f, 0.0f, 10.0f);
    SBattleCollisionStageHooks hooks;
    hooks.reportHit = CastingReport;
    SetBattleCollisionStageHooks(hooks);
    g_castFromReport = -2;
    UpdateBattleCollisionWorld();
    EXPECT_EQ(g_castFromReport, std::int32_t(a));
    EXPECT_FALSE(IsBattleCollisionUpdating());
    // Groups the rules never pair report nothing.
    SetObjectGroup(a, 2);
    g_castFromReport = -2;
    UpdateBattleCollisionWorld();
    EXPECT_EQ(g_castFromReport, -2);
}

TEST_F(BattleCollisionWorldTest, IdOperationsReachTheShape) {
    fzgl::S_CAPSULE capsule{};
    capsule.centre = {1.0f, 2.0f, 3.0f, 0.0f};
    capsule.axis = {0.0f, 1.0f, 0.0f, 0.0f};
    capsule.halfLength = 30.0f;
    capsule.radius = 10.0f;
    const std::uint32_t id = RegisterCapsule(capsule, 4, kBattleCollisionOnly);
    ASSERT_NE(id, kBattleCollisionNone);
    Vector4 v = {};
    World().GetObjectExtents(id, &v);
    EXPECT_EQ(v.x, 10.0f);
    EXPECT_EQ(v.y, 30.0f);
    EXPECT_EQ(v.z, 10.0f);
    EXPECT_EQ(v.w, 0.0f);
    SetObjectPosition(id, {5.0f, 6.0f, 7.0f, 9.0f});
    World().GetObjectCenter(id, &v);
    EXPECT_EQ(v.x, 5.0f);
    EXPECT_EQ(v.z, 7.0f);
    EXPECT_EQ(v.w, 1.0f);
    World().SetObjectTag(id, 42);
    EXPECT_EQ(World().GetObjectTagValue(id), 42);
    EXPECT_EQ(World().GetObjectTagValue(id + 1), 0xFFFF);
    World().SetObjectMask(id, GetStageObjectMask(3));
    AddObjectMaskBit(id, 32 + 12);
    EXPECT_EQ(GetObjectMask(id), 0xFF7E);
    // A turn of 0.5 about y comes back as the same angles.
    SetObjectRotationEuler(id, {0.0f, 0.5f, 0.0f, 0.0f});
    Quaternion q = {};
    GetObjectRotation(id, &q);
    EXPECT_NEAR(q.y, 0.24740396f, 1e-6f);  // sin(0.25)
    World().GetObjectCenter(id, &v);
    GetObjectRotationEuler(id, &v);
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 0.5f, 1e-5f);
    EXPECT_NEAR(v.z, 0.0f, 1e-6f);
    EXPECT_EQ(RegisterMesh(nullptr, 3, kBattleCollisionOnly), kBattleCollisionNone);
    // Ids past the table and free slots leave the output alone.
    v = {8.0f, 8.0f, 8.0f, 8.0f};
    World().GetObjectCenter(kBattleCollisionObjects, &v);
    World().GetObjectExtents(id + 1, &v);
    EXPECT_EQ(v.x, 8.0f);
}

}  // namespace
