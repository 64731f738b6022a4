// The event scripts' services that reach the battle's actors: the current motion node
// a script requested and the model refresh of a restored unit.
#include "game/action/core/Compositions.h"
#include "game/action/core/DataTmpl.h"
#include "game/action/input/InputModules.h"
#include "game/action/actions/PositionModules.h"
#include "game/action/model/ModelModuleCommon.h"
#include "game/battle/scene/EventScriptGameServices.h"
#include "game/battle/scene/EventScriptServices.h"
#include "tests/game/battle/BattleWorldFixture.h"

#include <gtest/gtest.h>

#include <new>

namespace {

// An action module that takes the node a request starts as its current node.
class NodeAction : public CVeskModuleActionBase {
public:
    void StartNodeById(std::int32_t node, float) override { m_node = node; }
    std::int32_t GetCurrentNodeId() const override { return m_node; }
    std::int32_t m_node = -1;
};

using NodeUnit = CVeskDataTmpl<NodeAction, CVeskModuleCollisionBase, CVeskModuleInput, CVeskModuleModelBase,
                               CVeskModuleMotionBase, CVeskModulePositionMot, CVeskModuleEffectBase,
                               CVeskModuleBehaviorBase, CVeskModuleStatusUnitCommon>;

CVeskDataBase* ConstructNodeUnit(std::int32_t kind, void* block) {
    return GetCompositionIndex(kind) < 0 ? nullptr : new (block) NodeUnit;
}
std::size_t SizeOfNodeUnit(std::int32_t kind) { return GetCompositionIndex(kind) < 0 ? 0 : sizeof(NodeUnit); }
const SActorFactory kNodeUnits = {&ConstructNodeUnit, &SizeOfNodeUnit};

class EventScriptActorServicesTest : public BattleWorldTest {
protected:
    const SActorFactory* ActorFactory() const override { return &kNodeUnits; }
    static IEventScriptServices& Services() { return GetGameEventScriptServices(); }
};

// What a script asks of an actor reaches the actor: the node it requested is the one
// the idle groups read back, and a restored unit's actor is marked to rebuild its model.
TEST_F(EventScriptActorServicesTest, ScriptsReadTheActorsNodeAndMarkItsModelForARefresh) {
    CVeskDataBase* actor = PlaceUnit(3, 3, 0);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(Services().GetActorCurrentNodeId(3), -1) << "no node started";
    Services().RequestActorMotion(3, 42);
    EXPECT_EQ(Services().GetActorCurrentNodeId(3), 42);
    EXPECT_EQ(Services().GetActorCurrentNodeId(4), -1) << "no actor";

    EXPECT_EQ(actor->GetModelModule()->m_actorFlags & CVeskModuleModelCommon::kActorRecreate, 0u);
    Services().MarkActorModelRefresh(3);
    EXPECT_NE(actor->GetModelModule()->m_actorFlags & CVeskModuleModelCommon::kActorRecreate, 0u);
    Services().MarkActorModelRefresh(4); // nothing there: nothing happens
}

} // namespace
