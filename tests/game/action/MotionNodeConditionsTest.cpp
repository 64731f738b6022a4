// The motion-node condition table over one small world: a unit (actor 5, army slot
// 105, so an actor index taken for a slot shows), the battle environment, pairs and a
// reaction. Each row starts from the neutral state, checks the answer there, changes
// what the row reads so that the answer flips, and checks the answer once more for an
// actor without a unit.
#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/PairClasses.h"
#include "tests/game/action/MotionNodeFixture.h"
#include "tests/game/action/PairFixture.h"

#include <atomic>
#include <functional>
#include <thread>

namespace {

using motfix::MotionNodeFixture;

// The actor index and the army slot differ on purpose: a condition that passes one where the other
// belongs gets the answer for a stranger.
constexpr std::uint32_t kActor = 5;
constexpr std::uint32_t kArmy = 105;
// Condition parameters are unsigned; this is how a row passes -1 to a condition that reads its
// parameter as signed.
constexpr std::uint32_t kMinusOne = 0xFFFFFFFFu;

std::uint64_t Bit(std::uint32_t n) { return std::uint64_t{1} << n; }

// Every answer is given for the one unit only: a question about another slot or
// actor index answers none.
class ConditionWorld : public IActionWorld {
public:
    // 536 stands for no slot in this world, and none of the slot questions below match it.
    std::uint32_t GetArmySlotOfUnit(std::uint32_t actor) const override { return actor == kActor ? kArmy : 536; }
    bool HasBattleEnv() const override { return env; }
    // The flags are written even when the answer is false, so a condition has to go by the return
    // value.
    bool GetBattleEnvFlags(std::uint64_t* flags) const override {
        *flags = battleFlags;
        return env;
    }
    // A stranger's slot also gets the unit's flags written, together with false. A condition that
    // ignored the return value would then give the wrong answer in the rows checked without a
    // unit.
    bool GetArmyFlags(std::uint32_t slot, std::uint64_t* flags) const override {
        *flags = unitFlags;
        return slot == kArmy;
    }
    bool IsArmyGaugeFull(std::uint32_t slot) const override { return slot == kArmy && gaugeFull; }
    bool IsUnitGaugeFullAndFlag30(std::uint32_t actor) const override { return actor == kActor && gauge30; }
    bool HasArmyUsableCharge(std::uint32_t slot) const override { return slot == kArmy && charge; }
    bool IsArmyBroken(std::uint32_t slot) const override { return slot == kArmy && broken; }
    float GetArmyBreakRatio(std::uint32_t slot) const override { return slot == kArmy ? breakRatio : 0.0f; }
    float GetArmyPreviousBreakRatio(std::uint32_t slot) const override { return slot == kArmy ? previousBreak : 0.0f; }
    std::int32_t GetArmyFullGaugeLevel(std::uint32_t slot) const override { return slot == kArmy ? gaugeLevel : 0; }
    std::uint32_t FindArmyRevivablePartyMember(std::uint32_t slot) const override {
        return slot == kArmy ? revivable : 536;
    }
    std::int32_t GetArmyComboCount(std::uint32_t slot) const override { return slot == kArmy ? combo : 0; }
    std::int32_t GetMaxGaugeLevel() const override { return maxGaugeLevel; }
    bool IsStoryModeB() const override { return storyB; }
    bool IsDungeonRecordMarked() const override { return dungeon; }
    // Only unit type 3 has a limit. As above, the value is written for other types too, and only
    // the return value tells them apart.
    bool GetUnitTypeValue30(const CUnitKey& key, float* value) const override {
        *value = value30;
        return key.id == 3;
    }
    std::int32_t GetUnitTypePersonalId(const CUnitKey& key) const override { return key.id == 3 ? 12 : -1; }
    // Reading uses the request up: the unit's slot gets the value and -1 is left behind. A
    // question about another slot answers -1 and leaves the request in place.
    std::int32_t TakeUnitUiRequest(std::uint32_t slot) override {
        if (slot != kArmy) return -1;
        const std::int32_t value = uiRequest;
        uiRequest = -1;
        return value;
    }
    // Only panel row 2 has a stage, and it is 1; row 133 of the table selects that panel row to
    // flip its answer.
    std::int32_t GetSkillPanelStage(std::uint32_t slot, std::uint32_t row) const override {
        return slot == kArmy && row == 2 ? 1 : -1;
    }
    // The type comes straight from the condition, so it is checked before it indexes the 64
    // values. These values and the held bits below are separate: setting one does not change the
    // other.
    std::int32_t GetMaxArmyConditionValue(std::uint32_t slot, std::int32_t type) const override {
        return slot == kArmy && type >= 0 && type < 64 ? conditionValues[type] : 0;
    }
    bool HasArmyCondition(std::uint32_t slot, std::int32_t type) const override {
        // The range test has to come before Bit, since a shift by a negative count or by 64 and
        // more is undefined.
        return slot == kArmy && type >= 0 && type < 64 && (heldConditions & Bit(static_cast<std::uint32_t>(type))) != 0;
    }
    bool IsUnitAttrBit3(std::uint32_t actor) const override { return actor == kActor && attrBit3; }
    bool IsSkillLearnedByActor(std::int32_t skill, std::uint32_t actor) const override {
        return actor == kActor && skill == learnedSkill;
    }
    std::int32_t GetHpByActorIndex(std::uint32_t actor) const override { return actor == kActor ? hp : 0; }
    std::int32_t GetMaxHpByActorIndex(std::uint32_t actor) const override { return actor == kActor ? maxHp : 0; }
    float GetSecondHpByActorIndex(std::uint32_t actor) const override {
        return actor == kActor ? static_cast<float>(oldHp) : 0.0f;
    }
    std::int32_t GetMpByActorIndex(std::uint32_t actor) const override { return actor == kActor ? mp : 0; }
    std::int32_t GetMaxMpByActorIndex(std::uint32_t actor) const override { return actor == kActor ? maxMp : 0; }
    // The slot is ignored here, unlike in the other questions: the value is meant for the mount's
    // record, which is not at the unit's slot.
    std::uint32_t GetArmyRecordValue(std::uint32_t) const override { return mountCharges; }
    // Any negative number means no gimmick, so the one field answers both questions.
    bool HasHudTargetGimmick() const override { return hudGimmick >= 0; }
    std::int32_t GetHudTargetGimmick() const override { return hudGimmick; }

    // The defaults from here on are the neutral state that the first answer of each table row is
    // checked against. Changing one can turn the neutral answer of several rows.
    bool env = true;
    std::uint64_t battleFlags = 0;
    std::uint64_t unitFlags = 0;
    bool gaugeFull = false;
    bool gauge30 = false;
    bool charge = false;
    bool broken = false;
    float breakRatio = 0.0f;
    float previousBreak = 0.0f;
    std::int32_t gaugeLevel = 0;
    // The same 536 as above: no party member to revive.
    std::uint32_t revivable = 536;
    std::int32_t combo = 0;
    std::int32_t maxGaugeLevel = 0;
    bool storyB = false;
    bool dungeon = false;
    // The height limit of unit type 3; row 127 goes above it with a height of 10.5.
    float value30 = 10.0f;
    // -1 means nothing is waiting, while 0 is a real request and the one condition 68 waits for.
    std::int32_t uiRequest = -1;
    std::int32_t conditionValues[64] = {};
    std::uint64_t heldConditions = 0;
    bool attrBit3 = false;
    std::int32_t learnedSkill = -1;
    std::int32_t hp = 0;
    std::int32_t maxHp = 0;
    std::int32_t oldHp = 0;
    std::int32_t mp = 0;
    std::int32_t maxMp = 0;
    std::uint32_t mountCharges = 0;
    std::int32_t hudGimmick = -1;
};

// Both answers start as false; rows 48, 99 and 100 switch one of them on.
class ConditionBehavior : public CVeskModuleBehaviorBase {
public:
    bool IsRideAllowed() const override { return ride; }
    bool IsMarkerAvailable() const override { return marker; }
    bool ride = false;
    bool marker = false;
};

class CountingInput : public motfix::StoringInput {
public:
    std::uint32_t GetActivityCount() const override { return count; }
    std::uint32_t count = 0;
};

// Exactly one gimmick can be idle, and -1 matches none of the real numbers.
class ConditionStage : public IActionStage {
public:
    bool IsGimmickIdle(std::int32_t gimmick) const override { return gimmick == idleGimmick; }
    std::int32_t idleGimmick = -1;
};

class QuietConditionPair final : public CVeskPairQuiet {};
// Builds the pair in the block the caller passes in, which must be large enough for it. The second
// argument is ignored, so each kind of pair gets the same quiet object.
CVeskPairBase* ConstructQuietConditionPair(void* block, std::int32_t) { return new (block) QuietConditionPair; }

// The rows' set-ups reach into the fixture from outside it.
class MotionNodeConditions : public MotionNodeFixture {
public:
    using MotionNodeFixture::m_ctl;
    using MotionNodeFixture::m_params;
    using MotionNodeFixture::m_position;
    using MotionNodeFixture::m_status;
    using ActionSystemTest::Actors;
    using ActionSystemTest::MakeUnit;

    void SetUp() override {
        MotionNodeFixture::SetUp();
        // The factory is in place before the first MakeUnit, so the actors of these tests come
        // from it.
        Actors().SetActorFactory(&PairTestActorFactory());
        InitActionSystem();
        // Set after the base set-up, so this world is the one the conditions ask.
        SetActionWorld(&w);
        m_unit = MakeUnit(0, static_cast<std::int32_t>(kActor));
        ASSERT_NE(m_unit, nullptr);
        // The controller reads the fixture's own status module, not the one inside m_unit. Giving
        // it the unit's identity is what ties the two together.
        m_status.SetIdentity(m_unit, 0, static_cast<std::int32_t>(kActor), 0);
        m_ctl.m_input = &m_counting;
        m_ctl.m_behavior = &m_behavior;
        // Needed before any row calls Pair, which creates its pair through this constructor.
        GetActionSystem()->m_pairs.SetPairConstructor(&ConstructQuietConditionPair);
    }
    void TearDown() override {
        // The time state, the stage and the pair constructor live outside the fixture. Whatever a
        // row left in them would change the neutral answers of the next one.
        GetActionTimeState().currentFlags = 0;
        GetActionSystem()->m_pairs.SetPairConstructor(nullptr);
        SetActionStage(nullptr);
        // The actors go while the action system is still up, before the base takes down the rest.
        ClearAllActors();
        MotionNodeFixture::TearDown();
    }
    // Table rows use the strict form; only the loose test passes false.
    bool Eval(std::uint32_t id, std::uint32_t p, bool strict = true) {
        return EvaluateMotionNodeCondition(m_ctl, id, p, strict);
    }
    // The actor stays and only the identity changes. Index 900 is unknown to the world, so its
    // army slot comes back as 536 and the questions about the unit answer none. Conditions that
    // read the controller or the position keep their answer.
    void WithoutUnit() { m_status.SetIdentity(m_unit, 25, 900, 0); }
    void React(std::int32_t kind, float angle, float height) { m_ctl.RequestReaction(kind, angle, height, -1, nullptr); }
    // The unit is the first of the pair and the new actor the second. A failed ASSERT leaves only
    // this helper, and the row's next expectation then fails too.
    void Pair(std::int32_t kind, std::int32_t secondKind, std::int32_t secondId) {
        CVeskDataBase* second = MakeUnit(secondKind, secondId);
        ASSERT_NE(second, nullptr);
        ASSERT_NE(GetActionSystem()->m_pairs.CreatePair(m_unit, second, kind), nullptr);
    }

    ConditionWorld w;
    ConditionBehavior m_behavior;
    CountingInput m_counting;
    CVeskDataBase* m_unit = nullptr;
};

using Setup = std::function<void(MotionNodeConditions&)>;

// One row is one condition with one parameter. An id may have several rows, as 108 does, where two
// parameters give different answers.
struct SConditionRow {
    std::uint32_t id;
    std::uint32_t p;
    bool neutral;     // the answer in the neutral state, with the unit
    Setup flip;       // what makes the answer the other one (none: the row is checked as it stands)
    bool withoutUnit; // the answer after the flip, for an actor without a unit
};

// The rows are built when the tests are registered, before any fixture exists. That is why a
// set-up returns a function taking the fixture, and why the bit number is captured by value.
Setup FlagA(std::uint32_t n) {
    return [n](MotionNodeConditions& f) { f.m_ctl.m_requestFlags |= Bit(n); };
}
Setup FlagB(std::uint32_t n) {
    return [n](MotionNodeConditions& f) { f.m_ctl.m_stateFlags |= Bit(n); };
}
Setup UnitFlag(std::uint32_t n) {
    return [n](MotionNodeConditions& f) { f.w.unitFlags |= Bit(n); };
}
Setup Reaction(std::int32_t kind) {
    return [kind](MotionNodeConditions& f) { f.React(kind, 0.0f, 0.0f); };
}
// Each counter has its own setter, hence the switch. The default branch takes 9, and any larger
// number would land there as well.
Setup Counter(std::uint32_t which, std::uint8_t value) {
    return [which, value](MotionNodeConditions& f) {
        CVeskModuleStatusUnitCommon& s = f.m_status;
        switch (which) {
        case 0: s.SetByteCounter0(value); break;
        case 1: s.SetByteCounter1(value); break;
        case 2: s.SetByteCounter2(value); break;
        case 3: s.SetByteCounter3(value); break;
        case 4: s.SetByteCounter4(value); break;
        case 5: s.SetByteCounter5(value); break;
        case 6: s.SetByteCounter6(value); break;
        case 7: s.SetByteCounter7(value); break;
        case 8: s.SetByteCounter8(value); break;
        default: s.SetByteCounter9(value); break;
        }
    };
}
Setup Key(std::uint16_t id, std::uint8_t kind) {
    return [id, kind](MotionNodeConditions& f) { f.m_status.m_unitKey = CUnitKey::Make(id, kind); };
}
// Both maxima are 100, so the figures read directly as percentages: Figures(50, 0, 0) is half the
// hit points, which is just enough for condition 77 with parameter 50.
Setup Figures(std::int32_t hp, std::int32_t oldHp, std::int32_t mp) {
    return [=](MotionNodeConditions& f) {
        f.w.hp = hp;
        f.w.oldHp = oldHp;
        f.w.maxHp = 100;
        f.w.mp = mp;
        f.w.maxMp = 100;
    };
}
Setup Height(float y) {
    return [y](MotionNodeConditions& f) { f.m_position.m_position.y = y; };
}

// Read a row from left to right: {6, 0, true, Height(51.0f), false} holds at height 0, no longer
// holds at 51, and does not hold without a unit. The set-up is not undone before the last answer,
// so withoutUnit describes the flipped state.
std::vector<SConditionRow> ConditionRows() {
    std::vector<SConditionRow> rows = {
        {0, 0, true, [](MotionNodeConditions& f) { f.m_status.SetState(1); }, false},
        {1, 0, false, [](MotionNodeConditions& f) { f.m_status.SetState(2); }, true},
        // The neutral stage has no ground under anyone: never landing.
        {2, 0, false, nullptr, false},
        {3, 0, true, nullptr, true},
        {4, 0, false,
         [](MotionNodeConditions& f) {
             f.w.gaugeFull = true;
             f.w.unitFlags |= Bit(46);
         },
         false},
        {5, 0, false, [](MotionNodeConditions& f) { f.m_position.m_verticalSpeed = -1.0f; }, true},
        {6, 0, true, Height(51.0f), false},
        {7, 0, false,
         [](MotionNodeConditions& f) {
             // Condition 5 flips on the negative vertical speed alone; this row adds a horizontal
             // speed and stored parameter 72.
             f.m_position.m_verticalSpeed = -1.0f;
             f.m_position.m_horizontalSpeed = 2.5f;
             f.m_params[72] = 20;
         },
         true},
        {10, 0, false, FlagA(49), true},
        {11, 0, true, FlagA(50), false},
        {12, 0, false, [](MotionNodeConditions& f) { f.w.charge = true; }, false},
        {13, 0, false, FlagA(34), true},
        // No reaction: height -1 below the actor's 0.
        {14, 0, false, [](MotionNodeConditions& f) { f.React(3, 0.0f, 0.0f); }, true},
        {15, 0, true, [](MotionNodeConditions& f) { f.React(3, 0.0f, 0.0f); }, false},
        {16, 0, false, [](MotionNodeConditions& f) { f.React(3, 0.5f, 0.0f); }, true},
        {17, 0, true, [](MotionNodeConditions& f) { f.React(3, 0.5f, 0.0f); }, false},
        {18, 0, false, [](MotionNodeConditions& f) { f.React(3, 1.0f, 0.0f); }, true},
        {19, 0, false, [](MotionNodeConditions& f) { f.React(3, -1.0f, 0.0f); }, true},
        {20, 0, false, Reaction(0), true},
        {21, 0, false, [](MotionNodeConditions& f) { f.w.attrBit3 = true; }, false},
        {22, 0, false, nullptr, false},
        {23, 0, false, nullptr, false},
        {24, 0, true, nullptr, true},
        {25, 100, false,
         [](MotionNodeConditions& f) {
             CVeskDataBase* tracked = f.MakeUnit(1, 6);
             // The distance is exactly 100, from 60 x 60 + 80 x 80 = 10000, so parameter 100 sits
             // on the edge and still holds.
             tracked->GetPositionModule()->m_position = {60.0f, 0.0f, 80.0f, 1.0f};
             f.m_ctl.SetTrackedActor(f.Actors().MakeHandle(tracked));
         },
         true},
        {26, 0, false, nullptr, false},
        {27, 0, false, nullptr, false},
        {39, 0, false, FlagA(53), true},
        {47, 0, true, [](MotionNodeConditions& f) { f.w.attrBit3 = true; }, true},
        {48, 0, false, [](MotionNodeConditions& f) { f.m_behavior.ride = true; }, true},
        {57, 0, false, nullptr, false},
        {58, 0, false, Counter(7, 1), false},
        {59, 1, false, [](MotionNodeConditions& f) { f.m_counting.count = 1; }, true},
        {60, 1, true, Counter(6, 2), true},
        {61, 0, false, [](MotionNodeConditions& f) { f.w.storyB = true; }, true},
        {62, 1, false, Counter(4, 1), false},
        {63, 0, false, [](MotionNodeConditions& f) { f.w.gauge30 = true; }, false},
        {64, 0, true, [](MotionNodeConditions& f) { f.w.gauge30 = true; }, true},
        {65, 1, true, Counter(5, 2), true},
        {66, 3, false, [](MotionNodeConditions& f) { f.m_ctl.GetConditionSelection().selectorB = 3; }, true},
        {67, 0, false, [](MotionNodeConditions& f) { f.Pair(4, 10, 7); }, true},
        {68, 0, false,
         [](MotionNodeConditions& f) {
             // The flag and a waiting request of 0 are set together. The evaluation that answers
             // true also takes the request.
             GetActionTimeState().currentFlags |= 2u;
             f.w.uiRequest = 0;
         },
         false},
        {69, 3, false, [](MotionNodeConditions& f) { f.m_ctl.GetConditionSelection().selectorA = 3; }, true},
        // Without the condition table there is no such condition.
        {70, 4, true, nullptr, true},
        {71, 0, true, UnitFlag(21), true},
        {72, 0, false, UnitFlag(21), false},
        {73, 0, false,
         [](MotionNodeConditions& f) {
             // Height 11 is above the stored 10. In the neutral state the height is 0 and the
             // condition does not hold.
             f.m_params[69] = 10;
             f.m_position.m_position.y = 11.0f;
         },
         true},
        // A fall of 0 from where it started against a stored parameter of 0.
        {74, 0, true, [](MotionNodeConditions& f) { f.m_params[70] = 10; }, false},
        {75, 2, false, [](MotionNodeConditions& f) { f.m_status.SetFloatTimer(2.9f); }, false},
        {76, 0, false, [](MotionNodeConditions& f) { f.w.broken = true; }, false},
        {77, 50, false, Figures(50, 0, 0), false},
        {78, 50, true, Figures(60, 0, 0), true},
        {79, 0, false,
         [](MotionNodeConditions& f) {
             // The stage is static because the pointer is used after this set-up has returned;
             // TearDown detaches it again.
             static ConditionStage stage;
             const std::uint32_t part = f.m_unit->GetCollisionModule()->GetFacingPart();
             // The part the unit faces, the idle gimmick and the one shown on the HUD all get the
             // same number, so the row does not depend on what GetFacingPart returns.
             stage.idleGimmick = static_cast<std::int32_t>(part);
             f.w.hudGimmick = static_cast<std::int32_t>(part);
             SetActionStage(&stage);
         },
         true},
        {81, 3, false, [](MotionNodeConditions& f) { f.m_ctl.m_counter = 3; }, true},
        {82, 50, false, Figures(0, 0, 50), false},
        {83, 50, true, Figures(0, 0, 60), true},
        {85, 50, false, Figures(60, 40, 0), false},
        {86, 50, false, Figures(40, 60, 0), false},
        {87, 0, false,
         [](MotionNodeConditions& f) {
             f.m_params[71] = 10;
             f.m_position.m_position.y = 10.5f;
         },
         true},
        {88, 50, false, Figures(50, 51, 0), false},
        {89, 50, false,
         [](MotionNodeConditions& f) {
             // The ratio stands at 50 percent now and at 40 before, so the 50 of the parameter was
             // reached between the two.
             f.w.breakRatio = 0.5f;
             f.w.previousBreak = 0.4f;
         },
         false},
        {90, 7, false, Key(7, 0), false},
        {93, 0, true, Figures(0, 0, 1), true},
        {94, 4, false, UnitFlag(37), false},
        {95, 7, false, Key(7, 2), false},
        {96, 0, false, [](MotionNodeConditions& f) { f.w.conditionValues[6] = 1; }, false},
        {97, 1, true, Counter(0, 2), true},
        {98, 1, true, Counter(1, 2), true},
        {99, 0, false, [](MotionNodeConditions& f) { f.m_behavior.marker = true; }, true},
        {100, 0, true, [](MotionNodeConditions& f) { f.m_behavior.marker = true; }, false},
        {101, 0, false, [](MotionNodeConditions& f) { f.w.revivable = 3; }, false},
        {102, 40, false, [](MotionNodeConditions& f) { f.w.learnedSkill = 40; }, false},
        {103, 2, false, [](MotionNodeConditions& f) { f.m_ctl.GetConditionSelection().modeSet = 4; }, true},
        // The node roll of a node not started is 0.
        {108, 99, true, nullptr, true},
        {108, kMinusOne, false, nullptr, false},
        {111, 0, false, [](MotionNodeConditions& f) { f.w.battleFlags |= Bit(12); }, true},
        {112, 0, true, [](MotionNodeConditions& f) { f.Pair(16, 0, 8); }, false},
        {113, 0, false, FlagB(20), true},
        {114, 2, false, [](MotionNodeConditions& f) { f.w.combo = 2; }, false},
        {117, 0, false, FlagA(50), true},
        {118, 0, false, [](MotionNodeConditions& f) { f.w.battleFlags |= Bit(11); }, true},
        {120, 0, true, [](MotionNodeConditions& f) { f.m_ctl.GetConditionSelection().selectorB = 249; }, false},
        {121, 0, false, nullptr, false},
        {122, 0, true, nullptr, true},
        {124, 0, false, UnitFlag(48), false},
        {126, 0, true, Counter(2, 1), true},
        {127, 0, false,
         [](MotionNodeConditions& f) {
             // The key gives the unit a type with a limit, and the height then goes past that
             // limit of 10. Without a unit the answer is false again.
             f.m_status.m_unitKey = CUnitKey::Make(3, 2);
             f.m_position.m_position.y = 10.5f;
         },
         false},
        {128, 0, false, [](MotionNodeConditions& f) { f.w.maxGaugeLevel = 1; }, true},
        {129, 1, true, Counter(3, 2), true},
        {131, 12, false, Key(3, 2), false},
        {132, 0, false, [](MotionNodeConditions& f) { f.Pair(17, 0, 8); }, true},
        {133, 1, false, [](MotionNodeConditions& f) { f.m_ctl.GetConditionSelection().panelRow = 2; }, false},
        {134, 0, false, FlagB(34), true},
        {135, 0, false, [](MotionNodeConditions& f) { f.w.heldConditions |= Bit(44); }, false},
        {136, 0, false,
         [](MotionNodeConditions& f) {
             // Held condition 44 alone flips row 135 and unit flag 57 alone flips row 137; this
             // row is given both.
             f.w.heldConditions |= Bit(44);
             f.w.unitFlags |= Bit(57);
         },
         false},
        {137, 0, false, UnitFlag(57), false},
        {138, 0, true, [](MotionNodeConditions& f) { f.w.heldConditions |= Bit(44); }, true},
        {139, 7, false, Key(7, 4), false},
        {140, 1, false, Counter(3, 1), false},
        {141, 0, false, [](MotionNodeConditions& f) { f.w.heldConditions |= Bit(48); }, false},
    };
    // Pairs of condition id and reaction kind. These conditions differ only in the kind they look
    // for, so they share one form of row.
    const std::pair<std::uint32_t, std::int32_t> reactions[] = {
        {28, 32}, {29, 31}, {30, 14}, {31, 12}, {32, 13}, {33, 5},  {34, 4},  {35, 1},  {36, 9},  {37, 8},
        {38, 7},  {40, 10}, {41, 34}, {42, 2},  {43, 25}, {44, 6},  {45, 11}, {46, 15}, {49, 16}, {50, 17},
        {51, 18}, {52, 19}, {53, 27}, {54, 28}, {55, 29}, {56, 33}, {80, 24}, {123, 30}};
    // True without a unit as well: the reaction is kept by the controller, and changing the
    // identity does not remove it.
    for (const auto& [id, kind] : reactions) rows.push_back({id, 0, false, Reaction(kind), true});
    // Pairs of condition id and bit of the controller's state flags. As with the reactions, the
    // answer survives the loss of the unit.
    const std::pair<std::uint32_t, std::uint32_t> flagsB[] = {
        {8, 12},   {9, 11},   {84, 28},  {91, 9},   {92, 7},   {104, 0},  {105, 1},  {106, 2},
        {107, 3},  {109, 19}, {110, 23}, {115, 15}, {116, 16}, {119, 21}, {125, 22}, {130, 17}};
    for (const auto& [id, bit] : flagsB) rows.push_back({id, 0, false, FlagB(bit), true});
    return rows;
}

// GoogleTest finds this by its name and uses it in failure messages; without it the row would be
// printed as raw bytes.
void PrintTo(const SConditionRow& row, std::ostream* os) { *os << "condition " << row.id << " p " << row.p; }

// A row's id indexes the array directly, so it must stay below 142. When the table of conditions
// grows, this number has to grow with it, and so do the first unknown id in the loose test and the
// loop below.
TEST(MotionNodeConditionTable, EveryIdHasARow) {
    bool covered[142] = {};
    for (const SConditionRow& row : ConditionRows()) covered[row.id] = true;
    for (std::uint32_t id = 0; id < 142; ++id) EXPECT_TRUE(covered[id]) << "condition " << id << " has no row";
}

class MotionNodeConditionRows : public MotionNodeConditions, public ::testing::WithParamInterface<SConditionRow> {};

// The three answers come from one fixture in a fixed order: neutral, after the flip, then without
// a unit but with the flip still in place. Rows without a set-up skip the middle one and are
// checked against the neutral state twice.
TEST_P(MotionNodeConditionRows, NeutralFlippedAndWithoutAUnit) {
    const SConditionRow& row = GetParam();
    EXPECT_EQ(Eval(row.id, row.p), row.neutral);
    if (row.flip) {
        row.flip(*this);
        EXPECT_EQ(Eval(row.id, row.p), !row.neutral);
    }
    WithoutUnit();
    // 68 took its request in the flipped evaluation: it gets one again.
    w.uiRequest = 0;
    EXPECT_EQ(Eval(row.id, row.p), row.withoutUnit);
}

// The index in the name keeps it unique, since two rows of the same id would otherwise share one
// name, which GoogleTest rejects.
INSTANTIATE_TEST_SUITE_P(Table, MotionNodeConditionRows, ::testing::ValuesIn(ConditionRows()),
                         [](const ::testing::TestParamInfo<SConditionRow>& info) {
                             return "Id" + std::to_string(info.param.id) + "_" + std::to_string(info.index);
                         });

// With strict off, these four ids answer true although neither the selectors nor the flags are
// set. Ids past the table, beginning with 142, answer false in both forms.
TEST_F(MotionNodeConditions, LooseEvaluationPassesTheSelectorAndFlagRowsUntested) {
    for (const std::uint32_t id : {66u, 69u, 115u, 116u}) {
        EXPECT_FALSE(Eval(id, 3, true)) << id;
        EXPECT_TRUE(Eval(id, 3, false)) << id;
    }
    for (const bool strict : {true, false}) {
        EXPECT_FALSE(Eval(142, 0, strict));
        EXPECT_FALSE(Eval(300, 0, strict));
    }
}

// The selectors stay at 3 the whole time, so the change in the answers comes from the condition
// value alone. Row 134 goes the other way: it turns true without its state flag 34.
TEST_F(MotionNodeConditions, AnActiveConditionOfType5ClosesTheSelectorRows) {
    m_ctl.GetConditionSelection().selectorA = 3;
    m_ctl.GetConditionSelection().selectorB = 3;
    EXPECT_TRUE(Eval(66, 3));
    EXPECT_TRUE(Eval(69, 3));
    EXPECT_FALSE(Eval(134, 0));
    w.conditionValues[5] = 1;
    EXPECT_FALSE(Eval(66, 3));
    EXPECT_FALSE(Eval(69, 3));
    EXPECT_TRUE(Eval(134, 0));
}

TEST_F(MotionNodeConditions, TheUiRequestIsTakenOnce) {
    GetActionTimeState().currentFlags |= 2u;
    w.uiRequest = 0;
    // The first question gets the 0 and holds; the second finds -1 and does not. Asking is
    // therefore not free of effects, and a caller must not evaluate this condition twice for one
    // decision.
    EXPECT_TRUE(Eval(68, 0));
    EXPECT_EQ(w.uiRequest, -1);
    EXPECT_FALSE(Eval(68, 0));
    // Any value is taken, not only the awaited one.
    w.uiRequest = 4;
    EXPECT_FALSE(Eval(68, 0));
    EXPECT_EQ(w.uiRequest, -1);
}

TEST_F(MotionNodeConditions, ExactlyOneOfHighAndLowHitHoldsForAnyHeight) {
    // Top of the body at 400 over an actor at 100: the line lies at 100 + 300 x 0.666666.
    struct ModelTop : CVeskModuleModelBase {
        Vector4 GetReferencePositionA() const override { return {0.0f, 400.0f, 0.0f, 1.0f}; }
    } model;
    m_ctl.m_model = &model;
    m_position.m_position.y = 100.0f;
    // Worked out, the line is 299.9998, so a hit at 300 already counts as high and one at 299 as
    // low. The first row is a height below the actor itself, which is still a low hit.
    const struct {
        float height;
        bool high;
    } cases[] = {{-1.0f, false}, {0.0f, false}, {299.0f, false}, {300.0f, true}, {1000.0f, true}};
    for (const auto& c : cases) {
        React(3, 0.0f, c.height);
        // Both rows are asked about the same reaction: exactly one has to hold, with neither a gap
        // nor an overlap at the line.
        EXPECT_EQ(Eval(14, 0), c.high) << c.height;
        EXPECT_EQ(Eval(15, 0), !c.high) << c.height;
    }
    // The model is a local of this test and would be gone by the time TearDown runs, so the
    // controller must let go of it here.
    m_ctl.m_model = nullptr;
}

TEST_F(MotionNodeConditions, HitPointRowsCompareRatiosAndAZeroMaximumGivesRatio0) {
    // The hit points went from 40 to 60 of 100. Condition 85 sees the rise past 50 but not past
    // 70, which was never reached; 86 asks for the fall and stays false.
    w.maxHp = 100;
    w.hp = 60;
    w.oldHp = 40;
    EXPECT_TRUE(Eval(85, 50));
    EXPECT_FALSE(Eval(85, 70));
    EXPECT_FALSE(Eval(86, 50));
    w.hp = 0;
    w.maxHp = 0;
    w.maxMp = 0;
    // Magic points of 5 over a maximum of 0 also count as ratio 0: condition 82 holds against 0
    // but not against 1.
    w.mp = 5;
    // 0 / 0 would be NaN and fail every comparison; a ratio of 0 holds against 0%.
    EXPECT_TRUE(Eval(77, 0));
    EXPECT_FALSE(Eval(77, 1));
    EXPECT_TRUE(Eval(78, 0));
    EXPECT_TRUE(Eval(82, 0));
    EXPECT_FALSE(Eval(82, 1));
    EXPECT_TRUE(Eval(83, 1));
}

TEST_F(MotionNodeConditions, EdgesOfTheParameterRows) {
    // The fall counts down from where it started.
    m_params[70] = 10;
    // The fall is the start height minus the present one: 110 - 100 = 10 meets the stored 10,
    // while 109 - 100 = 9 does not.
    m_position.m_position.y = 100.0f;
    m_position.m_fallStartHeight = 110.0f;
    EXPECT_TRUE(Eval(74, 0));
    m_position.m_fallStartHeight = 109.0f;
    EXPECT_FALSE(Eval(74, 0));
    // The hit-target value truncates toward zero.
    m_status.SetFloatTimer(1.9f);
    // 1.9 counts as 1, so parameter 2 fails and parameter 1 holds; rounding to the nearest would
    // let both hold.
    EXPECT_FALSE(Eval(75, 2));
    EXPECT_TRUE(Eval(75, 1));
    // The mode set has seven bits; a parameter past them never shifts the word away.
    m_ctl.GetConditionSelection().modeSet = 0x7F;
    // 0x7F fills bits 0 to 6, so 6 is the last parameter that can hold and 7 the first that
    // cannot.
    EXPECT_TRUE(Eval(103, 6));
    EXPECT_FALSE(Eval(103, 7));
    EXPECT_FALSE(Eval(103, 40));
    // Signed counters: -1 is below every counter.
    EXPECT_FALSE(Eval(129, kMinusOne));
    // Read as unsigned, the parameter would be the largest number there is and both answers would
    // turn round.
    EXPECT_TRUE(Eval(140, kMinusOne));
    // Without a unit the combo row holds only for a parameter of 0 or less.
    WithoutUnit();
    // The count of an unknown slot is 0, and 0 is compared with the signed parameter.
    EXPECT_TRUE(Eval(114, 0));
    EXPECT_TRUE(Eval(114, kMinusOne));
    EXPECT_FALSE(Eval(114, 1));
    // A unit without a valid key answers -1 for its personal id; no unit type, no limit.
    EXPECT_TRUE(Eval(131, kMinusOne));
    EXPECT_FALSE(Eval(127, 0));
    // The gauge level without a unit is 0; the panel stage without a unit is 0.
    EXPECT_TRUE(Eval(94, 0));
    m_ctl.GetConditionSelection().panelRow = 1;
    EXPECT_TRUE(Eval(133, 0));
    m_ctl.GetConditionSelection().panelRow = 4;
    // Panel row 4 fails even against stage 0, where panel row 1 just held: a row outside the panel
    // is not the same as a row at stage 0.
    EXPECT_FALSE(Eval(133, 0));
}

// All three conditions are first brought to true, so that each false below is due to the battle
// flag alone.
TEST_F(MotionNodeConditions, BattleFlagsBlockTheGaugeAndStoryRows) {
    w.gaugeFull = true;
    // Bit 46 belongs to the gauge row 4, bit 48 to row 124.
    w.unitFlags |= Bit(46) | Bit(48);
    w.storyB = true;
    EXPECT_TRUE(Eval(4, 0));
    EXPECT_TRUE(Eval(61, 0));
    EXPECT_TRUE(Eval(124, 0));
    for (const std::uint32_t bit : {19u, 20u, 22u, 23u, 35u, 36u, 37u, 38u, 40u, 51u, 52u}) {
        // Assigned rather than added, so each bit is shown to block by itself.
        w.battleFlags = Bit(bit);
        EXPECT_FALSE(Eval(4, 0)) << bit;
        EXPECT_FALSE(Eval(61, 0)) << bit;
        EXPECT_FALSE(Eval(124, 0)) << bit;
    }
    // Bit 21 lies in the middle of the blocking bits but is not one of them; a range test in place
    // of the list would get it wrong.
    w.battleFlags = Bit(21);
    EXPECT_TRUE(Eval(4, 0));
    // Without the battle environment: the gauge row holds, the story row does not.
    w.env = false;
    EXPECT_TRUE(Eval(4, 0));
    EXPECT_FALSE(Eval(61, 0));
    EXPECT_FALSE(Eval(111, 0));
}

TEST_F(MotionNodeConditions, TheTrackedActorAndTheMountMustBeAlive) {
    CVeskDataBase* tracked = MakeUnit(1, 6);
    tracked->GetPositionModule()->m_position = {60.0f, 0.0f, 80.0f, 1.0f};
    m_ctl.SetTrackedActor(Actors().MakeHandle(tracked));
    EXPECT_TRUE(Eval(25, 100));
    // One below the distance of 100 no longer holds, so the limit itself is still inside.
    EXPECT_FALSE(Eval(25, 99));
    // Position and handle stay as they were; state bit 2 of the tracked actor alone closes the
    // row.
    tracked->GetStatusModule()->SetState(Bit(2));
    EXPECT_FALSE(Eval(25, 100));

    Pair(4, 10, 7);
    EXPECT_TRUE(Eval(67, 0));
    // The pair still exists. The value in the mount's army record is what ends the answer.
    w.mountCharges = 1;
    EXPECT_FALSE(Eval(67, 0));
}

// Two job threads evaluate the pair rows of one controller while five jobs queue
// requests that name its actor: the published counts show whole records only.
using MotionNodeConditionJobsThreaded = MotionNodeConditions;

TEST_F(MotionNodeConditionJobsThreaded, PairRowsReadTheRequestsJobsQueue) {
    CVeskDataBase* partner = MakeUnit(0, 9);
    ASSERT_NE(partner, nullptr);
    CVeskPairManager& pairs = GetActionSystem()->m_pairs;
    // Threads start one after another; waiting on this flag lets them all begin together, so that
    // reading and queuing really overlap.
    std::atomic<bool> go{false};
    std::atomic<bool> queued{false};
    // No ASSERT may stand between here and the joins: it would return from the test and destroy
    // running threads, which ends the program.
    std::vector<std::thread> threads;
    for (std::uint32_t job = 0; job < 5; ++job) {
        // The job number is captured by value because the loop variable moves on while the thread
        // runs; the rest is shared by reference and outlives the joins.
        threads.emplace_back([&, job] {
            while (!go.load()) {}
            // Each job fills its own queue exactly to capacity, so none of its requests has a
            // reason to be turned away.
            for (std::uint32_t i = 0; i < CVeskPairManager::kRequestCapacity; ++i) {
                PairCreateRequest request(static_cast<std::uint8_t>(job == 0 ? 16 : 12), Actors().MakeHandle(m_unit));
                request.secondActorId = 9;
                request.secondActorHandle = Actors().MakeHandle(partner);
                pairs.QueueCreateRequest(request, job);
            }
        });
    }
    for (std::uint32_t reader = 0; reader < 2; ++reader) {
        threads.emplace_back([&] {
            while (!go.load()) {}
            // Readers stop when the queues are full, or after 2000 rounds at the latest. Their
            // answers depend on timing and are dropped: what counts is that reading during the
            // writes does no harm.
            for (std::uint32_t i = 0; i < 2000 && !queued.load(); ++i) {
                EvaluateMotionNodeCondition(m_ctl, 112, 0, true);
                EvaluateMotionNodeCondition(m_ctl, 132, 0, true);
                EvaluateMotionNodeCondition(m_ctl, 121, 3, true);
                EvaluateMotionNodeCondition(m_ctl, 67, 0, true);
            }
        });
    }
    go.store(true);
    // The five writers were added first, so they are threads 0 to 4. Joining them first makes the
    // queues complete before the readers are told to stop and before the final answers are
    // checked.
    for (std::uint32_t t = 0; t < 5; ++t) threads[t].join();
    queued.store(true);
    for (std::uint32_t t = 5; t < threads.size(); ++t) threads[t].join();
    // A queued request names the actor for every kind.
    EXPECT_FALSE(Eval(112, 0));
    // No request of kind 17 was queued, only 16 and 12, and yet the row for that kind holds.
    EXPECT_TRUE(Eval(132, 0));
    for (std::uint32_t job = 0; job < 5; ++job) EXPECT_EQ(pairs.GetRequestCount(job), CVeskPairManager::kRequestCapacity);
    // The requests hold handles of actors that TearDown removes, so they are dropped while those
    // actors still exist.
    pairs.ClearRequests();
}

} // namespace
