// The Rg and scar-blend values of a model: taken from the actor's action module into the
// coordinator's tables of the update buffer for units whose army allows it; otherwise
// the model names no entry.
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/DataBase.h"
#include "game/action/model/MainModelObject.h"
#include "game/action/model/ModelModules.h"
#include "tests/game/action/ActorFixture.h"
#include "tests/game/action/ModulelessActor.h"

#include <gtest/gtest.h>

namespace {

class ValuedAction final : public CVeskModuleActionBase {
public:
    float GetValue43() const override { return 0.75f; }
    float GetValue44() const override { return 0.25f; }
};

class ActionOnlyActor final : public ModulelessActor {
public:
    CVeskModuleActionBase* GetActionModule() override { return &action; }
    ValuedAction action;
};

class ArmyWorld final : public IActionWorld {
public:
    std::uint32_t GetArmySlotOfUnit(std::uint32_t) const override { return 7; }
    bool GetArmySecondFlags(std::uint32_t slot, std::uint32_t* flags) const override {
        *flags = secondFlags;
        return slot == 7;
    }
    std::uint32_t secondFlags = 0;
};

using ModelDrawValues = ActionSystemTest;

TEST_F(ModelDrawValues, RgAndScarValuesAreTakenOnlyForUnitsOfAMarkedArmy) {
    ArmyWorld world;
    SetActionWorld(&world);
    ActionOnlyActor actor;
    CVeskModuleStatusBase status;
    status.SetIdentity(&actor, 3, 1, 0);
    CVeskMainModelObject object;
    CVeskModuleModel model;
    model.m_status = &status;
    model.m_mainObject = &object;
    CVeskActorDrawCoordinator& coordinator = GetActionSystem()->m_drawCoordinator;
    // Bit 0 alone is not bit 1: no entry.
    world.secondFlags = 0x1;
    model.UpdateRgIndex(0);
    model.UpdateScarBlendIndex(0);
    EXPECT_EQ(object.m_rgIndex[0], CVeskMainModelObject::kNoIndex);
    EXPECT_EQ(object.m_scarBlendIndex[0], CVeskMainModelObject::kNoIndex);
    world.secondFlags = 0x2;
    model.UpdateRgIndex(0);
    model.UpdateScarBlendIndex(0);
    EXPECT_EQ(object.m_rgIndex[0], 0u);
    EXPECT_EQ(object.m_scarBlendIndex[0], 0u);
    EXPECT_FLOAT_EQ(coordinator.GetRg(0, 0), 0.75f);
    EXPECT_FLOAT_EQ(coordinator.GetScarBlend(0, 0), 0.25f);
    // A later frame without the mark leaves no index into the older entries.
    world.secondFlags = 0;
    model.UpdateRgIndex(0);
    EXPECT_EQ(object.m_rgIndex[0], CVeskMainModelObject::kNoIndex);
    model.m_mainObject = nullptr;
    SetActionWorld(nullptr);
}

} // namespace
