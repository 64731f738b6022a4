#pragma once
// A motion-node controller over a cartridge from the fixture writer, with a unit
// status, an input module, a position module that records what the controller asks of
// it, a world that records the army and party calls, and the common action parameters.
#include "game/action/actions/ActionModules.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/actions/MotionNodeHooks.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/StatusUnit.h"
#include "game/data/GameParameterBlocks.h"
#include "tools/fixtures/MotionCartridgeWriter.h"
#include "tests/game/action/MotionNodeLoad.h"
#include "tests/game/action/ActorFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace motfix {

using fixtures::Bytes;
using fixtures::MotionCartridgeWriter;
using fixtures::MotionLinkFields;
using fixtures::MotionNodeFields;

// Radians in one degree, so 90 * kDeg is about 1.5708.
constexpr float kDeg = 0.017453292f;

// Low byte first: 0x1234 at offset 10 stores 0x34 in byte 10 and 0x12 in byte 11. The index is
// unchecked, so the buffer must already reach past the last byte written; the wider forms below
// share this rule.
inline void PutU16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void PutU64(Bytes& b, std::size_t at, std::uint64_t v) {
    for (std::size_t i = 0; i < 8; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A node record: the writer's fields, then bytes patched by offset.
struct NodeBytes {
    explicit NodeBytes(const MotionNodeFields& fields) : bytes(fixtures::MotionNodeRecord(fields)) {}
    // Offsets count from the start of the record. The setters return the object itself so that
    // patches can be chained, and a later patch wins over an earlier one at the same offset.
    NodeBytes& U8(std::size_t at, std::uint8_t v) {
        bytes[at] = v;
        return *this;
    }
    NodeBytes& U16(std::size_t at, std::uint16_t v) {
        PutU16(bytes, at, v);
        return *this;
    }
    NodeBytes& U32(std::size_t at, std::uint32_t v) {
        PutU32(bytes, at, v);
        return *this;
    }
    Bytes bytes;
};

// An attack entry (an event record of 192 bytes): off by default.
struct EntryBytes {
    // Zero would be a real frame or index in several fields, so those get all ones here while the
    // rest of the 192 bytes stay 0.
    EntryBytes() : bytes(192, 0) {
        PutU16(bytes, 10, 0xFFFF);
        PutU16(bytes, 12, 0xFFFF);
        bytes[17] = 0xFF; // no attach-point set
        PutU16(bytes, 110, 0xFFFF); // no weapon part
        bytes[95] = 0xFF;
        bytes[123] = 0xFF;
        bytes[142] = 0xFF;
        PutU16(bytes, 170, 0xFFFF);
    }
    // The interval is written on every call, so a second call without it puts byte 33 back to 0.
    EntryBytes& Window(std::uint16_t start, std::uint16_t end, std::uint8_t interval = 0) {
        PutU16(bytes, 10, start);
        PutU16(bytes, 12, end);
        bytes[33] = interval;
        return *this;
    }
    // Replaces the whole 64-bit word in bytes 0 to 7; bits from an earlier call are not kept.
    EntryBytes& FlagsA(std::uint64_t v) {
        PutU64(bytes, 0, v);
        return *this;
    }
    // Covers bytes 96 to 99, directly after byte 95, which keeps its 0xFF.
    EntryBytes& FlagsB(std::uint32_t v) {
        PutU32(bytes, 96, v);
        return *this;
    }
    EntryBytes& Byte(std::size_t at, std::uint8_t v) {
        bytes[at] = v;
        return *this;
    }
    Bytes bytes;
};

// Most overrides only write the call down and do not pass it on, so the speed changes asked for
// have no effect on the module. A test judges the requests themselves, in call order.
class RecordingPosition : public CVeskModulePositionBase {
public:
    void AddMoveTarget(const Vector4& v) override { velocities.push_back(v); }
    void DecaySpeed(float a, float b) override { Note("DecaySpeed", a, b); }
    void AccelerateSpeed(float a) override { Note("AccelerateSpeed", a, 0.0f); }
    void DecaySpeedByParameter(float a) override { Note("DecaySpeedByParameter", a, 0.0f); }
    void SettleVerticalSpeed(float a) override { Note("SettleVerticalSpeed", a, 0.0f); }
    void AccelerateFall(float a, bool mode1) override { Note("AccelerateFall", a, mode1 ? 1.0f : 0.0f); }
    void AccelerateRise(float a) override { Note("AccelerateRise", a, 0.0f); }
    void LiftMoveTargetToGround() override { Note("LiftMoveTargetToGround", 0.0f, 0.0f); }
    // The one noted call that also runs the base version, so the move target is really changed
    // here.
    void SnapMoveTargetToGround() override {
        Note("SnapMoveTargetToGround", 0.0f, 0.0f);
        CVeskModulePositionBase::SnapMoveTargetToGround();
    }
    Vector4 GetUpVector() const override { return up; }
    // One height answers for every mode.
    float GetGroundHeight(std::int32_t /*mode*/ = 0) const override { return m_groundHeight; }
    void SetGroundHeight(float h) override { m_groundHeight = h; }
    float m_groundHeight = 0.0f;
    // std::to_string prints six decimals, so an entry reads "DecaySpeed 1.000000 0.500000" and a
    // test has to match that text exactly. The parentheses make the right side a std::string
    // first; adding a literal straight to the char pointer would not compile.
    void Note(const char* name, float a, float b) { calls.push_back(name + (" " + std::to_string(a) + " " + std::to_string(b))); }
    // Adds up all move targets since the list was last cleared. The w component stays 0.
    Vector4 SumVelocity() const {
        Vector4 sum{0.0f, 0.0f, 0.0f, 0.0f};
        for (const Vector4& v : velocities) {
            sum.x += v.x;
            sum.y += v.y;
            sum.z += v.z;
        }
        return sum;
    }

    std::vector<Vector4> velocities;
    std::vector<std::string> calls;
    Vector4 up{0.0f, 1.0f, 0.0f, 0.0f};
};

// Unit n stands for army slot n.
class RecordingWorld : public IActionWorld {
public:
    std::uint32_t GetArmySlotOfUnit(std::uint32_t actorIndex) const override { return actorIndex; }
    bool GetArmyFlags(std::uint32_t, std::uint64_t* flags) const override {
        *flags = armyFlags;
        return true;
    }
    bool GetUnitKeyOfUnit(std::uint32_t, CUnitKey* key) const override {
        *key = CUnitKey{};
        return true;
    }
    // The three mode calls share one list, so their order relative to each other can be checked.
    void EndArmyCategory6Mode(std::uint32_t) override { calls.push_back("End6"); }
    void BeginArmyCategory14Mode(std::uint32_t) override { calls.push_back("Begin14"); }
    void EndArmyCategory14Mode(std::uint32_t) override { calls.push_back("End14"); }
    void SetArmyLastAttackNode(std::uint32_t, std::int32_t node) override { lastAttackNodes.push_back(node); }
    std::uint32_t FindNearbyPartyMember(std::uint32_t) const override { return partyMember; }
    void LinkUnitToPartyMember(std::uint32_t, std::uint32_t army) override { partyCalls.push_back(army); }
    void AddPlayRecordSkillUse() override { ++skillUses; }
    // Packs both numbers into one: chain 3 with value 1 becomes 31. This can be read back as long
    // as the value is a single digit from 0 to 9.
    void SetParagraphUnitFlag(const CUnitKey&, std::int32_t chain, std::int32_t value) override {
        paragraphFlags.push_back(chain * 10 + value);
    }
    void ShowSkillName(std::int32_t skill) override { shownSkills.push_back(skill); }
    // One kind at a time is held, for every army alike; the default of -1 matches no kind from 0
    // up.
    bool HasArmyCondition(std::uint32_t, std::int32_t kind) const override { return kind == heldCondition; }
    std::uint32_t GetArmyIndexOfSlot(std::uint32_t slot) const override { return slot; }
    std::int32_t GetArmyActorId(std::uint32_t slot) const override { return static_cast<std::int32_t>(slot); }
    bool GetAlgArmy(std::uint32_t, SAlgArmyView* view) const override {
        // On false the view is left untouched, so the caller may not read it.
        if (!algArmy) return false;
        *view = alg;
        return true;
    }
    bool GetMountTurnRecord(std::uint32_t, std::int16_t* turnSpeed, std::int8_t* arcByte) const override {
        *turnSpeed = mountTurnSpeed;
        *arcByte = mountArc;
        return true;
    }

    std::uint64_t armyFlags = 0;
    std::uint32_t partyMember = 536;
    std::int32_t heldCondition = -1;
    bool algArmy = false;
    SAlgArmyView alg;
    std::int16_t mountTurnSpeed = 0;
    std::int8_t mountArc = 72;
    std::vector<std::string> calls;
    std::vector<std::int32_t> lastAttackNodes;
    std::vector<std::uint32_t> partyCalls;
    std::vector<std::int32_t> paragraphFlags;
    std::vector<std::int32_t> shownSkills;
    int skillUses = 0;
};


// An input module that keeps the angles and the word a test sets.
class StoringInput : public CVeskModuleInputBase {
public:
    // About two pi, used as the mark for no angle. The comparison can be exact because the value
    // is stored and compared without arithmetic; an angle set to exactly this number counts as
    // absent.
    static constexpr float kNoAngle = 6.2831855f;
    void SetMoveAngle(float angle) override { m_moveAngle = angle; }
    void SetLookAngle(float angle) override { m_lookAngle = angle; }
    void SetButtons(std::uint64_t buttons) override { m_buttons = buttons; }
    float GetMoveAngle() const override { return m_moveAngle; }
    bool HasMoveAngle() const override { return m_moveAngle != kNoAngle; }
    float GetLookAngle() const override { return m_lookAngle; }
    bool HasLookAngle() const override { return m_lookAngle != kNoAngle; }
    std::uint64_t GetButtons() const override { return m_buttons; }
    // The mask keeps the shift below 64, since a larger shift would be undefined. Action 64
    // therefore clears bit 0.
    void ClearButtonBit(std::uint32_t action) override { m_buttons &= ~(std::uint64_t{1} << (action & 63u)); }

    std::uint64_t m_buttons = 0;
    float m_moveAngle = kNoAngle;
    float m_lookAngle = kNoAngle;
};

class MotionNodeFixture : public ActionSystemTest {
protected:
    void SetUp() override {
        ActionSystemTest::SetUp();
        GameParameterBlocks::Create();
        // The block is handed out as read-only, and the cast lets tests write parameter words in
        // place. Create must come first, and the pointer is good only until Destroy in TearDown.
        m_params = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(2));
        // A fatal failure here makes gtest skip the test body, so no test goes on with a null
        // block.
        ASSERT_NE(m_params, nullptr);
        // The vertical speed bounds of the movement: -5.0 .. 5.0.
        m_params[12] = 50;
        // Both words count in tenths, so 50 and -50 stand for 5.0 and -5.0.
        m_params[13] = -50;
        SetActionWorld(&m_world);
        UseStatus(25, 900);
        m_ctl.m_input = &m_input;
        m_ctl.m_position = &m_position;
    }
    void TearDown() override {
        // The global pointer refers to a member of the fixture and must be cleared before the
        // fixture is destroyed.
        SetActionWorld(nullptr);
        // A test may have set the hook itself; clearing it here keeps it out of the next test.
        SetTestActionHook(nullptr);
        GameParameterBlocks::Destroy();
        ActionSystemTest::TearDown();
    }
    // A further call changes the identity of the same status object, so the pointer held by the
    // controller stays good.
    void UseStatus(std::int32_t kind, std::int32_t id) {
        m_status.SetIdentity(nullptr, kind, id, 0);
        m_ctl.m_status = &m_status;
    }
    void Load(const MotionCartridgeWriter& writer) { ASSERT_TRUE(LoadMotionNodes(m_ctl, m_set, m_bytes, writer)); }
    void Enter(std::int32_t node, float clock, float step) { EnterMotionNode(m_ctl, node, clock, step); }
    // Takes the first link of the current node.
    void TakeFirstLink() {
        // A node must have been entered before, because the current node is dereferenced. The
        // assertion leaves only this helper, not the calling test.
        const std::uint8_t* link = m_set.GetEntryTransition(*m_ctl.GetCurrentNode(), 0);
        ASSERT_NE(link, nullptr);
        m_ctl.TakeLink(link, false);
    }

    // The link record inside the loaded bytes, with the node entry's fields set to none.
    std::uint8_t* EntryLinkOf(std::int32_t node, std::uint32_t i) {
        // The cast writes into the loaded cartridge itself, so a change to the link is seen by
        // later reads. The index may be past the last link, in which case null comes back.
        auto* link = const_cast<std::uint8_t*>(m_set.GetEntryTransition(*m_set.GetMotion(node), i));
        if (link == nullptr) return nullptr;
        link[40] = 0xFF;
        link[41] = 0xFF;
        // These two bytes use 0x80, which is -128 as a signed byte, where the two before use 0xFF.
        link[42] = 0x80;
        link[43] = 0x80;
        return link;
    }

    std::int32_t* m_params = nullptr;
    RecordingWorld m_world;
    CVeskModuleStatusUnitCommon m_status;
    StoringInput m_input;
    RecordingPosition m_position;
    // Holds the cartridge storage that the links in m_set lie in, so it has to live as long as the
    // set is used.
    Bytes m_bytes;
    CVeskMotionCartridgeData m_set;
    // Declared last, so it is destroyed first, while the modules it points to still exist.
    CVeskModuleActionMotNode m_ctl;
};

} // namespace motfix
