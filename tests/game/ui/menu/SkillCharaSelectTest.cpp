/*
 * Drives the character select that sits in front of the skill board, without a shop counter or key
 * presses. Each test gets a fresh, initialized select on top of the shop rig. Tests that need
 * characters install a save first and then call BuildItems, which fills the list from that save.
 * Decisions are made by calling the select's static callback directly, and the results are read
 * from its public fields, its skill board and the rig's message window.
 */
#include "tests/game/ui/menu/ShopRig.h"

#include "game/data/CharacterIndex.h"
#include "game/ui/menu/SkillCharaSelect.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace shoprig {

class SkillCharaSelectTest : public ShopRig {
protected:
    void SetUp() override {
        ShopRig::SetUp();
        select = std::make_unique<CMenuSkillCharaSelect>();
        select->Initialize();
    }
    // Undoes SetUp in reverse: the select is terminated and freed while the rig it was built on
    // still stands.
    void TearDown() override {
        select->Terminate();
        select.reset();
        ShopRig::TearDown();
    }
    // Takes character indices, not family ids. Roster members are also marked as joined; party
    // members are not, so a party index should be in the roster too.
    void UseParty(std::vector<std::int32_t> party, std::vector<std::uint32_t> roster) {
        UseSave(fixtures::SaveDataBuilder().With([&](CGameSaveData& s) {
            for (std::uint32_t index : roster) s.characters[index].joined = 1;
            for (std::size_t i = 0; i < party.size(); ++i) s.party.positions[i] = static_cast<std::int8_t>(party[i]);
            for (std::size_t i = 0; i < roster.size(); ++i) s.party.roster[i] = static_cast<std::uint8_t>(roster[i]);
        }));
    }
    // Copies only the first characterCount ids, so entries left behind by a longer, earlier list
    // are not compared.
    std::vector<std::int32_t> Listed() const {
        return {select->characterIds, select->characterIds + select->characterCount};
    }
    std::unique_ptr<CMenuSkillCharaSelect> select;
};

// A party of two in a roster of five: the two first, then the other three in roster
// order.
TEST_F(SkillCharaSelectTest, ThePartyComesFirstThenTheRoster) {
    // Indices 4 and 0 stand in both party and roster but are listed once: 4, 0, then 5, 6, 7.
    UseParty({4, 0}, {0, 5, 4, 6, 7});
    select->BuildItems();
    const std::vector<std::int32_t> expected = {CharacterIndexToFamilyId(4), CharacterIndexToFamilyId(0),
                                                CharacterIndexToFamilyId(5), CharacterIndexToFamilyId(6),
                                                CharacterIndexToFamilyId(7)};
    EXPECT_EQ(Listed(), expected);
    EXPECT_EQ(select->list.count, 5u);
    EXPECT_EQ(select->GetSelectedFamilyId(), CharacterIndexToFamilyId(4));

    // The same select is rebuilt, so the count must drop from 5 to 0 rather than keep the earlier
    // list.
    UseParty({}, {});
    select->BuildItems();
    EXPECT_EQ(select->characterCount, 0);
    EXPECT_EQ(select->GetSelectedFamilyId(), -1) << "an empty list selects nobody";
}

// Switches one select to the church and back, so the second half shows that each church setting is
// undone.
TEST_F(SkillCharaSelectTest, TheModeHandsBothWindowsToTheOwnerInTheChurch) {
    select->SetMode(CMenuSkillCharaSelect::kModeChurch);
    EXPECT_TRUE(select->IsFrameSkip());
    EXPECT_TRUE(select->skillBoard.IsFrameSkip());
    EXPECT_EQ(select->layer, CMenuSkillCharaSelect::kOwnerDrawnLayer);
    EXPECT_EQ(select->skillBoard.viewMode, 1);
    select->SetMode(CMenuSkillCharaSelect::kModeSkills);
    EXPECT_FALSE(select->IsFrameSkip());
    EXPECT_EQ(select->layer, 0u);
    EXPECT_EQ(select->skillBoard.viewMode, 0);
}

// The church's reset: a character who learned nothing opens no board; the skill
// screen opens one, but not while its prompt is still being typed out.
TEST_F(SkillCharaSelectTest, DecidingOpensTheBoardOnlyWhenThereIsSomethingToShow) {
    UseParty({0, 4}, {0, 4});
    select->SetMode(CMenuSkillCharaSelect::kModeChurch);
    select->BuildItems();
    // Focus is given first; otherwise the check that deciding drops it would prove nothing.
    select->SetInputFocus(true);
    CMenuSkillCharaSelect::OnCharacterDecided(select.get(), 0);
    EXPECT_FALSE(select->skillBoard.IsRegistered()) << "nothing learned: no board";
    EXPECT_FALSE(select->HasInputFocus()) << "the select lets go of the input either way";

    select->SetMode(CMenuSkillCharaSelect::kModeSkills);
    select->messageWindow = &Message();
    Message().state = CTalkWindow::kShown;
    Message().textBox.pageDone = 0;
    CMenuSkillCharaSelect::OnCharacterDecided(select.get(), 0);
    EXPECT_FALSE(select->skillBoard.IsRegistered()) << "the prompt is still typing";

    // Only the page's completion changes between the two decisions, so it alone accounts for the
    // board opening.
    Message().textBox.pageDone = 1;
    CMenuSkillCharaSelect::OnCharacterDecided(select.get(), 0);
    EXPECT_TRUE(select->skillBoard.IsRegistered());
    EXPECT_EQ(select->skillBoard.memberCount, 2u);
    EXPECT_EQ(select->skillBoard.memberId, CharacterIndexToFamilyId(0));
    EXPECT_EQ(select->state, CPartWindow::kClosed);
    EXPECT_EQ(Message().state, CTalkWindow::kClosing) << "the prompt goes as the board comes";

    select->Close();
    EXPECT_EQ(select->state, CPartWindow::kClosed);
    EXPECT_FALSE(select->skillBoard.HasInputFocus());
    select->skillBoard.Open(false, true);
}

} // namespace shoprig
