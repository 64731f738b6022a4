/*
 * Drives a motion-node controller frame by frame, or one step at a time, against a world whose
 * answers are plain members that a test sets. SetUp installs the world and joins status, model and
 * motion to the controller; a test then loads a cartridge, enters a node and calls Frame or a
 * single controller method. Effects come back through the world's words, lists and counters and
 * through the controller's request and state bits. UseActor swaps the plain status for that of a
 * real actor when an event needs the action system.
 */
#pragma once
// A motion-node controller over a one-node-or-more cartridge from the fixture writer,
// with a unit status, a clock-running motion module and a battle world that answers
// what a test sets and counts what the controller tells it. The world's counters are
// atomic and its queue is locked, so actor jobs may call it at once.
#include "game/action/actions/MotionNodeController.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/model/ModelModules.h"
#include "game/data/GameParameterBlocks.h"
#include "tests/game/action/ActorFixture.h"
#include "tests/game/action/RecordingActors.h"
#include "tools/fixtures/MotionCartridgeWriter.h"
#include "tests/game/action/MotionNodeLoad.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

// The 64-bit one allows bits above 31, such as 39; n must stay below 64.
constexpr std::uint64_t FrameBit(std::uint32_t n) { return std::uint64_t{1} << n; }

// Unit n stands for army slot n (and army index n).
class FrameWorld : public IActionWorld {
public:
    // Units from 316 up belong to no army and get 536, one past the last slot. The slot checks
    // below refuse that value, so such a unit never indexes the flag array.
    std::uint32_t GetArmySlotOfUnit(std::uint32_t actorIndex) const override {
        return actorIndex < 316 ? actorIndex : 536;
    }
    std::uint32_t GetArmyIndexOfSlot(std::uint32_t armySlot) const override { return armySlot; }
    std::int32_t GetArmyActorId(std::uint32_t armySlot) const override { return static_cast<std::int32_t>(armySlot); }
    bool GetArmyFlags(std::uint32_t armySlot, std::uint64_t* flags) const override {
        // On false the output word is left as it was.
        if (armySlot >= 536) return false;
        *flags = armyFlags[armySlot].load();
        return true;
    }
    void SetArmyFlags(std::uint32_t armySlot, std::uint64_t mask) override {
        // A single atomic step, so bits set by two threads at the same moment both survive; a
        // separate load and store could lose one.
        if (armySlot < 536) armyFlags[armySlot].fetch_or(mask);
    }
    void ClearArmyFlags(std::uint32_t armySlot, std::uint64_t mask) override {
        if (armySlot < 536) armyFlags[armySlot].fetch_and(~mask);
    }
    bool TakeArmyFlags(std::uint32_t armySlot, std::uint64_t mask) override {
        // fetch_and returns the old word, so testing and clearing are one step, and of two threads
        // taking the same bit only one gets true. With flags 0b0110 and mask 0b0010 the answer is
        // true and 0b0100 remains. If the mask has several bits, one that was set is enough for
        // true, and all of them are cleared.
        return armySlot < 536 && (armyFlags[armySlot].fetch_and(~mask) & mask) != 0;
    }
    std::int32_t GetHpByActorIndex(std::uint32_t) const override { return hp; }
    std::int32_t GetMaxHpByActorIndex(std::uint32_t) const override { return maxHp; }
    bool IsSkillLearnedByActor(std::int32_t skillId, std::uint32_t) const override {
        // The range is tested before the table is read, so -1 or 255 simply counts as not learned.
        return skillId >= 0 && skillId < 250 && learned[skillId];
    }
    float GetSceneFadeLength(std::uint32_t) const override { return sceneFadeLength; }
    bool GetArmyTimer(std::uint32_t armySlot, SArmyTimer* timer) const override {
        // Negative seconds mean that there is no timer, which is the default state.
        if (armySlot >= 536 || armyTimerSeconds < 0.0f) return false;
        timer->seconds = armyTimerSeconds;
        timer->set = 1;
        timer->groupSlot = 0;
        timer->groupState = 0;
        timer->secondGroupIndex = 0;
        return true;
    }
    bool GetParagraphSignalWord(std::uint32_t* word) const override {
        *word = signalWord;
        return true;
    }
    bool GetAlgArmy(std::uint32_t armyIndex, SAlgArmyView* view) const override {
        // With the default target of 536 no army is reported as grouped. Once a target is set,
        // every army shares it.
        if (armyIndex >= 536 || leaderTargetSlot >= 536) return false;
        view->grouped = 1;
        view->leaderTargetSlot = leaderTargetSlot;
        return true;
    }
    // Never writes more than max ids and returns the number written, not the number available.
    std::uint32_t GetDropPoints(std::int32_t* ids, std::uint32_t max) const override {
        std::uint32_t n = 0;
        for (std::int32_t id : dropPoints)
            if (n < max) ids[n++] = id;
        return n;
    }
    void QueueBattleObject(std::uint32_t unitSlot, const Vector4& position, std::int32_t objectId) override {
        // push_back may move the whole vector, so jobs adding objects at once have to take turns.
        // The lock guards the adding only; a test reads the list once no job is running.
        std::lock_guard<std::mutex> guard(queueLock);
        queued.push_back({unitSlot, position, objectId});
    }
    void SetBattleEnvRequestBit(std::uint32_t word, std::uint32_t bit) override {
        // Only two words exist and the mask folds the index onto them, so word 2 lands in word 0.
        // The bit must be below 64.
        envRequests[word & 1u].fetch_or(std::uint64_t{1} << bit);
    }
    void SetBattleEnvFlags(std::uint64_t mask) override { envFlags.fetch_or(mask); }
    void ClearBattleEnvFlags(std::uint64_t mask) override { envFlags.fetch_and(~mask); }
    bool GetBattleEnvFlags(std::uint64_t* flags) const override {
        *flags = envFlags.load();
        return true;
    }
    bool MayDefeatUnitNow(std::uint32_t) const override { return mayDefeat; }
    void ReportUnitDefeat(std::uint32_t, std::int32_t) override { ++defeatReports; }
    bool GetDirectorTintEntry(std::uint32_t id, STintEntry* entry) const override {
        // find is used because operator[] is not allowed on a const map and would add an entry for
        // an unknown id.
        const auto found = tints.find(id);
        if (found == tints.end()) return false;
        *entry = found->second;
        return true;
    }
    void Shake(std::uint32_t, std::int32_t, const Vector4&, float, bool) override { ++shakes; }
    std::int32_t GetViewTarget(std::uint32_t) const override { return viewTarget; }
    std::uint16_t GetCollisionObjectTagValue(std::uint32_t objectId) const override {
        // Object 12 is the only one that answers with the actor; other ids get 0xFFFF.
        return objectId == 12 ? lockedActor : 0xFFFF;
    }
    void RestartHudBlink() override { ++hudBlinks; }
    bool IsScreenFadeRunning() const override { return fadeRunning; }
    void StartFade(std::int32_t kind, float, std::int32_t) override { fades.push_back(kind); }
    void ShowTextId(std::int32_t textId) override { texts.push_back(textId); }
    void NotifyAiCue(std::uint32_t, std::int32_t cueType) override { cues.push_back(cueType); }
    // The map is sorted, so ids come out in ascending order whatever the order of insertion. The
    // result is capped at max.
    std::uint32_t GetActivePartSwaps(std::uint32_t, std::int32_t, std::int32_t* ids, std::uint32_t max) const override {
        std::uint32_t n = 0;
        for (const auto& swap : partSwaps)
            if (n < max) ids[n++] = swap.first;
        return n;
    }
    bool GetPartSwapRecord(std::int32_t id, SPartSwapRecord* record) const override {
        const auto found = partSwaps.find(id);
        if (found == partSwaps.end()) return false;
        *record = found->second;
        return true;
    }
    std::int32_t GetCostumeValue(const CUnitKey&) const override { return costume; }
    std::int32_t GetMpByActorIndex(std::uint32_t) const override { return mp; }
    // A cost arrives as a negative amount: 10 MP with -5 leaves 5. Nothing is clamped at 0, so the
    // caller must check first whether the cost can be paid.
    void AddMpByActorIndex(std::uint32_t, std::int32_t amount) override { mp += amount; }
    void AddPlayRecordSkillUse() override { ++skillUses; }
    void RequestTrophyUnlock(std::int32_t trophy) override { trophies.push_back(trophy); }
    std::int32_t GetArmyBattleEntryClass(std::uint32_t) const override { return entryClass; }
    bool GetUnitKeyOfUnit(std::uint32_t actorIndex, CUnitKey* key) const override {
        // The same limit as for army slots: no key for units from 316 up, and the output stays
        // unchanged.
        if (actorIndex >= 316) return false;
        *key = CUnitKey::Make(static_cast<std::uint16_t>(actorIndex), 0);
        return true;
    }
    std::int32_t GetControllingPlayerIndex(const CUnitKey&) const override { return controllingPlayer; }
    std::int32_t GetMaxArmyConditionValue(std::uint32_t, std::int32_t kind) const override {
        // Only kind 17 can be given a value, and it holds for every army.
        return kind == 17 ? condition17Value : 0;
    }

    // Filled by a braced list in QueueBattleObject, so the order of the fields has to match the
    // order there.
    struct Queued {
        std::uint32_t unitSlot;
        Vector4 position;
        std::int32_t objectId;
    };
    std::atomic<std::uint64_t> armyFlags[536] = {};
    std::atomic<std::uint64_t> envRequests[2] = {};
    std::atomic<std::uint64_t> envFlags{0};
    // Atomic because events in both update threads raise it. Members such as skillUses, mp and the
    // lists of texts and cues have no such protection, so calls that change them belong on one
    // thread.
    std::atomic<std::uint32_t> shakes{0};
    std::atomic<std::uint32_t> hudBlinks{0};
    std::mutex queueLock;
    std::vector<Queued> queued;
    std::vector<std::int32_t> dropPoints;
    std::vector<std::int32_t> fades;
    std::vector<std::int32_t> texts;
    std::vector<std::int32_t> cues;
    std::map<std::uint32_t, STintEntry> tints;
    std::map<std::int32_t, SPartSwapRecord> partSwaps;
    bool learned[250] = {};
    bool mayDefeat = false;
    bool fadeRunning = false;
    std::uint32_t defeatReports = 0;
    std::uint32_t leaderTargetSlot = 536;
    std::uint32_t signalWord = 0;
    std::int32_t hp = 100;
    std::int32_t maxHp = 100;
    std::int32_t costume = -1;
    std::int32_t entryClass = 0;
    std::int32_t condition17Value = 0;
    std::int32_t controllingPlayer = -1;
    std::int32_t mp = 0;
    std::int32_t viewTarget = -1;
    std::uint16_t lockedActor = 0xFFFF;
    std::uint32_t skillUses = 0;
    std::vector<std::int32_t> trophies;
    float sceneFadeLength = 0.0f;
    float armyTimerSeconds = -1.0f;
};

// A timed event record: start, kind, length, p0..p4.
inline fixtures::Bytes NodeEvent(std::uint16_t start, std::uint8_t kind, std::uint16_t length,
                                 std::initializer_list<std::uint8_t> p = {}) {
    // Byte 3 stays 0, and so do the parameters that are not given. Where an event takes 255 as
    // none, the test has to pass it.
    fixtures::Bytes bytes(12, 0);
    // Low byte first: a start of 300 is stored as 0x2C, 0x01.
    bytes[0] = static_cast<std::uint8_t>(start);
    bytes[1] = static_cast<std::uint8_t>(start >> 8);
    bytes[2] = kind;
    bytes[4] = static_cast<std::uint8_t>(length);
    bytes[5] = static_cast<std::uint8_t>(length >> 8);
    std::size_t i = 6;
    // Parameters fill bytes 6 to 11, so the list may hold at most six values; the index is not
    // checked.
    for (std::uint8_t value : p) bytes[i++] = value;
    return bytes;
}

// A node record with the header bytes the writer leaves 0 set: no cues, no homing.
inline fixtures::Bytes FrameNodeRecord(const fixtures::MotionNodeFields& fields) {
    fixtures::Bytes record = fixtures::MotionNodeRecord(fields);
    // Fixes the size first, so that the offsets below exist whatever length the writer returned.
    record.resize(64);
    // Four two-byte fields become 0xFFFF, the mark for none, because a 0 there would count as a
    // real value.
    for (std::size_t at : {36u, 38u, 46u, 58u}) record[at] = record[at + 1] = 0xFF;
    record[54] = 4; // no loop range
    return record;
}

class MotionNodeFrameTest : public ActionSystemTest {
protected:
    void SetUp() override {
        ActionSystemTest::SetUp();
        SetActionWorld(&m_world);
        // Unit 5 also means army slot 5 in FrameWorld, which is where tests look for its army
        // flags.
        m_status.SetIdentity(nullptr, 0, 5, 0);
        m_ctl.m_status = &m_status;
        m_ctl.m_model = &m_model;
        m_model.m_motion = &m_motion;
    }
    void TearDown() override {
        SetActionWorld(nullptr);
        // The blocks exist only if a test called SetCommonWord, hence the check.
        if (GameParameterBlocks::GetInstance() != nullptr) GameParameterBlocks::Destroy();
        ActionSystemTest::TearDown();
    }
    static void SetCommonWord(std::uint32_t word, std::int32_t value) {
        // Created on first use, so tests that need no parameters run without the blocks. Further
        // calls write into the same block and keep the words set before.
        if (GameParameterBlocks::GetInstance() == nullptr) GameParameterBlocks::Create();
        const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(2))[word] = value;
    }
    void Load(const fixtures::MotionCartridgeWriter& writer) { ASSERT_TRUE(LoadMotionNodes(m_ctl, m_set, m_bytes, writer)); }
    void Enter(std::int32_t node, float clock, float step) { EnterMotionNode(m_ctl, node, clock, step); }
    // One frame as the actor update runs it, without the input and movement steps.
    void Frame() {
        // The same motion module goes through ApplyMotion before UpdateFromMotion, so the last
        // call sees what the controller did to it in this frame.
        m_ctl.Update(1);
        m_ctl.UpdateAfterInput(0);
        m_ctl.ApplyMotion(&m_motion, false);
        m_ctl.UpdateFromMotion(&m_motion);
    }
    // A unit actor of the action system whose status the controller uses.
    CVeskDataBase* UseActor(std::int32_t id) {
        // The factory has to be in place before the unit is made, since the actors come from it.
        Actors().SetActorFactory(&RecordingActorFactory());
        InitActionSystem();
        CVeskDataBase* actor = MakeUnit(0, id);
        // From here on the controller writes to the actor's status, so checks on m_status no
        // longer see its effects.
        m_ctl.m_status = actor->GetStatusModule();
        return actor;
    }
    // Reads the controller's word directly, so it shows what the last call left there. The tests
    // use it for bits such as 51, 52 and 58.
    bool Request(std::uint32_t bit) const { return ((m_ctl.m_requestFlags >> bit) & 1u) != 0; }
    bool State(std::uint32_t bit) const { return ((m_ctl.m_stateFlags >> bit) & 1u) != 0; }

    FrameWorld m_world;
    fixtures::Bytes m_bytes;
    CVeskMotionCartridgeData m_set;
    CVeskModuleStatusUnitCommon m_status;
    CVeskModuleModelBase m_model;
    CVeskModuleMotionInter m_motion;
    // Last in the list and so destroyed first, before the status, model and cartridge it points
    // to.
    CVeskModuleActionMotNode m_ctl;
};
