// Stage 0's generated harbour as the ship creators build it: the moving ship lies at its
// track's start with its bow gangways down, stows them when told to sail, sails its track
// round the harbour's water and arrives where it set out; what stands on its deck finds it
// below and keeps its place on it all the way.
#include "engine/math/Math.h"
#include "game/stage/GimmickCreators.h"
#include "game/stage/GimmickManager.h"
#include "game/stage/GimmickShip.h"
#include "game/stage/GimmickShipAttachment.h"
#include "game/stage/StageObjectManager.h"
#include "tests/game/main/SystemHeapScope.h"
#include "tests/game/stage/GeneratedStageObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr std::uint32_t kDeckMarkByte = 493;

// The collision world's downward ray as the deck filter answers it: the highest object
// whose model carries the deck mark, whose world box holds the point across and whose top
// lies below the ray's start.
std::int32_t DeckBelow(const Vector4& from, float length) {
    const CStageObjectManager* objects = CStageObjectManager::Get();
    std::int32_t best = -1;
    float top = from.y - length;
    for (std::uint32_t i = 0; objects != nullptr && i < objects->GetObjectCount(); ++i) {
        const SStageObject& o = *objects->GetObject(i);
        if (o.definition == nullptr || o.definition[kDeckMarkByte] != 1) continue;
        if (from.x < o.worldBoxMin.x || from.x > o.worldBoxMax.x || from.z < o.worldBoxMin.z || from.z > o.worldBoxMax.z)
            continue;
        if (o.worldBoxMax.y <= from.y && o.worldBoxMax.y > top) {
            top = o.worldBoxMax.y;
            best = o.index;
        }
    }
    return best;
}

// A point's place in the ship's space.
Vector4 InShip(const CGimmickShipBasic& ship, const Vector4& p) {
    Matrix44 inverse;
    (void)Matrix44InverseCopy(&inverse, &ship.group->world);
    Vector4 out;
    Vector3TransformPoint(&out, &inverse, &p);
    return out;
}

class GeneratedHarbour : public SystemHeapTest {
protected:
    void SetUp() override {
        SystemHeapTest::SetUp();
        RegisterShipGimmicks();
        SetShipBelowRayFunction(DeckBelow);
        ASSERT_TRUE(LoadGeneratedStage0Objects());
    }
    void TearDown() override {
        SetShipBelowRayFunction(nullptr);
        CStageObjectManager::Get()->Unload();
        CGimmickManager::Destroy();
        CStageObjectManager::Destroy();
        ClearGimmickCreators();
        SystemHeapTest::TearDown();
    }
    std::vector<CGimmickBasic*> OfType(std::int32_t type) const {
        std::vector<CGimmickBasic*> found;
        for (std::uint32_t i = 0; i < CGimmickManager::kGimmicks; ++i)
            if (CGimmickBasic* g = CGimmickManager::Instance()->GetGimmick(i); g != nullptr && g->type == type) found.push_back(g);
        return found;
    }
};

TEST_F(GeneratedHarbour, TheMovingShipSailsItsTrackWithWhatStandsOnItsDeck) {
    CGimmickManager& gimmicks = *CGimmickManager::Instance();
    ASSERT_EQ(OfType(26).size(), 1u);
    ASSERT_EQ(OfType(27).size(), 1u) << "a dummy ship lies in the harbour";
    auto* mover = dynamic_cast<CGimmickMoveShip*>(OfType(26)[0]);
    ASSERT_NE(mover, nullptr);
    std::vector<CGimmickBasic*> riders;
    for (std::int32_t type : {47, 49, 50, 51}) {
        const std::vector<CGimmickBasic*> of = OfType(type);
        ASSERT_EQ(of.size(), 1u) << "one rider of type " << type;
        riders.push_back(of[0]);
    }
    gimmicks.StartAll();
    const Vector4 start = mover->group->position;
    EXPECT_TRUE(mover->IsInState(4) && mover->IsInState(8)) << "its bow gangways lie down";
    EXPECT_TRUE(mover->IsInState(13) && mover->IsInState(17)) << "its stern gangways are stowed";
    EXPECT_TRUE(mover->IsInState(23)) << "at its track's start";

    constexpr float kStep = 1.0f / 60.0f;
    gimmicks.Update(kStep);
    std::vector<Vector4> local;
    for (CGimmickBasic* r : riders) {
        auto* ship = r->type == 47   ? dynamic_cast<CGimmickShipAttachmentTemplate<CGimmickBasic>*>(r)->ship
                     : r->type == 49 ? dynamic_cast<CGimmickShipAttachmentTemplate<CGimmickFire>*>(r)->ship
                                     : dynamic_cast<CGimmickShipAttachmentTemplate<CGimmickEffect>*>(r)->ship;
        EXPECT_EQ(ship, mover) << "type " << r->type << " found the moving ship below";
        local.push_back(InShip(*mover, r->group->position));
        EXPECT_NEAR(local.back().y, 160.0f, 0.5f) << "standing on the deck, the hull's top";
    }

    // Told to sail: the gangways stow over 1.5 s, then it sails; part requests are refused
    // meanwhile.
    ASSERT_TRUE(mover->RequestState(25));
    EXPECT_FALSE(mover->RequestState(6));
    float t = 0.0f;
    while (mover->trackPart.state == SShipTrack::kStowing && t < 3.0f) {
        gimmicks.Update(kStep);
        t += kStep;
    }
    EXPECT_NEAR(t, 1.5f, 0.05f);
    ASSERT_EQ(mover->trackPart.state, SShipTrack::kSailing);
    // 2.4 s on, the first leg's 12 m along +x are behind it; then round the water.
    float farthest = 0.0f;
    bool atFirstCorner = false;
    while (mover->trackPart.state == SShipTrack::kSailing && mover->trackPart.time < 60.0f) {
        gimmicks.Update(kStep);
        const Vector4 p = mover->group->position;
        farthest = std::fmax(farthest, std::hypot(p.x - start.x, p.z - start.z));
        if (std::fabs(mover->trackPart.time - 2.4f) < 0.5f * kStep) {
            atFirstCorner = true;
            EXPECT_NEAR(p.x, start.x + 1200.0f, 5.0f);
            EXPECT_NEAR(p.z, start.z, 1.0f);
        }
        for (std::size_t k = 0; k < riders.size(); ++k) {
            const Vector4 there = InShip(*mover, riders[k]->group->position);
            ASSERT_NEAR(there.x, local[k].x, 0.5f) << "type " << riders[k]->type << " at " << mover->trackPart.time;
            ASSERT_NEAR(there.y, local[k].y, 0.5f);
            ASSERT_NEAR(there.z, local[k].z, 0.5f);
        }
    }
    EXPECT_TRUE(atFirstCorner);
    EXPECT_GT(farthest, 2500.0f) << "it sailed out over the water";
    EXPECT_EQ(mover->trackPart.state, SShipTrack::kArrived);
    EXPECT_NEAR(mover->trackPart.time, 20.9f, 0.5f) << "about 105 m at 5 m a second";
    EXPECT_NEAR(mover->group->position.x, start.x, 1.0f) << "round to where it set out";
    EXPECT_NEAR(mover->group->position.z, start.z, 1.0f);
}

} // namespace
