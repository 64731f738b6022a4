// The stage's cloth on the generator's stage 0: the banner's object takes a cloth slot at
// the stage's start, its sheet hangs still without wind and moves under it while the row
// sewn to the crossbar stays where the frame holds it and no particle goes into a post, and
// a hidden banner lets its slot go.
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
        LoadStageZeroObjects(m_files, &m_banner);
        if (HasFatalFailure()) return;
        ASSERT_GE(m_banner, 0);
    }
    void TearDown() override {
        CStageObjectManager::Destroy();
        CGimmickManager::Destroy();
        CStageResourceManager::Destroy();
        SystemHeapTest::TearDown();
    }
    static CStageObjectManager& Manager() { return *GetStageObjectManager(); }
    SStageObject& Banner() { return *Manager().GetObject(static_cast<std::uint32_t>(m_banner)); }
    // The sheet as the last step left it, in world space.
    bool Sheet(fzgl::S_CLOTH_SHEET_FRAME* frame) const {
        const CStageClothModelObject* slot = Manager().GetClothSlots()->FindSlot(m_banner);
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
    std::int32_t m_banner = -1;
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
        EXPECT_EQ(Manager().GetClothSlots()->GetSlotsInUse(), 1u);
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
    EXPECT_EQ(Manager().GetClothSlots()->GetSlotsInUse(), 0u);
    EXPECT_EQ(Manager().GetClothSlots()->FindSlot(m_banner), nullptr);
    Manager().ShowObject(Banner());
    Manager().StepCloth(1.0f / 60.0f, wind);
    EXPECT_EQ(Manager().GetClothSlots()->GetSlotsInUse(), 1u) << "shown again, it takes a slot again";
}

// The sun's cascades take the banner as a cloth caster: recorded into a frame buffer
// through a camera that sees it, the buffer's view lists it by its world box; the other
// view, and the banner hidden, list none.
TEST_F(StageCloth, TheBannerSeenByAViewIsItsFrameBuffersClothCaster) {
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
