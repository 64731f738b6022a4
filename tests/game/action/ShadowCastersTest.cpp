// The coordinator's shadow casters: the frame's near casting models go into the render
// side's record of the kind with a caster of the kind's array, at most 255 of them.
#include "game/action/core/ActionRenderManager.h"
#include "game/action/core/ActorDrawCoordinator.h"
#include "game/action/core/ShadowCasters.h"
#include "game/action/model/MainModelObject.h"
#include "game/action/model/ModelModules.h"
#include "game/action/model/ModelSystem.h"
#include "tests/game/action/ActorFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class ShadowRenderSide final : public IActionRenderManager {
public:
    std::uint32_t GetUpdateIndex() const override { return 0; }
    std::uint32_t GetDrawIndex() const override { return 0; }
    void SetViewList(std::uint32_t, std::uint32_t, CSceneCoordinatorCloth*) override {}
    void SetListTechniques(std::uint32_t, std::uint32_t, const char* const*, std::uint32_t) override {}
    bool DrawViewLists(std::uint32_t, EListOperation, std::uint32_t, std::uint32_t) override { return false; }
    std::uint32_t RegisterShader(std::uint32_t, fzgl::CShader*) override { return 256; }
    void UnregisterShader(std::uint32_t) override {}
    fzgl::CDX11SynergisticGraphicsContext* GetDrawContext() const override { return nullptr; }
    // Kind 0 has one record and ignores the cascade; kind 1 has cascades 0 and 1. Other requests,
    // such as (1, 2) or (2, 0), get null.
    SShadowCasterRecord* GetShadowRecord(std::int32_t kind, std::int32_t cascade) override {
        if (kind == 0) return &main;
        return kind == 1 && cascade >= 0 && cascade < 2 ? &cascades[cascade] : nullptr;
    }
    // There is one array per kind, so both cascades of kind 1 share the same one.
    SShadowCasterArray* GetShadowCasters(std::int32_t kind) override {
        return kind == 0 || kind == 1 ? &arrays[kind] : nullptr;
    }
    SShadowCasterRecord main;
    SShadowCasterRecord cascades[2];
    SShadowCasterArray arrays[2];
};

struct CastingModel {
    // The model points at its sibling members, so an instance must stay at its address once built.
    CastingModel(std::int32_t id, float distance, std::int32_t source) {
        status.SetIdentity(nullptr, 3, id, 0);
        model.m_status = &status;
        model.m_mainObject = &object;
        model.m_modelSource = source;
        model.SetCameraDistances(distance, distance);
    }
    // The object is a member of this struct, so the model lets go of it before its own destructor
    // runs.
    ~CastingModel() { model.m_mainObject = nullptr; }
    CVeskModuleStatusBase status;
    CVeskMainModelObject object;
    CVeskModuleModel model;
};

using ShadowCasters = ActionSystemTest;

TEST_F(ShadowCasters, NearCastingModelsFillTheRecordOfTheirKind) {
    ShadowRenderSide side;
    // The render side is a local variable, so the global pointer has to be cleared again before
    // the test returns.
    SetActionRenderManager(&side);
    CVeskModelSystem& models = GetActionSystem()->m_modelSystem;
    // The range limit includes 4000.0 and excludes 4000.5. The fourth model is the nearest of all,
    // so only its source of 4 can keep it out.
    CastingModel near(1, 100.0f, 0), edge(2, 4000.0f, 0), far(3, 4000.5f, 0), source4(4, 10.0f, 4);
    models.BeginFrame();
    for (CastingModel* m : {&near, &edge, &far, &source4}) models.RegisterModelModule(&m->model);
    CVeskActorDrawCoordinator& coordinator = GetActionSystem()->m_drawCoordinator;
    coordinator.CollectShadowCasters(0, 0, 0);
    // Two of the four models remain, in the order they were registered.
    ASSERT_EQ(side.main.objectCount, 2u);
    EXPECT_EQ(side.main.boxCount, 2u);
    EXPECT_EQ(side.main.objects[0], &near.object);
    EXPECT_EQ(side.main.objects[1], &edge.object);
    EXPECT_EQ(side.arrays[0].count, 2u);
    // The record points into the kind's array rather than holding its own copy, so the array must
    // outlive the use of the record.
    EXPECT_EQ(side.main.casters[0], &side.arrays[0].casters[0]);
    EXPECT_EQ(side.arrays[0].casters[0].model, &near.model);
    // Shown in a view: flag 0.
    EXPECT_EQ(side.arrays[0].casters[0].flag, 0u);
    // Kind 1 fills the cascade's record; a cascade or kind the render side lacks, nothing.
    coordinator.CollectShadowCasters(0, 1, 1);
    EXPECT_EQ(side.cascades[1].objectCount, 2u);
    EXPECT_EQ(side.cascades[0].objectCount, 0u);
    // Cascade 2 and kind 2 have no record. The array of kind 1 must stay at the 2 casters from the
    // call before, not grow to 4.
    coordinator.CollectShadowCasters(0, 1, 2);
    coordinator.CollectShadowCasters(0, 2, 0);
    EXPECT_EQ(side.arrays[1].count, 2u);
    EXPECT_EQ(side.main.objectCount, 2u);
    SetActionRenderManager(nullptr);
}

// All 300 models are near and of source 0, so nothing but the limit can drop any: 255 are taken
// and 45 left out.
TEST_F(ShadowCasters, TheKindsArrayTakesAtMost255) {
    ShadowRenderSide side;
    SetActionRenderManager(&side);
    CVeskModelSystem& models = GetActionSystem()->m_modelSystem;
    std::vector<std::unique_ptr<CastingModel>> many;
    models.BeginFrame();
    for (std::int32_t i = 0; i < 300; ++i) {
        // Each model is allocated on its own, because the model system is given its address and a
        // growing vector would move elements stored directly in it.
        many.push_back(std::make_unique<CastingModel>(i, 50.0f, 0));
        models.RegisterModelModule(&many.back()->model);
    }
    GetActionSystem()->m_drawCoordinator.CollectShadowCasters(0, 0, 0);
    EXPECT_EQ(side.arrays[0].count, 255u);
    // The record stops together with the array, so it has no object without a caster.
    EXPECT_EQ(side.main.objectCount, 255u);
    SetActionRenderManager(nullptr);
}

} // namespace
