// Records read from damaged bytes: counts, capacities, positions and levels outside
// their ranges bound nothing the operations walk.
#include "game/data/BattleTally.h"
#include "game/data/GameSaveData.h"
#include "game/data/ItemFixData.h"
#include "game/data/QuestFixData.h"
#include "game/data/SaveRecordStream.h"

#include "SaveTestSupport.h"
#include "tools/fixtures/ByteWriter.h"

#include <gtest/gtest.h>

namespace {

using fixtures::Bytes;
using fixtures::ByteWriter;
using savetest::SaveWorld;

// Writes an empty mailbox to bytes, overwrites its count and reads it back. The count lies at
// bytes 3600 and 3601, low byte first: 301 is 0x012D, stored as 0x2D, 0x01. Reading must succeed
// with a bad count too, since judging it is left to IsValid.
CMailBox MailWithCount(std::int16_t count) {
    CMailBox box{};
    box.Reset();
    Bytes stored = savetest::Stream(box);
    stored[3600] = static_cast<std::uint8_t>(count);
    stored[3601] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(count) >> 8);
    EXPECT_TRUE(ReadSaveRecord(box, stored.data(), static_cast<std::uint32_t>(stored.size())));
    return box;
}

TEST(HostileSaveRecords, MailboxCounts) {
    // Validity and behaviour are separate. Negative counts are valid and 301 and 32767 are not,
    // yet all four act as an empty box; only 300 is a full one.
    struct Case {
        std::int16_t count;
        bool valid;
        bool adds;
    };
    for (const Case& c : {Case{-1, true, true}, Case{301, false, true}, Case{32767, false, true}, Case{300, true, false}, Case{-32768, true, true}}) {
        SCOPED_TRACE(c.count);
        auto box = std::make_unique<CMailBox>(MailWithCount(c.count));
        EXPECT_EQ(box->IsValid(), c.valid);
        box->ClearNewFlags();
        EXPECT_EQ(box->Remove(299), !c.adds); // only a full box holds a letter at 299
        // In the full box the removal above brings the count to 299, and this letter brings it
        // back to 300. In the others it becomes the first letter, at entry 0.
        EXPECT_EQ(box->Add(3), true);
        if (!c.adds) {
            EXPECT_EQ(box->count, 300);
        } else {
            EXPECT_EQ(box->count, 1);
            EXPECT_EQ(box->entries[0].mailId, 3);
            EXPECT_TRUE(box->Remove(0));
        }
    }
}

TEST(HostileSaveRecords, BagCapacitiesAndCharacterFields) {
    SaveWorld world;
    world.Put(savetest::Item(1));
    CGameSaveData& block = world.Block();
    for (std::int32_t capacity : {-1, 5000, 0x7FFFFFFF}) {
        Bytes stored = savetest::Stream(block.materialBag);
        const Bytes cap = ByteWriter().I32(capacity).Take();
        // The capacity is the 32-bit value at byte 4 of the written bag.
        std::copy(cap.begin(), cap.end(), stored.begin() + 4);
        ASSERT_TRUE(ReadSaveRecord(block.materialBag, stored.data(), static_cast<std::uint32_t>(stored.size())));
        // The stored capacity is reported unchanged, but the free count and the first free index
        // stay within the 150 entries, whatever it says.
        EXPECT_EQ(block.materialBag.GetUsableCapacity(), capacity);
        EXPECT_LE(block.materialBag.CountFree(true), 150);
        EXPECT_LT(block.materialBag.FindFirstFree(true), 150);
        block.materialBag.UseFirstFreeEntry();
        EXPECT_FALSE(block.materialBag.IsValid());
        // Adding still finds a place, even with a capacity of -1.
        EXPECT_GE(block.materialBag.AddItem(1, 1), 0);
    }

    // Level 0 and 300, experience beyond the cap, index out of range.
    CCharacterRecord& r = block.characters[2];
    Bytes stored = savetest::Stream(r);
    stored[110] = 0x2C; // level 300
    stored[111] = 0x01;
    stored[104] = stored[105] = stored[106] = stored[107] = 0xFF;
    stored[108] = 40; // character index 40
    ASSERT_TRUE(ReadSaveRecord(r, stored.data(), static_cast<std::uint32_t>(stored.size())));
    EXPECT_FALSE(r.IsValid());
    // Experience was stored as 0xFFFFFFFF, so a plain addition of 10 would wrap to 9. The result
    // is the cap of 9999999, and level 300 comes down to 99.
    r.AddExp(10);
    EXPECT_EQ(r.level, 99);
    EXPECT_EQ(r.experience, 9999999u);
    EXPECT_EQ(r.GetFamilyId(), -1);
    EXPECT_EQ(r.GetSkillSlotSkillId(3), -1);
    // Nothing is compared here; the call only has to cope with character index 40.
    r.InitSkills();
    // Equipment entries naming entries beyond the bag read as empty.
    r.equipment[0] = {0x7FFFFFFF, 0};
    r.equipment[3] = {998, 0xFFFFFFFFu};
    EXPECT_EQ(r.GetWeaponId(0), -1);
    EXPECT_EQ(r.GetAccessoryId(0), -1);
}

TEST(HostileSaveRecords, QuestParametersAndPartyPositions) {
    SaveWorld world;
    world.Put(savetest::Requirement(4, 0));
    CGameSaveData& block = world.Block();
    SBattleTally tally{};
    tally.perMonster[0] = 1;
    // The tally has a count for monster 0 alone, and none of these parameters may be used as an
    // index into it.
    for (std::int16_t p : {-1, -200, -32768, 32767}) {
        CQuestProgress::Requirement r{4, p, 1, 0, {}};
        EXPECT_FALSE(CountRequirement(r, tally)) << p;
        EXPECT_EQ(r.current, 0);
    }
    // A slot with a requirement id beyond the table and a quest id beyond 149.
    block.questProgress[0].requirements[0].requirementId = 300;
    block.questProgress[0].questId = 400;
    EXPECT_FALSE(block.questProgress[0].IsWellFormed());
    // The malformed slot does not make the update fail, but its quest cannot be completed.
    EXPECT_TRUE(UpdateFromBattle(tally));
    EXPECT_FALSE(CompleteQuest(0));

    Bytes stored = savetest::Stream(block.party);
    // The first two positions hold 16 and 0x80, neither a valid member, so both read as -1; only
    // the 3 counts.
    stored[0] = 16;
    stored[1] = 0x80;
    stored[2] = 3;
    ASSERT_TRUE(ReadSaveRecord(block.party, stored.data(), static_cast<std::uint32_t>(stored.size())));
    EXPECT_EQ(block.party.GetMember(0), -1);
    EXPECT_EQ(block.party.GetMember(1), -1);
    EXPECT_EQ(block.party.CountMembers(), 1);
    // Sharing out experience has to pass over the two bad positions.
    block.AddExpToParty(5);
    EXPECT_TRUE(block.party.AddMember(4)); // into the first position that holds no member
    EXPECT_EQ(block.party.GetMember(0), 4);
}

} // namespace
