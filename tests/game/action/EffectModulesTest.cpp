/*
 * Drives the effect modules of humans, weapons, simple actions, talkers, items and projectiles
 * against a recorder that takes the effect manager's place. A test builds an actor from plain
 * modules, sets what its action, model, status or world answers, runs Update, and reads the
 * recorded plays, moves and stops. Node events reach the modules through one global list that a
 * plain function hands out, so a test fills that list before the update that should see it. Weapon
 * events take a longer path: the human queues them and the pair of bearer and weapon plays them at
 * the end of the frame. Recorder, event reader and world are installed globally, and the modules
 * look them up there.
 */
#include "engine/math/Math.h"
#include "game/action/AttackRecordView.h"
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/PairWeaponClasses.h"
#include "game/action/core/StatusVariants.h"
#include "game/data/RewardManager.h"
#include "tools/fixtures/StoredRecords.h"
#include "game/data/EquipmentFixData.h"
#include "game/action/effect/EffectModules.h"
#include "game/action/input/InputModules.h"
#include "game/action/model/ModelModuleBases.h"
#include "source/system/BlockHeap.h"

#include "tests/game/action/ActorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

namespace {

// Records what the modules ask of the effect manager; 150 slots like the real one.
class RecordingEffects : public IActionEffects {
public:
    // One play request, copied field by field because the request is just a reference for the
    // length of the call, while the tests read it after the update is over.
    struct SPlay {
        std::int32_t id;
        std::int32_t owner;
        std::int32_t joint;
        const void* attach;
        Matrix44 placement;
        std::uint32_t word;
    };
    // The request is recorded before it is judged, so plays also counts refused and pooled ones. A
    // null answer has three causes: an id out of range, a pooled id, which plays without a handle,
    // or no free slot among the 150.
    Effect::EffectHandle* Play(std::int32_t id, const Effect::SActionEffectParam& r, std::int32_t joint) override {
        plays.push_back({id, r.owner, joint, r.attachObject, r.placement, r.word});
        if (id < 0 || id >= Effect::kEffectIdCount || pooled.count(id) != 0) return nullptr;
        for (Effect::EffectHandle& h : handles) {
            // A slot is taken while its id is at most kEffectIdCount. Stop writes 0xFFFF there,
            // which is how a slot becomes free for the next play.
            if (h.id <= Effect::kEffectIdCount) continue;
            h.id = static_cast<std::uint16_t>(id);
            // The counter gives each play its own instance number, so a slot that is used again
            // can be told from its earlier use until the 16 bits wrap.
            h.instance = static_cast<std::uint16_t>(++instance);
            return &h;
        }
        return nullptr;
    }
    void MoveByHandle(Effect::EffectHandle* h, const Matrix44&) override { moves.push_back(h->id); }
    void MoveById(std::int32_t owner, std::int32_t id, const Matrix44& placement) override {
        movesById.push_back({owner, id});
        lastMove = placement;
    }
    // The id is recorded before the slot is marked dead; in the other order each stop would be
    // listed as 65535. The handle is used unchecked, so the module has to sort out null handles
    // itself, which one of the tests relies on.
    void Stop(Effect::EffectHandle* h, bool immediate) override {
        stops.push_back({h->id, immediate});
        h->id = 0xFFFF;
    }
    void StopById(std::int32_t owner, std::int32_t id, bool) override { stopsById.push_back({owner, id}); }
    void StopAllOfOwner(std::int32_t owner) override { stopAll.push_back(owner); }
    bool IsPooledEffect(std::int32_t id) const override { return pooled.count(id) != 0; }
    void PlayPooledAt(std::int32_t id, const Vector4&) override { pooledAt.push_back(id); }
    void SetColor(Effect::EffectHandle*, const Vector4& colour) override { colours.push_back(colour); }

    // Counts taken slots by the same comparison that Play uses to skip them. Pooled effects never
    // take a slot and so do not show here.
    std::uint32_t Alive() const {
        std::uint32_t n = 0;
        for (const Effect::EffectHandle& h : handles) n += h.id <= Effect::kEffectIdCount ? 1u : 0u;
        return n;
    }

    // A plain array rather than a growing container: modules keep the pointers Play returns from
    // one frame to the next, so the slots must not move.
    Effect::EffectHandle handles[150];
    int instance = 0;
    std::set<std::int32_t> pooled;
    std::vector<SPlay> plays;
    std::vector<std::uint16_t> moves;
    std::vector<std::pair<std::int32_t, std::int32_t>> movesById;
    Matrix44 lastMove{};
    std::vector<std::pair<std::uint16_t, bool>> stops;
    std::vector<std::pair<std::int32_t, std::int32_t>> stopsById;
    std::vector<std::int32_t> stopAll;
    std::vector<std::int32_t> pooledAt;
    std::vector<Vector4> colours;
};

// Two separate switches. With valid off there is no joint matrix and nothing to attach to; with
// shown off the model stays usable but reports no applied motion, which the tests use to suppress
// an actor's effects.
class FxModel : public CVeskModuleModelBase {
public:
    bool IsModelValid() const override { return valid; }
    bool IsMotionApplied() const override { return shown; }
    const Matrix44* GetJointMatrix(std::int32_t) const override { return valid ? &joint : nullptr; }
    bool valid = true;
    bool shown = true;
    Matrix44 joint{};
};

class FxAction : public CVeskModuleActionBase {
public:
    // The attribute set stands for the node's attributes, so a test turns an aura on or off by
    // putting its code in or taking it out between two updates.
    bool QueryNodeAttribute(std::int32_t code) const override { return attributes.count(code) != 0; }
    const SAttackRecordView* GetAttackRecord() const override { return record; }
    // Answers that the node has a header even when it names no colour: the default index 0xFF is
    // then the value that says there is none.
    bool GetNodeHeaderFields(std::uint8_t* byte60, std::int16_t* word44) const override {
        *byte60 = colourIndex;
        *word44 = -1;
        return true;
    }
    // The request number indexes specialIds directly, so it must be 0 to 3. It also shapes the
    // placement: request 2 gives x = 20 and joint 2, which keeps the four requests apart.
    std::int32_t GetSpecialId(std::uint32_t request, Vector4* position, Vector4*, const CVeskModuleModelBase**,
                              std::int32_t* joint, float*) const override {
        *position = {10.0f * static_cast<float>(request), 0.0f, 0.0f, 1.0f};
        *joint = static_cast<std::int32_t>(request);
        return specialIds[request];
    }
    std::set<std::int32_t> attributes;
    std::uint8_t colourIndex = 0xFF;
    // 2860 is the id that asks for no effect, so an action left at its defaults requests nothing,
    // and writing it back later ends a running request.
    std::int32_t specialIds[4] = {2860, 2860, 2860, 2860};
    const SAttackRecordView* record = nullptr;
};

class FxStatus : public CVeskModuleStatusBase {
public:
    float GetChargeValue() const override { return charge; }
    // Counts the calls instead of refreshing anything, so a test can tell an update that refreshed
    // the talk from one that left it alone.
    void RefreshTalkState() override { ++talkRefreshes; }
    float charge = 0.0f;
    std::uint32_t talkRefreshes = 0;
};

// One actor of hand-built modules around the effect module under test.
template <class Effect, class Status = FxStatus>
class FxActor : public CVeskDataBase {
public:
    // The effect module gets its status by hand, since it reads owner id and state from there. The
    // id 7 is therefore the owner seen in the recorded plays and stops. The joint matrix starts as
    // identity because an all-zero one would flatten each placement made from it to nothing.
    explicit FxActor(std::int32_t kind = 0, std::int32_t id = 7) {
        status.SetIdentity(this, kind, id, 0);
        effect.m_status = &status;
        Matrix44Identity(&model.joint);
    }
    CVeskModuleActionBase* GetActionModule() override { return &action; }
    CVeskModuleCollisionBase* GetCollisionModule() override { return &collision; }
    CVeskModuleInputBase* GetInputModule() override { return &input; }
    CVeskModuleModelBase* GetModelModule() override { return &model; }
    CVeskModuleMotionBase* GetMotionModule() override { return &motion; }
    CVeskModulePositionBase* GetPositionModule() override { return &position; }
    CVeskModuleEffectBase* GetEffectModule() override { return &effect; }
    CVeskModuleBehaviorBase* GetBehaviorModule() override { return &behavior; }
    CVeskModuleStatusBase* GetStatusModule() override { return &status; }

    FxAction action;
    CVeskModuleCollisionBase collision;
    CVeskModuleInput input;
    FxModel model;
    CVeskModuleMotionBase motion;
    CVeskModulePositionBase position;
    // Here Effect is the template parameter, which hides the namespace of the same name inside
    // this class; the namespace's types cannot be named by that short name here.
    Effect effect;
    CVeskModuleBehaviorBase behavior;
    Status status;
};

// A node's event records built from the packed layout.
struct FxEvent {
    // Offsets the tests write: 14 effect number, 22 and 24 start and end frame, 26 stop at once
    // when 0xFF, 28 joint, 29 attach id of the weapon aimed at, 30 keyed, 31 category, 48 and 50
    // the keys its own entry gets, 52 the parameter handed on with the play.
    std::uint8_t bytes[62] = {};
    // Builds an event for the actor itself: byte 29 is 255, so no weapon is named, and the joint
    // is 3. Fields not set here stay zero, so the event is not keyed and does not stop at once.
    FxEvent(std::int16_t number, std::uint16_t start, std::uint16_t end, std::uint8_t category = 0) {
        Put(6, 10000); // quaternion w
        Put(14, static_cast<std::uint16_t>(number));
        Put(16, 100);
        Put(18, 100);
        Put(20, 100);
        Put(22, start);
        Put(24, end);
        bytes[28] = 3;
        bytes[29] = 255;
        bytes[31] = category;
        // Fills four key pairs, one half at 32, 34, 36, 38 and the other at 40, 42, 44, 46, with a
        // value the tests' keys do not use. A keyed event then matches by the pair a test writes
        // at 32 and 40, compared with what another event left in its entry from 48 and 50.
        for (int k = 0; k < 4; ++k) {
            Put(32 + 2 * k, 0x7FFF);
            Put(40 + 2 * k, 0x7FFF);
        }
    }
    // Stores the low byte first, as the packed layout has it: Put(6, 10000), which is 0x2710,
    // writes 0x10 at 6 and 0x27 at 7. The offset is not checked and must be at most 60, as two of
    // the 62 bytes are written.
    void Put(int at, std::uint16_t v) {
        bytes[at] = static_cast<std::uint8_t>(v);
        bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
    }
};

// Global because the event reader is a bare function pointer with no room for a fixture. It holds
// pointers into the test's own events, so those must outlive each update that reads the list.
SEffectEventList g_fxList;
// Gives every action the same list whatever the actor, so two actors in one test are on the same
// node at the same clock. Only the list is copied; the event bytes stay where the test keeps them.
bool FxReadEvents(const CVeskModuleActionBase*, SEffectEventList* list) {
    *list = g_fxList;
    return true;
}

class EffectModulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetActionEffects(&m_effects);
        SetEffectEventReader(&FxReadEvents);
        g_fxList = SEffectEventList{};
    }
    // The recorder is a member of this fixture and the worlds are locals of the tests, so the
    // global pointers to them are dropped here rather than carried into the next test.
    void TearDown() override {
        SetEffectEventReader(nullptr);
        SetActionEffects(nullptr);
        SetActionWorld(nullptr);
    }
    // Replaces the whole list, so the flags of an earlier one fall back to their defaults and a
    // test has to set them after this call. The events vector must not grow or go away while the
    // list is in use.
    void UseEvents(std::vector<FxEvent>& events, float clock, float step, std::int32_t node = 5) {
        m_pointers.clear();
        g_fxList = SEffectEventList{};
        for (FxEvent& e : events) m_pointers.push_back(e.bytes);
        // Taken once all pointers are in: each push_back may move the array, and an address read
        // earlier would then point at freed memory.
        g_fxList.events = m_pointers.data();
        g_fxList.base = 0;
        g_fxList.count = static_cast<std::uint16_t>(m_pointers.size());
        g_fxList.tableSize = static_cast<std::uint32_t>(m_pointers.size());
        g_fxList.clock = clock;
        g_fxList.step = step;
        g_fxList.nodeId = node;
    }
    // A node without events at clock 1.
    void UseNoEvents() {
        g_fxList = SEffectEventList{};
        g_fxList.clock = 1.0f;
        g_fxList.nodeId = 5;
    }
    // Lists requests in the order they were made, including those the recorder refused, so a test
    // that compares the whole list also proves that nothing else was asked for.
    std::vector<std::int32_t> PlayedIds() const {
        std::vector<std::int32_t> ids;
        for (const auto& p : m_effects.plays) ids.push_back(p.id);
        return ids;
    }
    RecordingEffects m_effects;
    std::vector<const std::uint8_t*> m_pointers;
};

TEST_F(EffectModulesTest, PlayOnJointAttachesOnlyToAMainObject) {
    FxActor<CVeskModuleEffectBase> actor;
    const Vector4 scale = {2.0f, 3.0f, 4.0f, 1.0f};
    ASSERT_NE(actor.effect.PlayEffectOnJoint(10, {1.0f, 2.0f, 3.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f},
                                             &actor.model, 4, 1.5f, 0.0f, &scale),
              nullptr);
    // A reference into a vector: it is read before the next play, which may move the elements.
    const auto& attached = m_effects.plays.back();
    EXPECT_EQ(attached.joint, 4);
    EXPECT_EQ(attached.attach, &actor.model);
    EXPECT_EQ(attached.owner, 7);
    // The given scale lands on the diagonal as it is, without the factor 1.5 passed beside it. Row
    // 3 holds the position, so m[3][2] is the z of 3.
    EXPECT_FLOAT_EQ(attached.placement.m[0][0], 2.0f);
    EXPECT_FLOAT_EQ(attached.placement.m[1][1], 3.0f);
    EXPECT_FLOAT_EQ(attached.placement.m[2][2], 4.0f);
    EXPECT_FLOAT_EQ(attached.placement.m[3][2], 3.0f);
    actor.model.valid = false; // no main object: a world placement
    (void)actor.effect.PlayEffectOnJoint(10, {}, {}, &actor.model, 4, 1.0f, 0.0f, nullptr);
    EXPECT_EQ(m_effects.plays.back().joint, -1);
    EXPECT_EQ(m_effects.plays.back().attach, nullptr);
    // Refused ids and a full manager give no handle.
    EXPECT_EQ(actor.effect.PlayEffectOnJoint(2860, {}, {}, nullptr, 0, 1.0f, 0.0f, nullptr), nullptr);
}

TEST_F(EffectModulesTest, MovesAndStopsGoByOwnerAndNeverTouchDeadHandles) {
    FxActor<CVeskModuleEffectBase> actor;
    // The pointer stays usable after the stop because the slot belongs to the recorder; only its
    // id turns to 0xFFFF. The module must look at that id before it passes a handle on, or the
    // later stop and move would be recorded too.
    Effect::EffectHandle* h = actor.effect.PlayEffectOnJoint(30, {}, {}, nullptr, 0, 1.0f, 0.0f, nullptr);
    actor.effect.MoveEffectById(30, {5.0f, 0.0f, 0.0f, 1.0f}, {}, nullptr);
    actor.effect.StopEffectById(30, true);
    EXPECT_EQ(m_effects.movesById.back(), (std::pair<std::int32_t, std::int32_t>{7, 30}));
    EXPECT_EQ(m_effects.stopsById.back(), (std::pair<std::int32_t, std::int32_t>{7, 30}));
    actor.effect.StopEffect(h, false);
    ASSERT_EQ(m_effects.stops.size(), 1u);
    actor.effect.StopEffect(h, false); // dead now
    actor.effect.MoveEffect(h, {}, {}, nullptr);
    actor.effect.StopEffect(nullptr, false);
    EXPECT_EQ(m_effects.stops.size(), 1u);
    EXPECT_TRUE(m_effects.moves.empty());
}

// The stop goes by owner id, so it reaches effects whose handles the module did not keep. The
// flags must be cleared as well, or the module would go on counting its auras as started.
TEST_F(EffectModulesTest, TermStopsTheOwnersRequestsUnlessTheStageGoesDown) {
    FxActor<CVeskModuleEffectBase> actor;
    actor.effect.m_flags = 5;
    actor.effect.Term();
    EXPECT_EQ(m_effects.stopAll, std::vector<std::int32_t>{7});
    EXPECT_EQ(actor.effect.m_flags, 0u);
}

TEST_F(EffectModulesTest, BeamPointsItsForwardAxisAlongTheBeamUpAndDown) {
    const Vector4 origin = {100.0f, 50.0f, 200.0f, 1.0f};
    // The first end lies straight along z, the next two are slanted, and the last two are right
    // below and right above the origin. Those two have no horizontal part, so the yaw has nothing
    // to go by and the pitch alone must carry the direction.
    const Vector4 ends[] = {{100.0f, 50.0f, 100.0f, 1.0f}, {30.0f, 10.0f, 180.0f, 1.0f},
                            {130.0f, 150.0f, 260.0f, 1.0f}, {100.0f, 0.0f, 200.0f, 1.0f},
                            {100.0f, 300.0f, 200.0f, 1.0f}};
    for (const Vector4& end : ends) {
        const Vector4 r = BeamRotation(origin, end);
        const float angles[3] = {r.x, r.y, r.z};
        Matrix44 m;
        Matrix44FromEuler(&m, angles);
        // Row-vector convention: the forward axis (0, 0, 1) becomes row 2.
        const float dx = origin.x - end.x, dy = origin.y - end.y, dz = origin.z - end.z;
        // Row 2 must be the unit vector from the end back to the origin. For the second end the
        // difference is (70, 40, 20) with length about 83.07, which gives roughly (0.843, 0.482,
        // 0.241).
        const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
        EXPECT_NEAR(m.m[2][0], dx / len, 1e-3f) << end.x << "," << end.y << "," << end.z;
        EXPECT_NEAR(m.m[2][1], dy / len, 1e-3f) << end.x << "," << end.y << "," << end.z;
        EXPECT_NEAR(m.m[2][2], dz / len, 1e-3f) << end.x << "," << end.y << "," << end.z;
    }
    // With both points equal there is no direction to normalise. The result has to be a plain
    // zero: a NaN from dividing by the zero length would fail these comparisons.
    const Vector4 none = BeamRotation(origin, origin);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
}

// The same event at the same clock is judged by three rules. The human and arms rules accept a
// start at frame 0 on the first step, while the vehicle rule refuses it until the two restart
// flags are set, and then also reports the restart.
TEST_F(EffectModulesTest, EventWindowsOfTheThreeWalks) {
    // Clock 0.5, step 1.0: the first step of a node.
    std::vector<FxEvent> events = {FxEvent(40, 0, 30)};
    UseEvents(events, 0.5f, 1.0f);
    bool restarted = false;
    EXPECT_TRUE(IsEffectEventInWindow(g_fxList, events[0].bytes, EffectWindowRule::kHuman, -1.0f, &restarted));
    EXPECT_TRUE(IsEffectEventInWindow(g_fxList, events[0].bytes, EffectWindowRule::kArms, -1.0f, &restarted));
    EXPECT_FALSE(IsEffectEventInWindow(g_fxList, events[0].bytes, EffectWindowRule::kVehicle, -1.0f, &restarted));
    g_fxList.flag17 = g_fxList.flag28 = true; // the restart rule
    EXPECT_TRUE(IsEffectEventInWindow(g_fxList, events[0].bytes, EffectWindowRule::kVehicle, -1.0f, &restarted));
    EXPECT_TRUE(restarted);
    // Start and end in one window: never shown.
    std::vector<FxEvent> brief = {FxEvent(40, 10, 10)};
    UseEvents(brief, 10.0f, 1.0f);
    EXPECT_FALSE(IsEffectEventInWindow(g_fxList, brief[0].bytes, EffectWindowRule::kHuman, -1.0f, &restarted));
    // Pooled: once per window hit.
    m_effects.pooled.insert(41);
    // Same frames as the refused event before it, 10 to 10; only the id being pooled differs. Such
    // an effect is not tracked, so there is no end that could cancel its start.
    std::vector<FxEvent> pooled = {FxEvent(41, 10, 10)};
    UseEvents(pooled, 10.0f, 1.0f);
    EXPECT_TRUE(IsEffectEventInWindow(g_fxList, pooled[0].bytes, EffectWindowRule::kHuman, -1.0f, &restarted));
}

// Follows two tracked entries and a pooled event over four updates. Event 50 becomes entry 0 and
// event 51 entry 1, in list order, which the later check of entry 1 depends on.
TEST_F(EffectModulesTest, HumanEventsTrackRefreshAndStopOnTheNodeChange) {
    FxActor<CVeskModuleEffectHuman> actor;
    actor.status.SetState(actorstate::kPlayerControlled);
    std::vector<FxEvent> events = {FxEvent(50, 0, 20), FxEvent(51, 0, 40), FxEvent(52, 5, 6)};
    events[0].bytes[26] = 0xFF; // stop at once on a node change
    events[1].Put(48, 7);       // keys of its entry
    events[1].Put(50, 8);
    m_effects.pooled.insert(52);
    UseEvents(events, 0.5f, 1.0f);
    actor.effect.Update();
    EXPECT_EQ(PlayedIds(), (std::vector<std::int32_t>{50, 51}));
    EXPECT_EQ(m_effects.Alive(), 2u);
    // A keyed event refreshes the matching entry and starts nothing.
    std::vector<FxEvent> keyed = {FxEvent(53, 3, 30)};
    // Byte 30 makes the event keyed, and its keys 7 and 8 are the ones event 51 left in its entry.
    // Without a match there would be nothing to refresh.
    keyed[0].bytes[30] = 1;
    keyed[0].Put(32, 7);
    keyed[0].Put(40, 8);
    UseEvents(keyed, 3.0f, 1.0f);
    actor.effect.Update();
    EXPECT_EQ(m_effects.plays.size(), 2u);
    EXPECT_EQ(actor.effect.GetEntry(1).remaining, 27.0f - 1.0f); // refreshed to 30 - 3, counted down once
    // The pooled event plays once, untracked, when its frame comes.
    UseEvents(events, 5.0f, 1.0f);
    actor.effect.Update();
    EXPECT_EQ(PlayedIds().back(), 52);
    EXPECT_EQ(m_effects.Alive(), 2u);
    // Another node: the stop-at-once entry stops at once, the other fades.
    UseEvents(events, 6.0f, 1.0f, 9);
    actor.effect.Update();
    EXPECT_EQ(m_effects.Alive(), 0u);
    ASSERT_EQ(m_effects.stops.size(), 2u);
    EXPECT_EQ(m_effects.stops[0], (std::pair<std::uint16_t, bool>{50, true}));
    EXPECT_EQ(m_effects.stops[1], (std::pair<std::uint16_t, bool>{51, false}));
}

TEST_F(EffectModulesTest, HumanEntriesRunOutAndFillUp) {
    FxActor<CVeskModuleEffectHuman> actor;
    actor.status.SetState(actorstate::kPlayerControlled);
    std::vector<FxEvent> events;
    // Ids 100 to 126, two more than the 25 entries. Each runs for 3 - 0.5 = 2.5 frames from this
    // clock.
    for (int i = 0; i < 27; ++i) events.emplace_back(static_cast<std::int16_t>(100 + i), 0, 3);
    UseEvents(events, 0.5f, 1.0f);
    actor.effect.Update();
    EXPECT_EQ(m_effects.Alive(), 25u); // the rest dropped
    std::vector<FxEvent> none;
    // The list is empty but the node is still 5, so the entries can end just by running out and
    // not through a node change.
    UseEvents(none, 1.5f, 1.0f);
    actor.effect.Update(); // 2.5 - 1 = 1.5 left
    EXPECT_EQ(m_effects.Alive(), 25u);
    UseEvents(none, 2.5f, 1.0f);
    actor.effect.Update();
    actor.effect.Update();
    EXPECT_EQ(m_effects.Alive(), 0u);
    // With attribute 29 an entry ends the frame after it stops being fresh, fading.
    UseEvents(events, 0.5f, 1.0f);
    actor.effect.Update();
    actor.action.attributes.insert(29);
    std::vector<FxEvent> later;
    UseEvents(later, 1.5f, 1.0f);
    // Forgets the stops of the first half, so the loop at the end looks at the soft stops of the
    // second half alone.
    m_effects.stops.clear();
    actor.effect.Update(); // fresh cleared by the countdown of the first frame
    actor.effect.Update();
    EXPECT_EQ(m_effects.Alive(), 0u);
    for (const auto& s : m_effects.stops) EXPECT_FALSE(s.second);
}

// Attribute 77 brings the one-hand aura on joint 22, and 78 the two-hand aura on joints 21 and 22.
// As they share a joint, the change takes two updates: one stops the old aura, and the next starts
// the new pair.
TEST_F(EffectModulesTest, OneAndTwoHandAurasWaitForEachOther) {
    FxActor<CVeskModuleEffectHuman> actor;
    actor.status.SetState(actorstate::kPlayerControlled);
    UseNoEvents();
    actor.action.attributes = {77};
    actor.effect.Update();
    EXPECT_EQ(PlayedIds(), std::vector<std::int32_t>{1332});
    EXPECT_EQ(m_effects.plays.back().joint, 22);
    actor.action.attributes = {77, 78}; // the two-hand aura waits for the one-hand one
    actor.effect.Update();
    EXPECT_EQ(m_effects.plays.size(), 1u);
    actor.action.attributes = {78};
    actor.effect.Update(); // one-hand ends this frame
    EXPECT_EQ(m_effects.stopsById.size(), 1u);
    actor.effect.Update();
    ASSERT_EQ(m_effects.plays.size(), 3u);
    EXPECT_EQ(m_effects.plays[1].joint, 21);
    EXPECT_EQ(m_effects.plays[2].joint, 22);
}

TEST_F(EffectModulesTest, SuppressionStopsOnceAndKeepsTheBits) {
    // Overrides just the two queries this test needs; the interface's defaults answer the rest.
    // Every unit maps to slot 4, whose gauge is full, and that full gauge is what brings up effect
    // 117.
    struct GaugeWorld : IActionWorld {
        std::uint32_t GetArmySlotOfUnit(std::uint32_t) const override { return 4; }
        bool IsArmyGaugeFull(std::uint32_t slot) const override { return slot == 4; }
    } world;
    SetActionWorld(&world);
    FxActor<CVeskModuleEffectHuman> actor;
    UseNoEvents();
    actor.effect.Update();
    EXPECT_EQ(PlayedIds(), (std::vector<std::int32_t>{154, 117}));
    // Hiding the model suppresses the effects. Two updates follow on purpose: the stop belongs to
    // the change, so the second one must add no further call.
    actor.model.shown = false;
    actor.effect.Update();
    actor.effect.Update();
    EXPECT_EQ(m_effects.stopAll, std::vector<std::int32_t>{7}); // once
    actor.model.shown = true;
    actor.effect.Update();
    // Aura 154 wants "not suppressed" and comes back; 117 only wants the full gauge:
    // its bit stayed set through the suppression, so it is not started again.
    EXPECT_EQ(PlayedIds(), (std::vector<std::int32_t>{154, 117, 154}));
    actor.effect.Term();
    EXPECT_EQ(actor.effect.m_flags, 0u);
}

TEST_F(EffectModulesTest, AUnitUnderConditionSixteenPlaysNoNodeEventsButKeepsItsOtherEffects) {
    struct ConditionWorld : IActionWorld {
        bool held = false;
        // Only unit 7, the actor under test, has slot 4. The condition is answered for that slot
        // and kind 16 alone, so asking with a wrong slot or kind would leave the event playing and
        // fail the test.
        std::uint32_t GetArmySlotOfUnit(std::uint32_t unit) const override { return unit == 7 ? 4 : 300; }
        bool HasArmyCondition(std::uint32_t slot, std::int32_t kind) const override {
            return held && slot == 4 && kind == 16;
        }
    } world;
    SetActionWorld(&world);
    FxActor<CVeskModuleEffectHuman> actor;
    actor.status.SetState(actorstate::kPlayerControlled);
    std::vector<FxEvent> events = {FxEvent(50, 0, 20)};
    UseEvents(events, 0.5f, 1.0f);
    actor.effect.Update();
    ASSERT_EQ(m_effects.Alive(), 1u);
    // The condition stops the tracked entry (fading) but not the owner's other effects.
    world.held = true;
    actor.effect.Update();
    EXPECT_EQ(m_effects.Alive(), 0u);
    ASSERT_EQ(m_effects.stops.size(), 1u);
    EXPECT_EQ(m_effects.stops[0], (std::pair<std::uint16_t, bool>{50, false}));
    EXPECT_TRUE(m_effects.stopAll.empty());
    EXPECT_EQ(actor.effect.m_flags & 1u, 0u);
    // Clock and list are unchanged, so the event is still in its window here; that nothing new
    // plays is due to the condition alone.
    actor.effect.Update();
    EXPECT_EQ(m_effects.plays.size(), 1u);
    // Without it the event plays again in its window.
    world.held = false;
    actor.effect.Update();
    EXPECT_EQ(PlayedIds(), (std::vector<std::int32_t>{50, 50}));
}

// Seven steps of five frames take 35 frames and the last one holds six more, so 60 frames run well
// past the end. As the list of joints is compared whole, a ring that started over would show up as
// extra joints.
TEST_F(EffectModulesTest, ChargeRingStepsEveryFiveFramesThroughSevenJoints) {
    FxActor<CVeskModuleEffectHuman> actor;
    actor.status.SetState(actorstate::kPlayerControlled);
    UseNoEvents();
    actor.action.attributes = {82};
    std::vector<std::int32_t> ringJoints;
    for (int frame = 0; frame < 60; ++frame) {
        // Remembers where this frame's plays begin, so each play is looked at once and the joints
        // come out in the order they were started.
        const std::size_t before = m_effects.plays.size();
        actor.effect.Update();
        for (std::size_t i = before; i < m_effects.plays.size(); ++i)
            if (m_effects.plays[i].id == 116) ringJoints.push_back(m_effects.plays[i].joint);
    }
    // Ring A joints 5, 3, 1, 11, 15, 17, 21 and ring B 6, 4, -, -, 16, 18, 22, each
    // started when its step comes; the last step holds for six more.
    const std::vector<std::int32_t> expected = {5, 6, 3, 4, 1, 11, 15, 16, 17, 18, 21, 22};
    EXPECT_EQ(ringJoints, expected);
    EXPECT_EQ(PlayedIds().front(), 115);
}

TEST_F(EffectModulesTest, HitEffectsByKindAndTheConditionEffect) {
    FxActor<CVeskModuleEffectHuman> actor;
    struct HitWorld : IActionWorld {
        // Eight bytes per effect, with the number at offset 4. Clearing all 64 bytes first makes
        // every category 0. The numbers 1 to 4 come back for hit kinds 3, 0, 1 and 4, in that
        // order.
        bool GetEffectSetEntry(std::uint32_t, std::uint32_t, std::uint8_t* entry) const override {
            std::memset(entry, 0, 64);
            entry[32 + 4] = 1; // byte 32: category 0 number 1
            entry[40 + 4] = 2;
            entry[48 + 4] = 3;
            entry[56 + 4] = 4;
            return true;
        }
    } world;
    Matrix44 hit;
    Matrix44Identity(&hit);
    // No world is set yet, so there is no effect set to look in and the hit must pass without a
    // play.
    actor.effect.PlayHitEffect(hit, 3, 500); // no director: nothing
    EXPECT_TRUE(m_effects.plays.empty());
    SetActionWorld(&world);
    const struct {
        std::int32_t kind;
        std::int32_t id;
    } cases[] = {{1, 3}, {3, 1}, {4, 4}, {0, 2}, {5, 21}, {7, 1740}, {10, 20}, {13, 27}, {16, 1741}, {12, -1}, {17, -1}};
    // Kinds 5, 7, 10, 13 and 16 give ids the table does not hold, so they do not depend on the
    // effect set. For kinds 12 and 17 an id of -1 means that no play may be requested at all.
    for (const auto& c : cases) {
        m_effects.plays.clear();
        actor.effect.PlayHitEffect(hit, c.kind, 500);
        if (c.id < 0)
            EXPECT_TRUE(m_effects.plays.empty()) << c.kind;
        else
            EXPECT_EQ(PlayedIds(), std::vector<std::int32_t>{c.id}) << c.kind;
    }
}

TEST_F(EffectModulesTest, OneFrameUnitEventsPlayOnceInOrderAndClearTheirFlags) {
    struct EventWorld : IActionWorld {
        std::uint32_t GetArmySlotOfUnit(std::uint32_t) const override { return 4; }
        // Reads and clears in one call: the answer is worked out before the bits go, so a second
        // request for the same flag gets false. This is what keeps a one-frame event from playing
        // again.
        bool TakeArmyFlags(std::uint32_t slot, std::uint64_t mask) override {
            const bool had = slot == 4 && (flags & mask) != 0;
            flags &= ~mask;
            return had;
        }
        // Bits 43, 49 and 41 are set together. The effect of bit 41, the lowest, comes last, so
        // the order of the plays is the module's own and not that of the bits.
        std::uint64_t flags = (std::uint64_t{1} << 43) | (std::uint64_t{1} << 49) | (std::uint64_t{1} << 41);
    } world;
    SetActionWorld(&world);
    FxActor<CVeskModuleEffectHuman> actor;
    UseNoEvents();
    actor.effect.Update();
    EXPECT_EQ(PlayedIds(), (std::vector<std::int32_t>{1851, 121, 117}));
    EXPECT_EQ(m_effects.plays.back().joint, 0); // bit 41's effect sits on joint 0
    EXPECT_EQ(world.flags, 0u);
    actor.effect.Update();
    EXPECT_EQ(m_effects.plays.size(), 3u);
}

// The full gauge's special state hangs the body aura on joint 1 and a limb glow on each
// of thirteen joints while it lasts; as it ends the module stops 120 once and 157
// thirteen times by its owner (softly: they fade out), so nothing of it is left
// playing after the special.
TEST_F(EffectModulesTest, TheSpecialStatesAuraPlaysWhileItLastsAndIsStoppedAtItsEnd) {
    struct SpecialWorld : IActionWorld {
        std::uint32_t GetArmySlotOfUnit(std::uint32_t) const override { return 4; }
        bool IsUnitGaugeFullAndFlag30(std::uint32_t) const override { return special; }
        bool special = true;
    } world;
    SetActionWorld(&world);
    FxActor<CVeskModuleEffectHuman> actor;
    UseNoEvents();
    actor.effect.Update();
    // Collects the joints of effect 157 alone. Other effects may start in the same update, which
    // is why 120 is counted by id too instead of comparing the full list.
    std::vector<std::int32_t> joints;
    for (const auto& p : m_effects.plays) {
        EXPECT_EQ(p.owner, 7);
        if (p.id == 157) joints.push_back(p.joint);
    }
    const std::vector<std::int32_t> ids = PlayedIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 120), 1);
    EXPECT_EQ(joints, (std::vector<std::int32_t>{5, 6, 7, 8, 17, 18, 21, 22, 15, 16, 3, 4, 12}));
    const std::size_t played = m_effects.plays.size();
    actor.effect.Update();
    EXPECT_EQ(m_effects.plays.size(), played) << "played once for the whole state";
    EXPECT_TRUE(m_effects.stopsById.empty());
    world.special = false;
    actor.effect.Update();
    // One stop for the body aura and then one for each of the thirteen glows, 14 in all. The
    // thirteen are equal pairs because a stop by id names owner and effect but no joint.
    std::vector<std::pair<std::int32_t, std::int32_t>> stops(1, {7, 120});
    stops.insert(stops.end(), 13, {7, 157});
    EXPECT_EQ(m_effects.stopsById, stops);
    actor.effect.Update();
    EXPECT_EQ(m_effects.stopsById.size(), 14u) << "stopped once";
}

// Switches the same two attributes on, off and on again. In the first round the aura's bit rises
// without a play, and its fall must then ask for no stop, as there is nothing to end.
TEST_F(EffectModulesTest, AFamilyKindFiveUnitShowsNoNodeAuras) {
    struct KindWorld : IActionWorld {
        bool IsFamilyKindNot5(std::uint32_t) const override { return notFive; }
        bool notFive = false;
    } world;
    SetActionWorld(&world);
    FxActor<CVeskModuleEffectHuman> actor;
    UseNoEvents();
    actor.action.attributes = {10, 71};
    actor.effect.Update();
    EXPECT_TRUE(m_effects.plays.empty());
    EXPECT_NE(actor.effect.m_flags & 2u, 0u); // the aura's bit (and its sound) still follow
    actor.action.attributes = {};
    actor.effect.Update();
    EXPECT_EQ(actor.effect.m_flags & 2u, 0u);
    EXPECT_TRUE(m_effects.stopsById.empty());
    world.notFive = true;
    // The attributes were gone for one update, so the bit rises anew here. Had they stayed, the
    // aura would have counted as started already and the change of kind alone would not have shown
    // it.
    actor.action.attributes = {10, 71};
    actor.effect.Update();
    EXPECT_EQ(PlayedIds(), (std::vector<std::int32_t>{112, 114}));
}

TEST_F(EffectModulesTest, TheSecondFlagWordsAurasFollowTheirBits) {
    FxActor<CVeskModuleEffectHuman> actor;
    UseNoEvents();
    const std::uint64_t bit55 = std::uint64_t{1} << 55, bit56 = std::uint64_t{1} << 56, bit57 = std::uint64_t{1} << 57;
    actor.action.m_stateFlags = bit55 | bit56 | bit57;
    actor.effect.Update();
    EXPECT_EQ(PlayedIds(), (std::vector<std::int32_t>{439, 440, 441, 442}));
    EXPECT_EQ(m_effects.plays[2].joint, 1);
    EXPECT_EQ(m_effects.plays[3].attach, nullptr); // at the draw position
    actor.effect.Update();
    EXPECT_EQ(m_effects.plays.size(), 4u);
    // Only bit 56 stays. Effect 441 is the one that is not stopped, so it is the one tied to that
    // bit; the three others end with bits 55 and 57.
    actor.action.m_stateFlags = bit56;
    actor.effect.Update();
    EXPECT_EQ(m_effects.stopsById, (std::vector<std::pair<std::int32_t, std::int32_t>>{{7, 439}, {7, 440}, {7, 442}}));
    EXPECT_EQ(m_effects.plays.size(), 4u);
}

// Each of the first three updates fails one condition: no display state, status bit 36 set, and an
// action counter of 0. None of them may use up the single showing, which comes once all three are
// met and is not repeated on the next update.
TEST_F(EffectModulesTest, AFlaggedUnitShowsItsOneTimeEffectOnceWhileShownAndCounting) {
    struct DisplayWorld : IActionWorld {
        std::int32_t GetUnitDisplayState(std::uint32_t actor) const override { return actor == 7 ? state : 0; }
        std::int32_t state = 0;
    } world;
    SetActionWorld(&world);
    FxActor<CVeskModuleEffectHuman> actor;
    actor.status.SetState(actorstate::kMonster);
    UseNoEvents();
    actor.action.m_counter = 1;
    actor.effect.Update(); // display state 0
    world.state = 1;
    actor.status.SetState(std::uint64_t{1} << 36);
    actor.effect.Update(); // status bit 36 holds it back
    actor.action.m_counter = 0;
    actor.status.ClearState(std::uint64_t{1} << 36);
    actor.effect.Update(); // the action has not counted
    EXPECT_TRUE(m_effects.plays.empty());
    actor.action.m_counter = 3;
    actor.effect.Update();
    actor.effect.Update();
    EXPECT_EQ(PlayedIds(), std::vector<std::int32_t>{124});
}

TEST_F(EffectModulesTest, EntryColoursFollowTheChargeTheSkillsAllowAndTheNodesIndex) {
    struct SkillWorld : IActionWorld {
        bool IsSkillLearnedByActor(std::int32_t skill, std::uint32_t) const override { return learned.count(skill) != 0; }
        std::set<std::int32_t> learned;
    } world;
    SetActionWorld(&world);
    FxActor<CVeskModuleEffectHuman> actor;
    Effect::SActionEffectParam request;
    // Played straight into the recorder, since the colouring goes by the id in the handle and
    // needs no entry of the module. The actor's skills and charge are then changed around this one
    // handle.
    Effect::EffectHandle* charge = m_effects.Play(1180, request, -1);
    const struct {
        float charge;
        std::set<std::int32_t> learned;
        Vector4 colour;
    } cases[] = {
        {-1.0f, {}, {1.0f, 1.0f, 1.0f, 1.0f}},      {2.7f, {}, {1.0f, 0.15f, 0.1f, 1.0f}},
        {2.7f, {177}, {1.0f, 1.0f, 0.1f, 1.0f}},   {9.0f, {177}, {1.0f, 1.0f, 0.1f, 1.0f}},
        {9.0f, {177, 179}, {0.1f, 0.15f, 1.0f, 1.0f}}, {9.0f, {179}, {1.0f, 0.15f, 0.1f, 1.0f}},
    };
    // The learned skills cap the colour. A charge of 9.0 gives the third colour only with 177 and
    // 179 together; with 179 alone it stays at the first, since the second level is missing. A
    // negative charge gives white.
    for (const auto& c : cases) {
        actor.status.charge = c.charge;
        world.learned = c.learned;
        m_effects.colours.clear();
        actor.effect.UpdateEntryColor(charge);
        ASSERT_EQ(m_effects.colours.size(), 1u) << c.charge;
        EXPECT_EQ(m_effects.colours[0].y, c.colour.y) << c.charge << " " << c.learned.size();
        EXPECT_EQ(m_effects.colours[0].x, c.colour.x) << c.charge << " " << c.learned.size();
    }
    Effect::EffectHandle* skill = m_effects.Play(1663, request, -1);
    m_effects.colours.clear();
    // The index is still 0xFF here, so this call sets no colour. That is why two colours, and not
    // three, are expected from the three calls, with 0.8 first for index 0 and then 0.5 for index
    // 2.
    actor.effect.UpdateEntryColor(skill); // no index in the node
    actor.action.colourIndex = 0;
    actor.effect.UpdateEntryColor(skill);
    actor.action.colourIndex = 2;
    actor.effect.UpdateEntryColor(skill);
    ASSERT_EQ(m_effects.colours.size(), 2u);
    EXPECT_EQ(m_effects.colours[0].y, 0.8f);
    EXPECT_EQ(m_effects.colours[1].y, 0.5f);
    actor.effect.UpdateEntryColor(m_effects.Play(1200, request, -1)); // other ids: nothing
    EXPECT_EQ(m_effects.colours.size(), 2u);
}

TEST_F(EffectModulesTest, ASimpleActionsFourRequestsPlayMoveAndStop) {
    FxActor<CVeskModuleEffectSimple> actor;
    actor.effect.Init();
    actor.action.specialIds[0] = 300;
    actor.action.specialIds[2] = 400;
    actor.effect.Update();
    EXPECT_EQ(PlayedIds(), (std::vector<std::int32_t>{300, 400}));
    EXPECT_EQ(m_effects.plays[1].joint, -1); // no model: a world placement
    // Each request is moved in the same update that started it, so one update already gives two
    // moves and the second brings the total to four.
    EXPECT_EQ(m_effects.moves, (std::vector<std::uint16_t>{300, 400}));
    actor.effect.Update(); // kept: moved, not played again
    EXPECT_EQ(m_effects.plays.size(), 2u);
    EXPECT_EQ(m_effects.moves.size(), 4u);
    actor.action.specialIds[0] = 2860;
    actor.effect.Update();
    EXPECT_EQ(m_effects.stops, (std::vector<std::pair<std::uint16_t, bool>>{{300, false}}));
    // Only request 2 still runs, as request 0 was stopped above, so Term adds one stop. It goes
    // through the kept handles and not through the owner.
    actor.effect.Term();
    EXPECT_EQ(m_effects.stops.size(), 2u);
    EXPECT_TRUE(m_effects.stopAll.empty()); // the base Term is not run
}

TEST_F(EffectModulesTest, ATalkingCharacterRefreshesItsTalkOrLetsGoOfItsEffect) {
    FxActor<CVeskModuleEffectHumanTalk> actor;
    Effect::SActionEffectParam request;
    actor.effect.m_talkEffect = m_effects.Play(500, request, -1);
    actor.effect.Update();
    EXPECT_EQ(actor.status.talkRefreshes, 1u);
    actor.status.SetState(actorstate::kPlayerControlled); // a player's: neither
    actor.effect.Update();
    EXPECT_EQ(actor.status.talkRefreshes, 1u);
    EXPECT_TRUE(m_effects.stops.empty());
    actor.model.shown = false;
    actor.effect.Update();
    EXPECT_EQ(m_effects.stops, (std::vector<std::pair<std::uint16_t, bool>>{{500, false}}));
    EXPECT_EQ(actor.effect.m_talkEffect, nullptr);
    // The pointer was cleared when the model was hidden, so Term finds nothing of its own to stop
    // and the count stays at one. The stop by owner still follows.
    actor.effect.Term();
    EXPECT_EQ(m_effects.stops.size(), 1u);
    EXPECT_EQ(m_effects.stopAll, std::vector<std::int32_t>{7});
}

TEST_F(EffectModulesTest, AWeaponEventGoesFromTheHumansPendingListToTheWeaponsEntry) {
    FxActor<CVeskModuleEffectHuman> human;
    human.status.SetState(actorstate::kPlayerControlled);
    std::vector<FxEvent> events = {FxEvent(60, 0, 20), FxEvent(61, 2, 30)};
    // Byte 29 decides who plays the event: with a weapon's attach id in it the human only queues
    // the event's index, which has to be read back and prepared before a weapon can play it.
    events[0].bytes[29] = 4; // aimed at the weapon of attach id 4
    events[0].bytes[26] = 0xFF;
    events[0].bytes[52] = 9;
    events[0].Put(48, 5);
    events[1].bytes[29] = 4; // starts outside this frame's window
    UseEvents(events, 0.5f, 1.0f);
    human.effect.Update();
    EXPECT_TRUE(m_effects.plays.empty()); // not the human's to play
    ASSERT_EQ(human.effect.CountPendingEvents(), 1u);
    const std::int32_t index = human.effect.GetPendingEvent(0);
    EXPECT_EQ(index, 0);
    // The two results have different uses. The entry carries what must last, such as remaining
    // time, keys and the stop rule, while the event carries what is needed for the play itself,
    // such as id and joint.
    SEffectEntry prepared;
    SWeaponEvent event;
    EXPECT_FALSE(human.effect.PrepareWeaponEvent(index, &prepared, &event, 5)); // another weapon
    EXPECT_FALSE(human.effect.PrepareWeaponEvent(1, &prepared, &event, 4));     // out of its window
    EXPECT_FALSE(human.effect.PrepareWeaponEvent(2, &prepared, &event, 4));     // past the list
    ASSERT_TRUE(human.effect.PrepareWeaponEvent(index, &prepared, &event, 4));
    EXPECT_EQ(event.effectId, 60);
    EXPECT_EQ(event.joint, 3);
    EXPECT_FALSE(event.keyed);
    EXPECT_EQ(prepared.stopAtOnce, 1);
    // 20 - 0.5, with no step taken off: preparing an entry does not run its countdown.
    EXPECT_FLOAT_EQ(prepared.remaining, 19.5f);
    EXPECT_EQ(prepared.keyA, 5);
    EXPECT_EQ(prepared.parameter, 9);

    FxActor<CVeskModuleEffectWeapon, CVeskModuleStatusWeaponCommon> weapon(39, 900);
    weapon.status.m_attachId = 3;
    // The slot is only found here, not reserved. It counts as taken once it holds a handle, which
    // is why the next search after the play returns the entry behind it.
    SEffectEntry* entry = weapon.effect.GetFreeEntry();
    *entry = prepared;
    weapon.effect.PlayWeaponEvent(event.effectId, entry, event); // names another weapon
    EXPECT_TRUE(m_effects.plays.empty());
    weapon.status.m_attachId = 4;
    weapon.effect.PlayWeaponEvent(event.effectId, entry, event);
    ASSERT_EQ(m_effects.plays.size(), 1u);
    EXPECT_EQ(m_effects.plays[0].owner, 900);
    EXPECT_EQ(m_effects.plays[0].joint, 3);
    EXPECT_EQ(m_effects.plays[0].attach, &weapon.model);
    // Byte 52 of the event has come all the way through: it went into the prepared entry as the
    // parameter and reaches the manager as the request's word.
    EXPECT_EQ(m_effects.plays[0].word, 9u);
    EXPECT_NE(entry->handle, nullptr);
    EXPECT_EQ(weapon.effect.GetFreeEntry(), entry + 1);
}

// A carried weapon as its pair sees it: set up, of a weapon kind, answering attach id 4.
class FxCarriedWeapon : public FxActor<CVeskModuleEffectWeapon, CVeskModuleStatusWeaponCommon> {
public:
    explicit FxCarriedWeapon(std::int32_t kind = 41) : FxActor(kind, 900) {
        Init();
        status.m_attachId = 4;
    }
};

// Entry 3 is filled by hand with keys 5 and 6, apart from entry 0, where the new effect will land.
// A refresh and a fresh play can then be told apart in the same frame.
TEST_F(EffectModulesTest, TheBearersWeaponEventsArePlayedRefreshedAndEndedOnItsWeapon) {
    FxActor<CVeskModuleEffectHuman> human;
    human.status.SetState(actorstate::kPlayerControlled);
    FxCarriedWeapon weapon;
    CVeskPairLv1AttachWeapon pair;
    pair.SetFirstActor(&human);
    pair.SetSecondActor(&weapon);
    // A keyed event refreshes the weapon's entry of its keys and plays nothing.
    Effect::SActionEffectParam request;
    SEffectEntry& kept = weapon.effect.GetEntry(3);
    kept.handle = m_effects.Play(70, request, -1);
    kept.keyA = 5;
    kept.keyB = 6;
    kept.remaining = 1.0f;
    std::vector<FxEvent> events = {FxEvent(60, 0, 20), FxEvent(61, 0, 40), FxEvent(62, 0, 20)};
    for (FxEvent& e : events) e.bytes[29] = 4;
    events[1].bytes[30] = 1;
    events[1].Put(32, 5);
    events[1].Put(40, 6);
    // Comes after the loop that gives every event attach id 4. The human queues this one as well,
    // as the count of three shows; it is the hand-over that leaves it out for this weapon.
    events[2].bytes[29] = 3; // another weapon's
    UseEvents(events, 0.5f, 1.0f);
    human.effect.Update();
    ASSERT_EQ(human.effect.CountPendingEvents(), 3u);
    // Drops the play of effect 70 made while setting up, so the list below holds what the pair
    // alone has requested.
    m_effects.plays.clear();
    pair.EndFrame();
    EXPECT_EQ(PlayedIds(), std::vector<std::int32_t>{60});
    const SEffectEntry& played = weapon.effect.GetEntry(0);
    ASSERT_NE(played.handle, nullptr);
    // The keyed event ends at 40 and the clock is 0.5, so the single frame that was left becomes
    // 39.5.
    EXPECT_FLOAT_EQ(kept.remaining, 39.5f);
    EXPECT_EQ(kept.nodeId, 5u);
    // Both ran on: their fresh marks are cleared for the next frame.
    EXPECT_EQ(played.fresh, 0);
    EXPECT_EQ(kept.fresh, 0);
    EXPECT_TRUE(m_effects.stops.empty());
    // The bearer leaves the node: its weapon's effects of that node end.
    UseNoEvents();
    // Has to follow UseNoEvents, which puts the list back on node 5. Node 6 is what tells the
    // weapon that its bearer has moved on, so entries marked with node 5 end.
    g_fxList.nodeId = 6;
    human.effect.Update();
    pair.EndFrame();
    EXPECT_EQ(m_effects.stops.size(), 2u);
    EXPECT_EQ(weapon.effect.GetEntry(0).handle, nullptr);
    EXPECT_EQ(weapon.effect.GetEntry(3).handle, nullptr);
    EXPECT_EQ(weapon.effect.GetEntry(3).nodeId, 0xFFFFFFFFu);
}

TEST_F(EffectModulesTest, NoWeaponEventIsHandedOverToAnEffectlessWeaponFromACloneOrWithoutAFreeEntry) {
    std::vector<FxEvent> events = {FxEvent(60, 0, 20)};
    events[0].bytes[29] = 4;
    UseEvents(events, 0.5f, 1.0f);
    struct Case {
        std::int32_t bearerKind;
        std::int32_t weaponKind;
        bool full;
        bool played;
    } cases[] = {{0, 41, false, true}, {0, 36, false, false}, {26, 41, false, false}, {0, 41, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bearerKind << " " << c.weaponKind << " " << c.full);
        FxActor<CVeskModuleEffectHuman> human(c.bearerKind);
        human.status.SetState(actorstate::kPlayerControlled);
        FxCarriedWeapon weapon(c.weaponKind);
        Effect::SActionEffectParam request;
        // Does nothing unless the case asks for a full weapon. A handle in each entry is enough to
        // make the search for a free one fail.
        for (std::uint32_t i = 0; c.full && i < CVeskModuleEffectWeapon::kEntries; ++i)
            weapon.effect.GetEntry(i).handle = m_effects.Play(80, request, -1);
        CVeskPairLv1AttachWeapon pair;
        pair.SetFirstActor(&human);
        pair.SetSecondActor(&weapon);
        human.effect.Update();
        m_effects.plays.clear();
        pair.EndFrame();
        EXPECT_EQ(!m_effects.plays.empty(), c.played);
        // The recorder is shared by all cases while the actors are built anew, so entries and
        // slots are let go here. Otherwise the handles of the full case would still be in use in
        // whatever runs next.
        for (std::uint32_t i = 0; i < CVeskModuleEffectWeapon::kEntries; ++i) weapon.effect.GetEntry(i).Free();
        for (Effect::EffectHandle& h : m_effects.handles) h.id = 0xFFFF;
    }
}

TEST_F(EffectModulesTest, ItemsShowByKindAndMoneyShowsNothing) {
    // The reward manager is a system-heap singleton: a small heap for its life here.
    constexpr std::size_t kHeapSize = 1 << 20;
    // The size has to be a multiple of the alignment for aligned_alloc, and 1048576 is one of 64.
    // The heap must be initialised before the manager is created on it.
    void* heap = std::aligned_alloc(64, kHeapSize);
    ASSERT_TRUE(SystemHeap::Instance().Initialize(heap, kHeapSize));
    CRewardManager::Create();
    ASSERT_NE(CRewardManager::GetInstance(), nullptr);
    CRewardManager& rewards = *CRewardManager::GetInstance();
    rewards.Reset();
    const struct {
        std::uint8_t kind;
        std::uint8_t forced;
        std::vector<std::int32_t> ids;
    } cases[] = {{0, 1, {740, 741}}, {0, 0, {}}, {5, 0, {748}}, {17, 0, {611}}, {3, 0, {740, 741}}};
    // (A kind-0 item's landing effect needs the settle speed of block 2 word 244, which
    // is absent here: a still item of speed 0 is not slower than 0.)
    for (const auto& c : cases) {
        // Slot 9 is written first and then named by the actor's m_itemIndex, which is how the
        // module finds the record. The actor is new in each case, so that having shown once does
        // not carry over.
        CRewardItem* item = rewards.GetItem(9);
        item->kind = c.kind;
        item->forcedFlag = c.forced;
        FxActor<CVeskModuleEffectItem, CVeskModuleStatusItem> actor(77, 1070);
        actor.status.m_itemIndex = 9;
        m_effects.plays.clear();
        actor.effect.Update();
        actor.effect.Update(); // each shows once
        EXPECT_EQ(PlayedIds(), c.ids) << int(c.kind) << " " << int(c.forced);
    }
    // Taken down in the reverse order: the manager lives in the heap, and the heap in this block,
    // so freeing the memory earlier would pull it from under both.
    CRewardManager::Destroy();
    SystemHeap::Reset();
    std::free(heap);
}

TEST_F(EffectModulesTest, GroundEffectsOfProjectilesTakeTheGroundsVariant) {
    struct GroundWorld : IActionWorld {
        std::int32_t GetGroundKind(const Vector4&) const override { return kind; }
        // A simple rule that makes the ground visible in the id: 1950 on kind 2 becomes 1950 + 200
        // = 2150, while kind 0 leaves it at 1950. Effect 1000 keeps its id on the same ground, so
        // it was not mapped.
        std::int32_t MapGroundEffect(std::int32_t id, std::int32_t groundKind) const override {
            return id + 100 * groundKind;
        }
        std::int32_t kind = 0;
    } world;
    SetActionWorld(&world);
    FxActor<CVeskModuleEffectObject> actor(47, 800);
    actor.effect.PlayMainEffect(0, 1950, &actor.position, 1.0f, false, nullptr, nullptr);
    world.kind = 2;
    actor.effect.PlayMainEffect(1, 1950, &actor.position, 1.0f, false, nullptr, nullptr);
    actor.effect.PlayMainEffect(1, 1000, &actor.position, 1.0f, false, nullptr, nullptr); // not category 3
    EXPECT_EQ(PlayedIds(), (std::vector<std::int32_t>{1950, 2150, 1000}));
    actor.effect.Term();
    // Two stops for three plays, because the last two used the same slot 1. Term also sets the
    // kept ids to -1, so an ended effect is not taken for a running one.
    EXPECT_EQ(m_effects.stopsById.size(), 2u);
    EXPECT_EQ(actor.effect.m_mainIds[0], -1);
}

// A projectile's main effects from its parameter record, beside a real owner unit.
class ObjectEffectTest : public ActionSystemTest {
protected:
    // The action system has to be up before a unit can be made in it. The record names one main
    // effect, category 0 number 5, and a size of 20 tenths, so 2.0; the object reads it through a
    // pointer into this fixture.
    void SetUp() override {
        ActionSystemTest::SetUp();
        InitActionSystem();
        SetActionEffects(&m_effects);
        m_owner = MakeUnit(12, 3);
        ASSERT_NE(m_owner, nullptr);
        m_record.effectSizeTenths = 20;
        m_record.effectScaleTenths = 15;
        m_record.mainEffectNumber[0] = 5;
        m_record.mainEffectCategory[0] = 0;
        m_object.status.BindOwnerActor(m_owner);
        m_object.action.record = &m_record;
    }
    // The recorder is taken out first, so nothing the units do while the system is torn down can
    // reach it.
    void TearDown() override {
        SetActionEffects(nullptr);
        ActionSystemTest::TearDown();
    }
    // The x scale of the last placement started and of the last move.
    float PlayedScale() const { return m_effects.plays.back().placement.m[0][0]; }

    RecordingEffects m_effects;
    SAttackRecordView m_record;
    CVeskDataBase* m_owner = nullptr;
    // Declared after the record and the recorder, so it is destroyed before them and its pointer
    // to the record stays good for its whole life.
    FxActor<CVeskModuleEffectObject, CVeskModuleStatusObject> m_object{47, 800};
};

TEST_F(ObjectEffectTest, AnObjectOfAnActorNoPlayerControlsShowsItsEffectsAtSixTenths) {
    m_object.action.m_requestFlags = 1; // the start frame
    m_object.effect.Update();
    ASSERT_EQ(m_effects.plays.size(), 1u); // the second main effect names none
    EXPECT_EQ(m_effects.plays[0].id, 5);
    EXPECT_FLOAT_EQ(PlayedScale(), 2.0f * 0.6f);
    // With the start flag gone the effect is kept and moved by owner and id. The move carries a
    // full placement, so the reduced scale of 2.0 * 0.6 = 1.2 has to be applied again each time.
    m_object.action.m_requestFlags = 0;
    m_object.effect.Update();
    ASSERT_EQ(m_effects.movesById.size(), 1u);
    EXPECT_FLOAT_EQ(m_effects.lastMove.m[0][0], 2.0f * 0.6f);
    // The owner now controlled by a player: full size from the next start.
    m_owner->GetStatusModule()->SetState(actorstate::kPlayerControlled);
    m_object.action.m_requestFlags = 1;
    m_object.effect.Update();
    EXPECT_FLOAT_EQ(PlayedScale(), 2.0f);
    // Without a size the scale stays 1, whoever owns it.
    m_owner->GetStatusModule()->ClearState(actorstate::kPlayerControlled);
    m_record.effectSizeTenths = 0;
    // The start flag is still set from above, so this update starts the effect again and the scale
    // can be read from a new play. The factor 0.6 belongs to the size: without one the result is
    // 1, not 0.6.
    m_object.effect.Update();
    EXPECT_FLOAT_EQ(PlayedScale(), 1.0f);
}

TEST_F(ObjectEffectTest, AWeaponsAuraOfItsKindFollowsItsWieldersCondition) {
    struct AuraWorld : IActionWorld {
        // The wielder, unit 3, has slot 30 and everyone else 536. Conditions and flags are
        // answered for slot 30 alone, so the aura can appear only if the weapon asks about its
        // wielder and not about itself.
        std::uint32_t GetArmySlotOfUnit(std::uint32_t unit) const override { return unit == 3 ? 30 : 536; }
        bool HasArmyCondition(std::uint32_t slot, std::int32_t kind) const override {
            return slot == 30 && conditions.count(kind) != 0;
        }
        bool GetArmyFlags(std::uint32_t slot, std::uint64_t* flags) const override {
            *flags = slot == 30 ? armyFlags : 0;
            return slot == 30;
        }
        std::set<std::int32_t> conditions;
        std::uint64_t armyFlags = 0;
    } world;
    SetActionWorld(&world);
    CAllWeaponFixData::Create();
    CWeaponFixData records[2];
    for (std::uint16_t i = 0; i < 2; ++i) {
        records[i].Reset();
        // Record 3 gets weapon type 1 and record 4 type 2. By changing m_weaponFixId from 3 to 4
        // the test turns the same weapon into one of the other aura kind.
        records[i].id = static_cast<std::uint16_t>(3 + i);
        records[i].weaponType = static_cast<std::int8_t>(1 + i); // aura kinds 1 and 2
    }
    fixtures::Bytes bytes = fixtures::WriteRecord(records[0]);
    fixtures::Append(bytes, fixtures::WriteRecord(records[1]));
    ASSERT_TRUE(fixtures::ReadInto(*CAllWeaponFixData::GetInstance(), bytes));
    FxActor<CVeskModuleEffectWeapon, CVeskModuleStatusWeaponCommon> weapon(39, 900);
    weapon.status.SetOwner(m_owner);
    weapon.status.m_weaponFixId = 3;
    weapon.effect.Update();
    EXPECT_TRUE(m_effects.plays.empty());
    // Condition 21 is the one that counts for kind 1: when it alone is taken away below, the aura
    // ends although 44 is still there. The second update shows that a running aura is not started
    // again.
    world.conditions = {21, 44};
    weapon.effect.Update();
    weapon.effect.Update();
    ASSERT_EQ(m_effects.plays.size(), 1u);
    EXPECT_EQ(m_effects.plays[0].id, 845);
    EXPECT_EQ(m_effects.plays[0].joint, 1);
    world.conditions = {44};
    weapon.effect.Update();
    EXPECT_EQ(m_effects.stopsById, (std::vector<std::pair<std::int32_t, std::int32_t>>{{900, 845}}));
    // Kind 2 wants condition 44 and the unit's flag 57 together.
    weapon.status.m_weaponFixId = 4;
    weapon.effect.Update();
    EXPECT_EQ(m_effects.plays.size(), 1u);
    // Condition 44 has been on since before, and the update just above played nothing with it
    // alone. Adding the flag is the one change, so it completes the pair.
    world.armyFlags = std::uint64_t{1} << 57;
    weapon.effect.Update();
    ASSERT_EQ(m_effects.plays.size(), 2u);
    EXPECT_EQ(m_effects.plays[1].id, 2617);
    CAllWeaponFixData::Destroy();
    // The world is a local of this test and the fixture's own TearDown resets just the effects, so
    // the pointer is cleared here while the world still exists.
    SetActionWorld(nullptr);
}

} // namespace
