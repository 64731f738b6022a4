// The mail list's picture over generated text: the frame at the list's origin, the
// heading bar centred above it, the cursor frame on the cursor row only, and a row's
// icon and texts only for a letter the row shows.
#include "game/data/ItemFixData.h"
#include "game/ui/menu/PostOffice.h"
#include "game/ui/query/MailQueries.h"
#include "tests/game/ui/PlateFixture.h"
#include "tests/game/ui/QueryFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class MailListDrawTest : public PlateFixture {
protected:
    void SetUp() override {
        PlateFixture::SetUp();
        // Mail 0 plain, mail 1 with an attachment.
        for (auto [id, table] : {std::pair{0, -1}, std::pair{1, 20}}) {
            CMailFixData mail;
            mail.Reset();
            mail.id = static_cast<std::uint16_t>(id);
            mail.attachmentRewardId = static_cast<std::int16_t>(table);
            mail.senderPersonalId = 1;
            querytest::AddFixtureRecord<CAllMailFixData>(mail);
        }
    }
    void TearDown() override {
        CAllMailFixData::Destroy();
        PlateFixture::TearDown();
    }
};

TEST_F(MailListDrawTest, TheListDrawsItsFrameHeadingAndTheRowsItShows) {
    ASSERT_TRUE(AddMail(0));
    ASSERT_TRUE(AddMail(1));
    auto list = std::make_unique<CMenuShopMail>();
    list->Setup();
    list->Open();
    list->focused = true;
    ASSERT_EQ(list->itemCount, 2);
    list->Draw();
    const SMailListPrims& p = list->prims;
    ASSERT_GE(this->list->Count(), 1u);
    EXPECT_EQ(this->list->Entries()[0].first, static_cast<const void*>(&p)) << "the block first, under the texts";
    EXPECT_EQ(this->list->Count(), 1u + 2u * 3u) << "sender, label and subject of each letter";

    EXPECT_FLOAT_EQ(p.frame.rect[0], 436.0f);
    EXPECT_FLOAT_EQ(p.frame.rect[1], 202.0f);
    EXPECT_FLOAT_EQ(p.frame.rect[2], 436.0f + 1052.0f);
    EXPECT_FLOAT_EQ(p.frame.rect[3], 202.0f + 616.0f);
    EXPECT_FLOAT_EQ((p.titleBar.rect[0] + p.titleBar.rect[2]) / 2.0f, 436.0f + 526.0f) << "centred over the frame";
    EXPECT_FLOAT_EQ(p.titleBar.rect[1], 182.0f);
    EXPECT_LE(p.titleBar.rect[2] - p.titleBar.rect[0], 1020.0f);

    EXPECT_FALSE(p.rowFrames[0].frame.IsHidden()) << "the cursor row";
    EXPECT_FLOAT_EQ(p.rowFrames[0].frame.rect[0], 436.0f + 36.0f);
    EXPECT_FLOAT_EQ(p.rowFrames[0].frame.rect[1], 202.0f + 78.0f);
    EXPECT_TRUE(p.rowFrames[1].frame.IsHidden());
    EXPECT_FALSE(p.icons[0].IsHidden());
    EXPECT_FALSE(p.icons[1].IsHidden());
    for (std::uint32_t r = 2; r < SMailListPrims::kRows; ++r) EXPECT_TRUE(p.icons[r].IsHidden()) << r;

    // Scrolled past the first letter: the second takes the top row.
    NewFrame();
    list->topRow = 1;
    list->cursor = 1;
    list->Draw();
    EXPECT_EQ(this->list->Count(), 1u + 3u);
    EXPECT_FALSE(p.rowFrames[0].frame.IsHidden()) << "the cursor is on the top row";
    EXPECT_TRUE(p.icons[1].IsHidden());
}

} // namespace
