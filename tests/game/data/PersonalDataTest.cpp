// Personal data: containers per personal and family id, slot reuse and refusal, the
// numbering of attachments and switches across sources, the part-record accessors and
// the lookups through the battle's units.
#include "game/data/ConditionFixData.h"
#include "game/data/CurveSet.h"
#include "game/data/EffectResourceNeeds.h"
#include "game/data/PersonalData.h"
#include "game/data/UnitType.h"
#include "game/main/PackedContainer.h"

#include "FakeContainers.h"
#include "TableTestSupport.h"
#include "tools/fixtures/ByteWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

namespace {

using namespace tabletest;

// Records keep the order of the ids. They share one effect, by default category 1 and number 5,
// the pair the numbering test asks for at its end.
Bytes Attaches(std::initializer_list<std::uint16_t> ids, std::uint8_t category = 1, std::uint16_t number = 5) {
    Bytes all;
    for (std::uint16_t id : ids) {
        CAttachData a;
        a.Reset();
        a.id = id;
        a.effectCategory = category;
        a.effectNumber = number;
        Append(all, WriteRecord(a));
    }
    return all;
}

Bytes Switches(std::initializer_list<std::uint16_t> ids) {
    Bytes all;
    for (std::uint16_t id : ids) {
        CSwitchData s;
        s.Reset();
        s.id = 0x5A5A;  // not the id: byte 22 is
        s.kind = 0;
        // This index counts within the switch's own source; loading sets attachBase, which leads
        // from there into the merged list.
        s.words5to10[0] = 1;
        s.byte22 = static_cast<std::uint8_t>(id);
        Append(all, WriteRecord(s));
    }
    return all;
}

// The order of the items is the order of the sub-files, so an empty item still has to be passed to
// keep the later ones in place.
Bytes PersonalTestContainer(std::initializer_list<Bytes> items) {
    fixtures::PackedContainerWriter w(0);
    for (const Bytes& item : items) w.Add(item);
    return w.Build();
}

// Personal id 3 with family 2, and a well-formed pair for personal ids 0..40.
void AddUnits(FakeContainers& fake) {
    // The loop covers ids 0 to 39. A personal container has five sub-files: switches, attachments
    // and three more that may be empty, as here.
    for (std::uint32_t p = 0; p < 40; ++p)
        fake.entries[PersonalContainerId(p)] = PersonalTestContainer({Switches({0}), Attaches({0, 1}), {}, {}, {}});
    // A family container has four sub-files. The attachments 0 to 2 in its third are numbered
    // first on loading, and the single one in its second comes last.
    fake.entries[FamilyContainerId(2)] = PersonalTestContainer({Switches({0, 1}), Attaches({0}), Attaches({0, 1, 2}), {}});
}

class PersonalData : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureSystemHeap();
        CAllPersonalData::Create();
        ASSERT_NE(CAllPersonalData::GetInstance(), nullptr);
        AddUnits(UseFakeContainers());
    }
    void TearDown() override { CAllPersonalData::Destroy(); }
    static CAllPersonalData& t() { return *CAllPersonalData::GetInstance(); }
};

TEST(PersonalContainers, IdsMapToTheirArchiveEntries) {
    // Personal ids from 0 to 134 span entries 6790 to 6924, and families continue with 6925 + id,
    // so 56 gives 6981. Ids 140 and 60 use other offsets, 6863 and 6948.
    EXPECT_EQ(PersonalContainerId(0), 6790u);
    EXPECT_EQ(PersonalContainerId(134), 6924u);
    EXPECT_EQ(PersonalContainerId(140), 7003u);
    EXPECT_EQ(PersonalContainerId(150), kNoPersonalEntry);
    EXPECT_EQ(FamilyContainerId(56), 6981u);
    EXPECT_EQ(FamilyContainerId(60), 7008u);
    EXPECT_EQ(FamilyContainerId(100), kNoPersonalEntry);
}

TEST_F(PersonalData, AttachmentsAndSwitchesAreNumberedAfterEarlierSources) {
    // The marks for needed effects are shared, so they are cleared first; one left by an earlier
    // load could satisfy the last check.
    ClearEffectResourcesNeeded();
    ASSERT_TRUE(LoadPersonalData(t(), 3, 2, LoadFakeContainer));
    const CPersonalData* d = t().GetById(3);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->personalId, 3u);
    EXPECT_EQ(d->familyId, 2u);
    // Family attachments (3), then the personal ones moved up by 3, then the family's
    // second set moved up by 5.
    ASSERT_EQ(d->attach.GetCount(), 6);
    // Traced through: the family's 0, 1, 2 stay, the personal 0, 1 become 3, 4 and the family's
    // other 0 becomes 5. Each id then equals its position.
    const std::uint16_t ids[] = {0, 1, 2, 3, 4, 5};
    for (std::int32_t i = 0; i < 6; ++i) EXPECT_EQ(d->attach.GetByIndex(i)->id, ids[i]) << i;
    ASSERT_EQ(d->switches.GetCount(), 3);
    // attachBase is the number of attachments placed before the source's own: 3 for the personal
    // switch and 3 + 2 = 5 for the family's.
    EXPECT_EQ(d->switches.GetByIndex(0)->attachBase, 3);
    EXPECT_EQ(d->switches.GetByIndex(0)->byte22, 0);
    EXPECT_EQ(d->switches.GetByIndex(1)->attachBase, 5);
    // The family's switches 0 and 1 are renumbered after the personal one, and their
    // ids follow.
    EXPECT_EQ(d->switches.GetByIndex(1)->byte22, 1);
    EXPECT_EQ(d->switches.GetById(1), d->switches.GetByIndex(1));
    EXPECT_EQ(d->switches.GetById(2), d->switches.GetByIndex(2));
    EXPECT_EQ(d->switches.GetById(0), d->switches.GetByIndex(0));
    EXPECT_EQ(d->switches.GetByIndex(2)->GetAttachIndex(), 6);
    // Reading the attachments announced their effect.
    EXPECT_TRUE(IsEffectResourceNeeded(ToEffectResourceIndex(1, 5)));
}

TEST_F(PersonalData, ReloadReusesTheSlotAndThe33rdIdIsRefused) {
    ASSERT_TRUE(LoadPersonalData(t(), 3, 2, LoadFakeContainer));
    ASSERT_TRUE(LoadPersonalData(t(), 3, 2, LoadFakeContainer));
    EXPECT_EQ(t().GetCount(), 1);
    EXPECT_EQ(t().GetById(3)->attach.GetCount(), 6); // refilled, not appended
    // Ids 4 to 34 are 31 more records, which with id 3 fill the 32 slots.
    for (std::uint32_t p = 4; p < 35; ++p) ASSERT_TRUE(LoadPersonalData(t(), p, 2, LoadFakeContainer)) << p;
    EXPECT_EQ(t().GetCount(), 32);
    EXPECT_FALSE(LoadPersonalData(t(), 35, 2, LoadFakeContainer));
    EXPECT_EQ(t().GetById(35), nullptr);
}

TEST_F(PersonalData, WholeTableReadsFillNothingAndCheckTheSize) {
    ASSERT_TRUE(LoadPersonalData(t(), 3, 2, LoadFakeContainer));
    Bytes twoRecords(2 * 11112, 0);
    Bytes ragged(11112 + 1, 0);
    CArchive bad;
    bad.Open(ArchiveMode::Read, static_cast<std::uint32_t>(ragged.size()), ragged.data());
    // The size is checked before anything is cleared. The same flag, false, empties the table
    // further down, but here record 3 survives.
    EXPECT_FALSE(t().ReadAll(bad, false));
    EXPECT_EQ(t().GetCount(), 1);  // untouched
    CArchive good;
    good.Open(ArchiveMode::Read, static_cast<std::uint32_t>(twoRecords.size()), twoRecords.data());
    // With true the loaded record stays, and the two records in the stream add none.
    EXPECT_TRUE(t().ReadAll(good, true));
    EXPECT_EQ(t().GetCount(), 1);
    CArchive again;
    again.Open(ArchiveMode::Read, static_cast<std::uint32_t>(twoRecords.size()), twoRecords.data());
    // With false the table is emptied, and it stays empty although the stream holds two records of
    // the right size.
    EXPECT_TRUE(t().ReadAll(again, false));
    EXPECT_EQ(t().GetCount(), 0);
    EXPECT_EQ(t().GetById(3), nullptr);
}

TEST_F(PersonalData, BadContainersAnswerFalseAndTakeNoSlot) {
    FakeContainers& fake = UseFakeContainers();
    AddUnits(fake);
    fake.entries[PersonalContainerId(5)] = PersonalTestContainer({Switches({0}), Attaches({0}), {}, {}}); // 4 sub-files
    fake.entries[FamilyContainerId(7)] = PersonalTestContainer({{}, {}, {}, {}, {}});                      // 5 sub-files
    // Personal 5 is paired with the good family 2, and the good personal 6 with the bad families,
    // so each refusal has one cause. Both containers have to be checked before a slot is taken, or
    // the count below would not be 0.
    EXPECT_FALSE(LoadPersonalData(t(), 5, 2, LoadFakeContainer));
    EXPECT_FALSE(LoadPersonalData(t(), 6, 7, LoadFakeContainer));
    EXPECT_FALSE(LoadPersonalData(t(), 6, 8, LoadFakeContainer)); // family container missing
    EXPECT_FALSE(LoadPersonalData(t(), 150, 2, LoadFakeContainer));
    EXPECT_FALSE(LoadPersonalData(t(), 6, 100, LoadFakeContainer));
    EXPECT_EQ(t().GetCount(), 0);
    EXPECT_EQ(t().GetById(5), nullptr);
}

// Plays both roles the lookups need, the unit type and the object with a key, so GetUnitType
// answers the unit itself. The key id is separate from the personal id, which lets two units share
// one personal record.
class PersonalUnit final : public CUnitType, public IDamageCalcObject {
public:
    PersonalUnit(std::uint32_t personal, std::uint32_t family, std::uint16_t id) : m_personal(personal), m_family(family) {
        m_key.id = id;
        m_key.kind = 2;
    }
    std::uint32_t GetPersonalId() const override { return m_personal; }
    std::uint32_t GetPersonalFamilyId() const override { return m_family; }
    const CUnitKey& GetKey() const override { return m_key; }
    const CUnitType* GetUnitType() const override { return this; }
    std::int32_t GetResistance(std::uint32_t) const override { return 0; }

private:
    std::uint32_t m_personal, m_family;
    CUnitKey m_key;
};

// The battle's actors reduced to what the tables ask: actor 7 stands as one unit.
class OneActorBattle final : public IBattleActorUnits {
public:
    // The unit is borrowed and has to outlive this object.
    explicit OneActorBattle(const CUnitType* unit) : m_unit(unit) {}
    const CUnitType* GetActorUnitType(std::uint32_t actor) const override { return actor == 7 ? m_unit : nullptr; }

private:
    const CUnitType* m_unit;
};

TEST_F(PersonalData, BattleLoadsEachDistinctUnitOnceAndActorsFindTheirRecords) {
    // a and c have different keys but the same personal id 3, so three units need only two
    // records.
    PersonalUnit a(3, 2, 10), b(4, 2, 11), c(3, 2, 12);
    CUnitTypeManager::Create();
    CUnitTypeManager& manager = *CUnitTypeManager::GetInstance();
    manager.Add(&a);
    manager.Add(&b);
    manager.Add(&c);
    OneActorBattle battle(&b);
    IBattleActorUnits::Register(&battle);

    FakeContainers& fake = UseFakeContainers();
    AddUnits(fake);
    EXPECT_TRUE(LoadPersonalDataForBattle(t(), LoadFakeContainer));
    EXPECT_EQ(t().GetCount(), 2);
    // Each distinct unit opens a personal and a family container, 2 x 2 = 4. Family 2 is opened
    // for both units although they share it.
    EXPECT_EQ(fake.opened.size(), 4u);
    EXPECT_EQ(GetPersonalDataByActorIndex(7), t().GetById(4));
    EXPECT_EQ(GetPersonalDataByActorIndex(8), nullptr); // no unit there
    // The key leads to unit c, whose personal id 3 leads to the record that a uses too.
    EXPECT_EQ(GetPersonalDataOfActor(c.GetKey()), t().GetById(3));
    EXPECT_EQ(GetPersonalDataOfActor(CUnitKey{}), nullptr);

    // A condition type's attachment of the unit.
    CConditionTypeData type;
    type.Reset();
    // The index counts in the merged list, so 4 is the personal attachment stored as 1 and moved
    // up by 3.
    type.attachIndexes[1] = 4;
    EXPECT_EQ(type.GetAttachData(&a, 1), t().GetById(3)->attach.GetByIndex(4));

    // A switch resolves its attachment through the actor's personal data.
    const CSwitchData* sw = t().GetById(3)->switches.GetByIndex(0);
    // Base 3 plus the stored index 1 gives attachment 4.
    EXPECT_EQ(sw->ResolveAttach(a.GetKey()), t().GetById(3)->attach.GetByIndex(4));

    // battle is a local object, so it is unregistered before it goes out of scope and its pointer
    // would dangle. Without a battle the actor lookup answers null.
    IBattleActorUnits::Register(nullptr);
    EXPECT_EQ(GetPersonalDataByActorIndex(7), nullptr);
    CUnitTypeManager::Destroy();
}

TEST(PersonalParts, ConditionChangeDrawsForEveryRecordExamined) {
    EnsureSystemHeap();
    auto* data = new CPersonalData;
    data->Reset();
    fixtures::ByteWriter w;
    // condition, value, id, chance
    w.U16(9).I16(40).U8(0).U8(0);     // never
    w.U16(5).I16(70).U8(1).U8(100);   // always, other condition
    w.U16(9).I16(80).U8(2).U8(100);   // always
    w.U16(150).I16(90).U8(3).U8(100); // a condition past the table's 64 ids
    w.U16(7).I16(10).U8(0xFF).U8(100); // an empty slot: id 255
    Bytes stored = w.Take();
    ASSERT_TRUE(ReadInto(data->conditionChange, stored));
    EXPECT_EQ(data->conditionChange.GetCount(), 4);
    // Record 0 has this condition but chance 0, so the search goes on to record 2. Chances of 0
    // and 100 keep the test free of luck.
    EXPECT_EQ(FindConditionChange(*data, 9), 80);
    EXPECT_EQ(FindConditionChange(*data, 5), 70);
    EXPECT_EQ(FindConditionChange(*data, 150), 90);
    EXPECT_EQ(FindConditionChange(*data, 6), -1);
    EXPECT_EQ(FindConditionChange(*data, 7), -1);
    EXPECT_EQ(data->conditionChange.GetById(3)->conditionId, 150);
    delete data;
}

TEST(PersonalParts, RecordsFileUnderTheirIdBytesAndEmptyJointsAreSkipped) {
    EnsureSystemHeap();
    auto* data = new CPersonalData;
    data->Reset();
    // x is a payload that shows which stored joint came out, and byte33 with 0xFF marks a joint as
    // empty.
    auto joint = [](std::uint8_t id, std::uint8_t byte33, std::int16_t x) {
        CJointData j;
        j.Reset();
        j.fields[0] = x;
        j.bytes31to35[1] = id;
        j.bytes31to35[2] = byte33;
        return WriteRecord(j);
    };
    Bytes joints;
    Append(joints, joint(0, 0, 10));
    Append(joints, joint(7, 0xFF, 20));  // skipped: later joints keep their places
    Append(joints, joint(1, 3, 30));
    ASSERT_TRUE(ReadInto(data->joint, joints));
    ASSERT_EQ(data->joint.GetCount(), 2);
    // The skipped joint takes no index: the joint stored third is found at index 1, which here
    // equals its id.
    EXPECT_EQ(data->joint.GetByIndex(1)->fields[0], 30);
    EXPECT_EQ(data->joint.GetById(1)->fields[0], 30);

    fixtures::ByteWriter parts;  // id, byte2 (the id), byte3, value
    // The 0x7777 in the leading word is a decoy; filed under it, the record would not be found as
    // 5.
    parts.U16(0x7777).U8(5).U8(0).U32(11);
    ASSERT_TRUE(ReadInto(data->partsParam, parts.Take()));
    EXPECT_EQ(data->partsParam.GetById(5)->value, 11u);

    fixtures::ByteWriter models;  // id, word, then the id as a 16-bit word at byte 4
    models.U16(0x7777).U16(0).U16(9);
    models.U16(0x7777).U16(0).U16(0x00FF);  // the empty default
    ASSERT_TRUE(ReadInto(data->modelParts, models.Take()));
    EXPECT_EQ(data->modelParts.GetCount(), 1);
    EXPECT_NE(data->modelParts.GetById(9), nullptr);
    delete data;
}

TEST(PersonalParts, JointFlagsAndAxisCodes) {
    CJointData j;
    j.Reset();
    // Bits 2 and 4 are set. They give the codes 1 and 8, and the mask sets the bits with those
    // numbers: 2 + 256 = 0x102.
    j.flagBits = 0b00010100;
    EXPECT_EQ(j.GetAxisCode(0), 1);
    EXPECT_EQ(j.GetAxisCode(1), 8);
    EXPECT_EQ(j.GetAxisCode(2), -1);
    EXPECT_EQ(j.GetFlagMask(), 0x102u);
    EXPECT_EQ(j.CountFlags(), 2);
    j.flagBits = 0b11111111;
    EXPECT_EQ(j.GetAxisCode(0), -1); // bit 0
    EXPECT_EQ(j.GetFlagMask(), 0x1B23u);
    j.fields[6] = 180;
    EXPECT_NEAR(j.GetAngles().x, 3.14159265f, 1e-5f);
    // Vector n starts at fields[3n], so vector 4 starts at fields[12].
    j.fields[12] = -4;
    EXPECT_EQ(j.GetVector(4).x, -4.0f);
    EXPECT_FALSE(j.IsKind3());
}

TEST(PersonalParts, AttachAndSwitchAccessors) {
    CAttachData a;
    a.Reset();
    a.effectCategory = 6;
    EXPECT_EQ(a.GetEffectResourceIndex(), kEffectResourceNone);
    a.soundCategory = 2;
    a.soundIndex = 3;
    // A sound id is category x 128 + index, here 2 x 128 + 3 = 259. Index 128 would run into the
    // next category, so it gives the none value.
    EXPECT_EQ(a.GetSoundId(), 259u);
    a.soundIndex = 128;
    EXPECT_EQ(a.GetSoundId(), 0xFFFFFFFFu);
    a.scale[0] = 15;
    EXPECT_FLOAT_EQ(a.GetScale().x, 1.5f);
    // The stored byte is signed: 0xF6 is -1.0, not 24.6.
    std::uint8_t stored[CAttachData::kStoredSize] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF6, 10, 0x81, 0, 0};
    CAttachData read;
    read.Reset();
    CArchive ar;
    ASSERT_TRUE(ar.Open(ArchiveMode::Read, sizeof stored, stored));
    read.Serialize(ar);
    EXPECT_FLOAT_EQ(read.GetScale().x, -1.0f);
    EXPECT_FLOAT_EQ(read.GetScale().y, 1.0f);
    EXPECT_FLOAT_EQ(read.GetScale().z, -12.7f);

    CSwitchData s;
    s.Reset();
    // Kind 1 answers the stored 4 without the base, and its ordinary attachment index reads 255.
    // Kind 2 adds the base, 4 + 10 = 14, and the query for kind 1 answers -1.
    s.words5to10[0] = 4;
    s.attachBase = 10;
    s.kind = 1;
    EXPECT_EQ(s.GetAttachIndexIfKind1(), 4);
    EXPECT_EQ(s.GetAttachIndex(), 255);
    s.kind = 2;
    EXPECT_EQ(s.GetAttachIndexIfKind1(), -1);
    EXPECT_EQ(s.GetAttachIndex(), 14);
}

// The header is eight floats and so is each point, 32 bytes apiece. count is written as given,
// whatever number of points follows, so a test can claim more than it supplies, and extraPoints
// adds zeroed room behind them. The fifth float of a point is ten times its second, which shows
// which of the two was read.
Bytes Curve(float count, float deflt, float lo, float hi, std::initializer_list<std::array<float, 2>> points,
            std::uint32_t extraPoints = 0) {
    fixtures::ByteWriter w;
    w.F32(count).F32(0).F32(deflt).F32(lo).F32(hi).F32(0).F32(0).F32(0);
    for (const auto& p : points) w.F32(p[0]).F32(p[1]).F32(0).F32(0).F32(p[1] * 10).F32(0).F32(0).F32(0);
    w.Fill(32 * extraPoints);
    return w.Take();
}

TEST(CurveSet, EvaluatesBetweenPointsAndClamps) {
    EnsureSystemHeap();
    FakeContainers& fake = UseFakeContainers();
    fake.entries[77] = PersonalTestContainer({Curve(2, 0, -100, 100, {{0, 1}, {10, 3}}), Curve(0, 50, 0, 20, {}),
                                  Curve(2, 0, 0, 2.5f, {{0, 1}, {10, 3}})});
    CCurveSet set;
    ASSERT_TRUE(set.Load(77, LoadFakeContainer));
    EXPECT_EQ(set.GetCount(), 3u);
    EXPECT_FLOAT_EQ(set.Evaluate(0, 5), 2.0f);
    EXPECT_FLOAT_EQ(set.Evaluate(0, -1), 1.0f);
    EXPECT_FLOAT_EQ(set.Evaluate(0, 10), 30.0f); // past the last: its fifth value
    EXPECT_FLOAT_EQ(set.Evaluate(1, 3), 20.0f);  // no points: the default, clamped
    // At 9 the curve is already near its last value 3, and the upper bound cuts it to 2.5.
    EXPECT_FLOAT_EQ(set.Evaluate(2, 9), 2.5f);
    EXPECT_FLOAT_EQ(set.Evaluate(3, 5), 0.0f);
    set.Unload();
    EXPECT_EQ(set.GetCount(), 0u);
    EXPECT_FALSE(set.Load(78, LoadFakeContainer));
}

TEST(CurveSet, PointCountsTheDataDoesNotHoldAreRefused) {
    EnsureSystemHeap();
    // The count is a float in the data, so it can be fractional, negative, infinite or no number.
    // It has to be tested before it is converted, because converting a float outside the integer's
    // range is undefined. 3 is a proper count, but only two points are stored.
    const float bad[] = {3.0f, 2.5f, -1.0f, NAN, INFINITY, 1e30f};
    for (float count : bad) {
        FakeContainers& fake = UseFakeContainers();
        fake.entries[1] = PersonalTestContainer({Curve(count, 7, 0, 10, {{0, 1}, {10, 3}}), Bytes(12, 0)});
        CCurveSet set;
        EXPECT_FALSE(set.Load(1, LoadFakeContainer)) << count;
        // A refused curve does not shrink the set: both places remain, so the indexes keep their
        // meaning, and the bad curve has no points.
        ASSERT_EQ(set.GetCount(), 2u);
        EXPECT_EQ(set.GetCurve(0)->count, 0u) << count;
        // Twelve bytes cannot hold the 32-byte header, and that curve answers 0.
        EXPECT_FLOAT_EQ(set.Evaluate(1, 0), 0.0f);
    }
    FakeContainers& fake = UseFakeContainers();
    fake.entries[1] = PersonalTestContainer({Curve(1, 0, 0, 10, {{0, 4}}, 1)});
    CCurveSet set;
    EXPECT_TRUE(set.Load(1, LoadFakeContainer)); // fewer than the room holds is fine
    EXPECT_FLOAT_EQ(set.Evaluate(0, -5), 4.0f);
}

TEST(CurveSet, ACountTheContainerCannotIndexIsRefusedWhole) {
    EnsureSystemHeap();
    // Eight bytes: a count of 300,000 and one word of table. Taken at its word the
    // set would allocate 300,000 curves and walk them all.
    const std::uint8_t claim[8] = {0xE0, 0x93, 0x04, 0x00, 0x08, 0x00, 0x00, 0x00};
    std::uint8_t bytes[8];
    std::memcpy(bytes, claim, sizeof bytes);
    CPackedContainer container;
    container.Attach(0, bytes, sizeof bytes);
    // The container passes on the stored count unchecked, 0x000493E0 with the low byte first.
    // LoadFrom therefore has to compare it with the size before allocating: at one four-byte word
    // per entry, the table alone would take 1,200,000 bytes.
    ASSERT_EQ(container.GetCount(), 300000u);
    CCurveSet set;
    EXPECT_FALSE(set.LoadFrom(container));
    // A bad point count empties one curve and keeps its place; a bad container count leaves no
    // curves at all.
    EXPECT_EQ(set.GetCount(), 0u);
    EXPECT_FLOAT_EQ(set.Evaluate(0, 1.0f), 0.0f);
}

} // namespace
