// The mail box queries over the fixture game data.
#include "game/ui/query/MailQueries.h"
#include "tests/game/ui/QueryFixture.h"

namespace querytest {

// Drives the mail box through its query functions and checks the results against the raw block.
// Letters are addressed by entry, their position in the box, while the ever-read set and the
// fixed-data table go by mail id.
class MailQueryTest : public QueryFixture {};

TEST_F(MailQueryTest, LettersByEntry) {
    for (std::int32_t id : {4, 5, 6}) ASSERT_TRUE(AddMail(id));
    EXPECT_TRUE(GetMailArrivalMark(0));
    EXPECT_FALSE(GetMailOpenedMark(0));
    EXPECT_TRUE(HasUnreadMail());
    EXPECT_TRUE(HasUnopenedMail());
    MarkMailDone(1);
    MarkMailRead(1);
    EXPECT_TRUE(IsMailDone(1)) << "reading a done letter leaves it done";
    MarkMailRead(0);
    EXPECT_TRUE(IsMailRead(0));
    EXPECT_FALSE(IsMailDone(0));
    // The bit is the mail id, not the entry: entry 0 held letter 4, so bit 4 of word 0 is set.
    EXPECT_EQ(block->mailRead[0] & (1u << 4), 1u << 4) << "the ever-read set";
    EXPECT_EQ(block->mailRead[0] & (1u << 5), 0u) << "a done letter was not read through here";
    // Removal closes the gap, so letters 5 and 6 move down to entries 0 and 1, and letter 5 stays
    // done.
    RemoveMail(0);
    EXPECT_EQ(GetMailId(0), 5);
    EXPECT_EQ(GetMailId(1), 6);
    EXPECT_EQ(GetMailId(2), -1);
    EXPECT_FALSE(IsMailRead(2));
    SetMailOpenedMark(2, 1); // past the count: nothing
    SetMailOpenedMark(1, 1);
    SetMailOpenedMark(0, 1);
    EXPECT_FALSE(HasUnopenedMail());
    MarkMailRead(1);
    EXPECT_FALSE(HasUnreadMail());
    EXPECT_TRUE(HasAnyMail());
}

TEST_F(MailQueryTest, TheBoxRefusesPastItsLimits) {
    EXPECT_FALSE(AddMail(200));
    EXPECT_FALSE(AddMail(-1));
    // Ids 0 to 99 go in twice, so duplicates are accepted and the limit counts letters.
    for (std::int32_t i = 0; i < 300; ++i) ASSERT_TRUE(AddMail(i % 200)) << i;
    EXPECT_FALSE(AddMail(7)) << "the 301st letter";
    // A state of 3 makes the entry invalid: neither unread nor unopened.
    for (MailEntry& e : block->mailBox.entries) e.state = 1, e.byte4 = 1;
    block->mailBox.entries[10].state = 3;
    block->mailBox.entries[10].byte4 = 0;
    EXPECT_FALSE(HasUnreadMail());
    EXPECT_FALSE(HasUnopenedMail());
    block->mailBox.entries[10].state = 0;
    EXPECT_TRUE(HasUnreadMail());
}

TEST_F(MailQueryTest, TableQueries) {
    CAllMailFixData::Create();
    CMailFixData letter;
    letter.Reset();
    letter.id = 9;
    // The word is read back as signed 16-bit: 0xFFFE gives -2.
    letter.word1 = 0xFFFE;
    letter.attachmentRewardId = 12;
    letter.senderPersonalId = 3;
    AddFixtureRecord<CAllMailFixData>(letter);
    EXPECT_EQ(GetMailSender(9), 3);
    EXPECT_EQ(GetMailFirstValue(9), -2);
    EXPECT_TRUE(MailHasAttachment(9));
    EXPECT_EQ(GetMailRewardTable(9), 12);
    EXPECT_EQ(GetMailSender(8), -1);
    EXPECT_FALSE(MailHasAttachment(200));
    CAllMailFixData::Destroy();
    // Id 1 is in range, so the refusal comes from having no current game data.
    SetCurrentGameData(nullptr);
    EXPECT_FALSE(AddMail(1));
    EXPECT_FALSE(HasAnyMail());
}

} // namespace querytest
