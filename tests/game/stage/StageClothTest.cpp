// The stage's cloth on the generator's stage 0: the banner's and the flag's objects take a
// cloth slot each at the stage's start; the banner's sheet hangs still without wind and
// moves under it while the row sewn to the crossbar stays where the frame holds it and no
// particle goes into a post; the flag hangs down its pole in still air and streams out in
// the wind, its edge on the pole; the skinned banner's bones move in the wind and its draw
// takes them; a hidden banner lets its slot go.
#include "engine/cloth/ClothSheetDraw.h"
#include "engine/cloth/VerletClothObject.h"
#include "engine/math/MathVector.h"
#include "engine/model/Camera.h"
#include "game/render/SceneRenderSystems.h"
#include "game/stage/StageClothSlots.h"
#include "game/stage/StageObjectDraw.h"
#include "game/stage/StageObjectManager.h"
#include "game/stage/StageResourceManager.h"
#include "source/system/Random.h"
#include "tests/game/battle/BattleCollisionScope.h"
#include "tests/game/main/SystemHeapScope.h"
#include "tests/game/stage/GimmickStandIns.h"
#include "tests/game/stage/StageZeroObjects.h"
#include "tools/datagen/StageCloth.h"
#include "tools/datagen/StageModels.h"
#include "tools/datagen/StageObjects.h"
#include "tools/datagen/StageTerrains.h"
#include "tools/fixtures/ClothSheetWriter.h"
#include "tools/fixtures/NullGraphics.h"
#include "tools/fixtures/StageObjectWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

class StageCloth : public SystemHeapTest {
protected:
    SStandInGimmicks m_gimmickKinds;
    void SetUp() override {
        SystemHeapTest::SetUp();
        ASSERT_TRUE(m_scope.IsReady());
        LoadStageZeroObjects(m_files, &m_banner, &m_flag);
        if (HasFatalFailure()) return;
        ASSERT_GE(m_banner, 0);
        ASSERT_GE(m_flag, 0);
    }
    void TearDown() override {
        CStageObjectManager::Destroy();
        CGimmickManager::Destroy();
        CStageResourceManager::Destroy();
        SystemHeapTest::TearDown();
    }
    static CStageObjectManager& Manager() { return *GetStageObjectManager(); }
    SStageObject& Banner() { return *Manager().GetObject(static_cast<std::uint32_t>(m_banner)); }
    SStageObject& Flag() { return *Manager().GetObject(static_cast<std::uint32_t>(m_flag)); }
    // The banner's (or another object's) sheet as the last step left it, in world space.
    bool Sheet(fzgl::S_CLOTH_SHEET_FRAME* frame, std::int32_t object = -1) const {
        const CStageClothModelObject* slot = Manager().GetClothSlots()->FindSlot(object < 0 ? m_banner : object);
        return slot != nullptr && fzgl::CaptureClothSheets(slot->GetClothObjectSet(), frame) &&
               frame->Find(fzgl::kClothVerletMeshBase) != nullptr;
    }
    // The sheet's rest particle i where the banner's placement puts it.
    Vector4 RestInWorld(std::uint32_t i) {
        const std::uint32_t c = i % datagen::kBannerColumns, r = i / datagen::kBannerColumns;
        const Vector4 local{11.0f * (static_cast<float>(c) - 0.5f * (datagen::kBannerColumns - 1)),
                            datagen::kBannerTop - 13.0f * static_cast<float>(r), 0.0f, 1.0f};
        Vector4 world;
        Vector3TransformPoint(&world, &Banner().worldMatrix, &local);
        return world;
    }

    fixtures::NullGraphics m_device{64ull << 20};
    BattleCollisionScope m_scope;
    SStageZeroFiles m_files;
    std::int32_t m_banner = -1, m_flag = -1;
};

struct SBannerMotion {
    float pinnedOff = 0.0f;    // the top row's farthest from its place on the crossbar
    float bottomAlongWind = 0; // the bottom row's mean shift along +x from hanging
    float bottomShift = 0;     // the bottom row's mean distance from hanging
    float longestLink = 0;     // of the column links, over their rest length
    float swayLow = 1e9f, swayHigh = -1e9f; // the bottom row's shift over the last 5 s
    float deepestInPost = 0;   // how far a particle lies inside a post (6 cm capsules at x = +-72)
    bool finite = true;
};

TEST_F(StageCloth, TheBannerHangsStillWithoutWindAndMovesUnderItWhileItsTopRowStays) {
    const struct {
        Vector4 wind;
        const char* what;
    } cases[] = {{{0, 0, 0, 0}, "still air"}, {{100, 0, 0, 0}, "the stage's breeze along +x"}};
    SBannerMotion motions[2];
    for (int k = 0; k < 2; ++k) {
        const std::uint32_t before = GetRandomState();
        Manager().Start();
        ASSERT_NE(Banner().flags & SStageObject::kCloth, 0u) << "the banner's model carries cloth";
        auto frame = std::make_unique<fzgl::S_CLOTH_SHEET_FRAME>();
        EXPECT_FALSE(Sheet(frame.get())) << "no slot before the first update";
        SBannerMotion& m = motions[k];
        for (int step = 0; step < 600; ++step) {
            Manager().StepCloth(1.0f / 60.0f, cases[k].wind);
            ASSERT_TRUE(Sheet(frame.get())) << cases[k].what << ", step " << step;
            const fzgl::S_CLOTH_SHEET_FRAME::SSheet& sheet = *frame->Find(fzgl::kClothVerletMeshBase);
            ASSERT_EQ(sheet.count, datagen::kBannerColumns * datagen::kBannerRows);
            const Vector4* p = frame->positions + sheet.first;
            m.bottomAlongWind = m.bottomShift = 0.0f;
            for (std::uint32_t i = 0; i < sheet.count; ++i) {
                m.finite &= std::isfinite(p[i].x) && std::isfinite(p[i].y) && std::isfinite(p[i].z);
                const Vector4 rest = RestInWorld(i);
                const float dx = p[i].x - rest.x, dy = p[i].y - rest.y, dz = p[i].z - rest.z;
                const float off = std::sqrt(dx * dx + dy * dy + dz * dz);
                if (i < datagen::kBannerColumns) m.pinnedOff = std::fmax(m.pinnedOff, off);
                if (i >= sheet.count - datagen::kBannerColumns) {
                    m.bottomAlongWind += dx / datagen::kBannerColumns;
                    m.bottomShift += off / datagen::kBannerColumns;
                }
                // Back into the frame's space (a turn about y and the placement).
                    const Matrix44& w = Banner().worldMatrix;
                    const float tx = p[i].x - w.m[3][0], tz = p[i].z - w.m[3][2];
                    const float lx = tx * w.m[0][0] + tz * w.m[0][2], lz = tx * w.m[2][0] + tz * w.m[2][2];
                    for (const float post : {-72.0f, 72.0f})
                        m.deepestInPost = std::fmax(m.deepestInPost, 6.0f - std::sqrt((lx - post) * (lx - post) + lz * lz));
                if (i >= datagen::kBannerColumns) {
                    const Vector4& up = p[i - datagen::kBannerColumns];
                    const float lx = p[i].x - up.x, ly = p[i].y - up.y, lz = p[i].z - up.z;
                    m.longestLink = std::fmax(m.longestLink, std::sqrt(lx * lx + ly * ly + lz * lz) / 13.0f);
                }
            }
            if (step >= 300) {
                m.swayLow = std::fmin(m.swayLow, m.bottomShift);
                m.swayHigh = std::fmax(m.swayHigh, m.bottomShift);
            }
        }
        EXPECT_EQ(GetRandomState(), before) << "the cloth leaves the shared sequence alone";
        EXPECT_EQ(Manager().GetClothSlots()->GetSlotsInUse(), 3u) << "the banners and the flag";
        EXPECT_EQ(Manager().GetClothSlots()->GetSteppedUpdates(), 600u);
        EXPECT_FLOAT_EQ(Manager().GetClothSlots()->GetStrongestWind(), cases[k].wind.x);
        EXPECT_TRUE(m.finite) << cases[k].what;
        EXPECT_LT(m.pinnedOff, 0.05f) << cases[k].what << ": the top row stays on the crossbar";
        EXPECT_LT(m.longestLink, 1.5f) << cases[k].what;
        EXPECT_LT(m.deepestInPost, 0.5f) << cases[k].what << ": the banner wraps round its posts";
    }
    EXPECT_LT(motions[0].bottomShift, 3.0f) << "without wind the banner hangs as it was made";
    // A breeze of 1 m/s against the banner's face leans it well off its hanging line.
    EXPECT_GT(motions[1].bottomAlongWind, 20.0f) << "the wind blows the banner along +x";
    EXPECT_GT(motions[1].bottomShift, 20.0f);
    EXPECT_GT(motions[1].swayHigh - motions[1].swayLow, 10.0f) << "its gusts keep it moving";
    EXPECT_LT(motions[0].swayHigh - motions[0].swayLow, 1.0f);
}

// The flag's edge is sewn to the pole from its top down; the rest of it was made
// sticking straight out along the pole's +x. In still air it falls to hang down the pole;
// a breeze along +x streams it back out, flapping, and it never goes into the pole.
TEST_F(StageCloth, TheFlagHangsDownItsPoleInStillAirAndStreamsOutInTheWind) {
    const Vector4 winds[2] = {{0, 0, 0, 0}, {100, 0, 0, 0}};
    struct SFlagMotion {
        float pinnedOff = 0, longestLink = 0, deepestInPole = 0;
        float farDrop = 0, farReach = 0;        // the free edge's mean fall below its made height, reach from the pole
        float meanDrop = 0, meanReach = 0;      // both over the last 5 s
        float reachLow = 1e9f, reachHigh = -1e9f;
        bool finite = true;
    } motions[2];
    constexpr std::uint32_t C = datagen::kFlagColumns, N = C * datagen::kFlagRows;
    for (int k = 0; k < 2; ++k) {
        Manager().Start();
        ASSERT_NE(Flag().flags & SStageObject::kCloth, 0u);
        auto frame = std::make_unique<fzgl::S_CLOTH_SHEET_FRAME>();
        SFlagMotion& m = motions[k];
        const Matrix44& w = Flag().worldMatrix;
        for (int step = 0; step < 600; ++step) {
            Manager().StepCloth(1.0f / 60.0f, winds[k]);
            ASSERT_TRUE(Sheet(frame.get(), m_flag)) << k << ", step " << step;
            const fzgl::S_CLOTH_SHEET_FRAME::SSheet& sheet = *frame->Find(fzgl::kClothVerletMeshBase);
            ASSERT_EQ(sheet.count, N);
            const Vector4* p = frame->positions + sheet.first;
            m.farDrop = m.farReach = 0.0f;
            for (std::uint32_t i = 0; i < N; ++i) {
                m.finite &= std::isfinite(p[i].x) && std::isfinite(p[i].y) && std::isfinite(p[i].z);
                // In the pole's space (a turn about y and the placement).
                const float tx = p[i].x - w.m[3][0], ly = p[i].y - w.m[3][1], tz = p[i].z - w.m[3][2];
                const float lx = tx * w.m[0][0] + tz * w.m[0][2], lz = tx * w.m[2][0] + tz * w.m[2][2];
                const std::uint32_t r = i / C, c = i % C;
                const float madeY = datagen::kFlagTop - 10.0f * static_cast<float>(c);
                if (r == 0) {
                    const float dx = lx - datagen::kFlagPoleRadius - 1.0f, dy = ly - madeY;
                    m.pinnedOff = std::fmax(m.pinnedOff, std::sqrt(dx * dx + dy * dy + lz * lz));
                }
                if (r + 1 == datagen::kFlagRows) {
                    m.farDrop += (madeY - ly) / C;
                    m.farReach += std::sqrt(lx * lx + lz * lz) / C;
                }
                if (ly < datagen::kFlagTop + 15.0f)
                    m.deepestInPole = std::fmax(m.deepestInPole, datagen::kFlagPoleRadius - std::sqrt(lx * lx + lz * lz));
                if (r > 0) {
                    const Vector4& in = p[i - C];
                    const float dx = p[i].x - in.x, dy = p[i].y - in.y, dz = p[i].z - in.z;
                    m.longestLink = std::fmax(m.longestLink, std::sqrt(dx * dx + dy * dy + dz * dz) / 12.0f);
                }
            }
            if (step >= 300) {
                m.meanDrop += m.farDrop / 300.0f;
                m.meanReach += m.farReach / 300.0f;
                m.reachLow = std::fmin(m.reachLow, m.farReach);
                m.reachHigh = std::fmax(m.reachHigh, m.farReach);
            }
        }
        EXPECT_TRUE(m.finite) << k;
        EXPECT_LT(m.pinnedOff, 0.05f) << k << ": the edge stays on the pole";
        EXPECT_LT(m.longestLink, 1.5f) << k;
        EXPECT_LT(m.deepestInPole, 0.5f) << k << ": the flag wraps round its pole";
    }
    const float length = 12.0f * (datagen::kFlagRows - 1);
    EXPECT_GT(motions[0].meanDrop, 0.6f * length) << "without wind the flag hangs down its pole";
    EXPECT_LT(motions[0].reachHigh - motions[0].reachLow, 1.0f) << "and hangs still";
    EXPECT_LT(motions[1].meanDrop, motions[0].meanDrop - 0.2f * length) << "the wind lifts it";
    EXPECT_GT(motions[1].meanReach, motions[0].meanReach + 0.2f * length) << "and streams it out from the pole";
    EXPECT_GT(motions[1].reachHigh - motions[1].reachLow, 5.0f) << "its gusts keep it flapping";
}

// The skinned banner's particles are bones of its model: 600 updates in still air leave
// them hanging where the bind pose puts them, in a 1 m/s wind the lower rows swing off it;
// either way the top row stays on the crossbar and the links hold. A draw given the
// step's joints takes them; one without (or with a count that is not the model's) poses
// the bind pose.
TEST_F(StageCloth, TheSkinnedBannersBonesMoveInTheWindAndItsDrawTakesThem) {
    const std::int16_t model = datagen::StageGroupModelIndex(0, "skinnedbanner");
    ASSERT_GE(model, 0);
    std::int32_t banner = -1;
    for (std::uint32_t o = 0; o < Manager().GetObjectCount(); ++o)
        if (Manager().GetObject(o)->modelIndices[0] == model) banner = static_cast<std::int32_t>(o);
    ASSERT_GE(banner, 0);
    const SStageObject& object = *Manager().GetObject(static_cast<std::uint32_t>(banner));
    const fixtures::SkinnedSheet cloth = datagen::StageSkinnedBannerCloth();
    const auto rest = fixtures::ClothSheetPositions(cloth.sheet);
    const std::uint32_t C = cloth.sheet.columns, N = static_cast<std::uint32_t>(rest.size());
    const auto bind = [&](std::uint32_t k) {
        const Vector4 local{rest[k][0], rest[k][1], rest[k][2], 1.0f};
        Vector4 world;
        Vector3TransformPoint(&world, &object.worldMatrix, &local);
        return world;
    };
    const auto at = [](const Matrix44& m) { return Vector4{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f}; };
    const auto distance = [](const Vector4& a, const Vector4& b) {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    };
    const struct {
        float wind;
        float hemLow, hemHigh; // the bottom row's mean distance from its bind place
    } cases[] = {{0.0f, 0.0f, 3.0f}, {100.0f, 20.0f, 1e9f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wind);
        Manager().Start();
        for (int step = 0; step < 600; ++step) Manager().StepCloth(1.0f / 60.0f, Vector4{c.wind, 0, 0, 0});
        const CStageClothModelObject* slot = Manager().GetClothSlots()->FindSlot(banner);
        ASSERT_NE(slot, nullptr);
        ASSERT_EQ(slot->GetPosedCount(), N + 1) << "joint 0 and a bone a particle";
        const Matrix44* joints = slot->GetSteppedJoints();
        float topOff = 0.0f, hem = 0.0f, longest = 0.0f;
        for (std::uint32_t k = 0; k < N; ++k) {
            const Vector4 p = at(joints[1 + k]);
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << k;
            if (k < C) topOff = std::fmax(topOff, distance(p, bind(k)));
            if (k >= N - C) hem += distance(p, bind(k)) / static_cast<float>(C);
            if (k >= C) longest = std::fmax(longest, distance(p, at(joints[1 + k - C])) / cloth.sheet.spacingY);
        }
        EXPECT_LT(topOff, 0.05f) << "the top row stays on the crossbar";
        EXPECT_GE(hem, c.hemLow);
        EXPECT_LE(hem, c.hemHigh);
        EXPECT_LT(longest, 1.5f) << "the column links hold";

        const StageModelEntry* entry = GetStageResourceManager()->GetGroupModel(0, model);
        ASSERT_NE(entry, nullptr);
        auto drawn = std::make_unique<CStageClothModelObject>();
        Matrix44 posed[CStageClothModelObject::kMaxJoints];
        ASSERT_TRUE(drawn->BindDraw(entry->model, object.worldMatrix, posed, CStageClothModelObject::kMaxJoints,
                                    nullptr, nullptr, joints, N + 1));
        EXPECT_EQ(std::memcmp(posed, joints, sizeof(Matrix44) * (N + 1)), 0) << "the step's bones drawn";
        drawn->UnbindDraw();
        for (const std::uint32_t count : {0u, N}) {
            ASSERT_TRUE(drawn->BindDraw(entry->model, object.worldMatrix, posed, CStageClothModelObject::kMaxJoints,
                                        nullptr, nullptr, joints, count));
            EXPECT_LT(distance(at(posed[N]), bind(N - 1)), 0.01f) << count << ": the bind pose drawn";
            drawn->UnbindDraw();
        }
    }
}

TEST_F(StageCloth, AHiddenBannerLetsItsSlotGoAndASuspendedOneStaysAsItIs) {
    Manager().Start();
    const Vector4 wind{100, 0, 0, 0};
    for (int step = 0; step < 30; ++step) Manager().StepCloth(1.0f / 60.0f, wind);
    CStageClothModelObject* slot =
        const_cast<CStageClothSlots*>(Manager().GetClothSlots())->FindSlot(m_banner);
    ASSERT_NE(slot, nullptr);
    auto before = std::make_unique<fzgl::S_CLOTH_SHEET_FRAME>(), after = std::make_unique<fzgl::S_CLOTH_SHEET_FRAME>();
    ASSERT_TRUE(Sheet(before.get()));
    slot->SetUpdateSuspended(true);
    for (int step = 0; step < 30; ++step) Manager().StepCloth(1.0f / 60.0f, wind);
    ASSERT_TRUE(Sheet(after.get()));
    EXPECT_EQ(std::memcmp(before->positions, after->positions, sizeof(Vector4) * before->used), 0);
    Manager().HideObject(Banner());
    Manager().StepCloth(1.0f / 60.0f, wind);
    EXPECT_EQ(Manager().GetClothSlots()->GetSlotsInUse(), 2u) << "the flag and the skinned banner";
    EXPECT_EQ(Manager().GetClothSlots()->FindSlot(m_banner), nullptr);
    EXPECT_NE(Manager().GetClothSlots()->FindSlot(m_flag), nullptr);
    Manager().ShowObject(Banner());
    Manager().StepCloth(1.0f / 60.0f, wind);
    EXPECT_EQ(Manager().GetClothSlots()->GetSlotsInUse(), 3u) << "shown again, it takes a slot again";
}

// The sun's cascades take the banner as a cloth caster: recorded into a frame buffer
// through a camera that sees it, the buffer's view lists it by its world box; the other
// view, and the banner hidden, list none.
TEST_F(StageCloth, TheBannerSeenByAViewIsItsFrameBuffersClothCaster) {
    Manager().HideObject(Flag());
    Manager().Start();
    for (int step = 0; step < 10; ++step) Manager().StepCloth(1.0f / 60.0f, Vector4{100, 0, 0, 0});
    const Vector4 at = Banner().centre;
    fzgl::CCamera camera;
    camera.Set({at.x, at.y + 200.0f, at.z - 1500.0f, 1}, at, {0, 1, 0, 0}, 0, 0.9f, 10.0f, 20000.0f, 16.0f / 9.0f, 0);
    camera.Update(true, true);
    const fzgl::S_CAMERA* cameras[2] = {&camera, nullptr};
    constexpr std::uint32_t kBuffer = 1;
    RecordStageObjectFrame(kBuffer, cameras, 2);
    SStageClothCaster casters[CShadowRenderSystem::kClothCasters];
    ASSERT_EQ(ListStageClothCasters(kBuffer, 0, casters, CShadowRenderSystem::kClothCasters), 1u);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ((&casters[0].boxMin.x)[axis], (&Banner().worldBoxMin.x)[axis]) << axis;
        EXPECT_EQ((&casters[0].boxMax.x)[axis], (&Banner().worldBoxMax.x)[axis]) << axis;
    }
    EXPECT_EQ(ListStageClothCasters(kBuffer, 1, casters, CShadowRenderSystem::kClothCasters), 0u) << "no camera";
    EXPECT_EQ(ListStageClothCasters(kBuffer, 0, casters, 0), 0u) << "no room";
    EXPECT_EQ(ListStageClothCasters(3, 0, casters, CShadowRenderSystem::kClothCasters), 0u) << "no such buffer";
    Manager().HideObject(Banner());
    Manager().StepCloth(1.0f / 60.0f, Vector4{100, 0, 0, 0});
    RecordStageObjectFrame(kBuffer, cameras, 2);
    EXPECT_EQ(ListStageClothCasters(kBuffer, 0, casters, CShadowRenderSystem::kClothCasters), 0u) << "hidden";
    ClearStageObjectFrames();
}

} // namespace
