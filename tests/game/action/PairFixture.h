/*
 * Sets up one battle per test over the real action system: SetUp installs the test actor factory,
 * creates the parameter blocks and plugs in the recording world, and TearDown takes them away
 * again. Tests write node attributes, attack words and presses straight into the actors' modules,
 * queue pair requests, run the manager and then read back the world's call list or the fields the
 * pairs changed. The static script hook and the registered world pointer outlive a single test, so
 * TearDown resets them.
 */
#pragma once
// Actors (with a move target) whose action answers the node attributes and attack words a test sets, whose
// input presses what the test says, over the real action system; a world that records
// what the pairs ask of the battle; and a recording pair kind for the schedule.
#include "game/action/actions/PositionModules.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/PairClasses.h"
#include "game/data/GameParameterBlocks.h"
#include "tests/game/action/ActorFixture.h"

#include <bitset>
#include <string>
#include <vector>

class PairTestAction : public CVeskModuleActionBase {
public:
    // Runs in every Update of every test actor; null does nothing.
    static inline void (*s_script)(PairTestAction& action) = nullptr;

    void Update(std::int32_t) override {
        if (s_script != nullptr) s_script(*this);
    }
    // The range check comes before the bitset, whose test() throws for an index past 127; codes
    // outside the range simply answer false.
    bool QueryNodeAttribute(std::int32_t code) const override {
        return code >= 0 && code < 128 && m_attributes.test(static_cast<std::size_t>(code));
    }
    // A false answer leaves *out as it was, so a caller must look at the result first.
    bool GetAttackParamWord(std::uint32_t word, std::int32_t* out) const override {
        if (!m_hasAttackWords || word >= 6) return false;
        *out = m_attackWords[word];
        return true;
    }
    void ResetToDefaultNode() override { ++m_defaultResets; }
    bool IsBindForbidden() const override { return m_held; }
    bool GetBoomerangShared(std::int32_t* value) const override {
        *value = m_shared;
        return true;
    }
    void SetBoomerangShared(std::int32_t value) override { m_shared = value; }
    void SetTraceMotion(std::int32_t node, float time) override {
        m_traceNode = node;
        m_traceTime = time;
    }

    std::bitset<128> m_attributes;
    bool m_hasAttackWords = false;
    std::int32_t m_attackWords[6] = {};
    std::int32_t m_defaultResets = 0;
    bool m_held = false;
    std::int32_t m_shared = 0;
    // -1 tells "no trace motion received" from node 0.
    std::int32_t m_traceNode = -1;
    float m_traceTime = 0.0f;
};

class PairTestInput : public CVeskModuleInputBase {
public:
    std::uint32_t GetPressedActions() const override { return m_pressed; }
    void SetSyncSource(CVeskModuleInputBase* source) override { m_source = source; }
    void ClearSyncSource() override { m_source = nullptr; }
    std::uint32_t m_pressed = 0;
    // Borrowed from another actor, not owned; null while no source is set and again after
    // ClearSyncSource.
    CVeskModuleInputBase* m_source = nullptr;
};

using PairTestUnit = CVeskDataTmpl<PairTestAction, CVeskModuleCollisionBase, PairTestInput, CVeskModuleModelBase,
                                   CVeskModuleMotionBase, CVeskModulePositionMot, CVeskModuleEffectBase,
                                   CVeskModuleBehaviorBase, CVeskModuleStatusUnitCommon>;
using PairTestObject = CVeskDataTmpl<PairTestAction, CVeskModuleCollisionBase, PairTestInput, CVeskModuleModelBase,
                                     CVeskModuleMotionBase, CVeskModulePositionMot, CVeskModuleEffectBase,
                                     CVeskModuleBehaviorBase, CVeskModuleStatusObject>;
using PairTestClone = CVeskDataTmpl<PairTestAction, CVeskModuleCollisionBase, PairTestInput, CVeskModuleModelBase,
                                    CVeskModuleMotionBase, CVeskModulePositionMot, CVeskModuleEffectBase,
                                    CVeskModuleBehaviorBase, CVeskModuleStatusCloneUnit>;
// Vehicles (kinds 9 and 10) carry the arms status, whose kind flag lets them take riders.
using PairTestArms = CVeskDataTmpl<PairTestAction, CVeskModuleCollisionBase, PairTestInput, CVeskModuleModelBase,
                                   CVeskModuleMotionBase, CVeskModulePositionMot, CVeskModuleEffectBase,
                                   CVeskModuleBehaviorBase, CVeskModuleStatusArms>;
const SActorFactory& PairTestActorFactory();

// Answers from plain fields that a test sets, and writes the requests it logs into calls as short
// texts, such as "Summon0:42" for actor 0 and monster 42, so a test can compare their order and
// number at once.
class PairTestWorld : public IActionWorld {
public:
    bool GetBattleEnvFlags(std::uint64_t* flags) const override {
        *flags = battleFlags;
        return true;
    }
    void RequestRidingView(std::uint32_t player) override { calls.push_back("RidingView" + std::to_string(player)); }
    void RequestNormalView(std::uint32_t player, std::int32_t) override {
        calls.push_back("NormalView" + std::to_string(player));
    }
    void ShowMountPanel(std::uint32_t) override { calls.push_back("ShowMountPanel"); }
    void HideMountPanel() override { calls.push_back("HideMountPanel"); }
    void PushSummonRequest(std::uint32_t actor, std::int32_t monster, const Vector4&) override {
        calls.push_back("Summon" + std::to_string(actor) + ":" + std::to_string(monster));
    }
    std::int32_t GetFusionMonsterId(std::uint32_t) const override { return fusionMonster; }
    // Only bit 12 is kept. Other bits read as clear and are dropped by SetUnitFlag, and ids from
    // 316 up are refused before they index killFlags.
    bool TestUnitFlag(std::uint32_t actor, std::uint32_t bit) const override {
        return actor < 316 && bit == 12 && killFlags[actor];
    }
    void SetUnitFlag(std::uint32_t actor, std::uint32_t bit) override {
        if (actor < 316 && bit == 12) killFlags[actor] = true;
    }
    bool IsSkillLearnedByActor(std::int32_t skill, std::uint32_t) const override { return skill == learnedSkill; }
    void QueueUnitStatusRequest(std::uint32_t actor, std::int32_t request, float, std::int32_t, std::int32_t) override {
        calls.push_back("Status" + std::to_string(actor) + ":" + std::to_string(request));
    }

    // A vehicle's charges left.
    std::uint32_t GetArmyRecordValue(std::uint32_t) const override { return armyRecordValue; }

    std::uint64_t battleFlags = 0;
    std::uint32_t armyRecordValue = 1;
    std::int32_t fusionMonster = -1;
    // One skill at most is known, whichever actor is asked about; -1 stands for none.
    std::int32_t learnedSkill = -1;
    bool killFlags[316] = {};
    std::vector<std::string> calls;
};

class PairTest : public ActionSystemTest {
protected:
    void SetUp() override {
        ActionSystemTest::SetUp();
        Actors().SetActorFactory(&PairTestActorFactory());
        InitActionSystem();
        GameParameterBlocks::Create();
        // The blocks are handed out as const, and the cast lets a test write its own parameters.
        // The pointers hold only until TearDown destroys the blocks.
        m_common = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(2));
        m_bind = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(43));
        ASSERT_NE(m_common, nullptr);
        SetActionWorld(&m_world);
    }
    // The actors go while the parameter blocks still exist, and the base class, which set up
    // first, cleans up last. The world is unplugged before the actors are cleared, so pairs that
    // end then have no recording world to report to.
    void TearDown() override {
        PairTestAction::s_script = nullptr;
        SetActionWorld(nullptr);
        Pairs().SetPairConstructor(nullptr);
        ClearAllActors();
        GameParameterBlocks::Destroy();
        ActionSystemTest::TearDown();
    }
    CVeskPairManager& Pairs() { return GetActionSystem()->m_pairs; }
    CVeskDataBase* Object(std::int32_t kind) { return Actors().CreateFromSpawnRequest(Spawn(kind)); }
    CVeskDataBase* Clone(std::int32_t kind) {
        S_VESK_CREATE_REQUEST request;
        request.kind = kind;
        request.id = Actors().AllocateCloneId();
        return Actors().CreateFromRequest(request);
    }
    // The cast is valid because all four test compositions use PairTestAction; it does not hold
    // for an actor made by another factory.
    static PairTestAction& ActionOf(CVeskDataBase* actor) {
        return *static_cast<PairTestAction*>(actor->GetActionModule());
    }
    static std::int32_t Id(const CVeskDataBase* actor) { return actor->GetStatusModule()->GetId(); }
    // A request of the kind between the two actors, in the first actor's job list.
    bool Request(std::uint8_t kind, CVeskDataBase* first, CVeskDataBase* second, std::uint32_t job = 0) {
        PairCreateRequest request(kind, Actors().MakeHandle(first));
        if (second != nullptr) {
            request.secondActorId = static_cast<std::uint16_t>(Id(second));
            request.secondActorHandle = Actors().MakeHandle(second);
        }
        return Pairs().QueueCreateRequest(request, job);
    }
    // The kind list ends with a null pointer. It has less room than the pool, so this counts the
    // listed pairs, which can be fewer than those in existence.
    std::uint32_t CountKind(std::uint32_t kind) {
        std::uint32_t n = 0;
        for (CVeskPairBase* const* p = Pairs().GetKindList(kind); *p != nullptr; ++p) ++n;
        return n;
    }
    // Null when the list is empty, since its first entry is then the end mark.
    CVeskPairBase* FirstOfKind(std::uint32_t kind) { return Pairs().GetKindList(kind)[0]; }

    PairTestWorld m_world;
    std::int32_t* m_common = nullptr;
    std::int32_t* m_bind = nullptr;
};
