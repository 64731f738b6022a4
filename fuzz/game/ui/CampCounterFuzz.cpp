// The post office and the bag's pockets driven by arbitrary pads over a save whose
// mailbox, bags and flags come from the input: every frame the block stays as valid
// as it began, the mailbox never grows, the pockets' cursors stay on their lists, and
// a letter read from the bag carries no rewards.
#include "fuzz/FuzzTarget.h"
#include "fuzz/game/data/FuzzSystemHeap.h"

#include "game/battle/BattleRewards.h"
#include "game/data/GameSaveData.h"
#include "game/data/QuestFixData.h"
#include "game/data/RewardItem.h"
#include "game/ui/hud/LetterView.h"
#include "game/ui/menu/BagMenu.h"
#include "game/ui/menu/PostOffice.h"
#include "tools/fixtures/StoredRecords.h"

#include <cstdlib>
#include <memory>

namespace {
constexpr std::size_t kMaxFrames = 2000;

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    std::uint8_t Next() { return at < size ? data[at++] : 0; }
    bool More() const { return at < size; }
};

CRewardItem g_rolled[kMaxRewardResults];
std::uint32_t g_rolledCount = 0;
std::uint32_t RollFromInput(std::int32_t tableId, CRewardItem* out, const std::int32_t*) {
    if (tableId != 20) return 0;
    for (std::uint32_t i = 0; i < g_rolledCount; ++i) out[i] = g_rolled[i];
    return g_rolledCount;
}
const SRewardHooks kHooks{RollFromInput, CommitRewardItem};

bool g_jingle = false;
bool Jingle() { return g_jingle; }

void MakeMailTable() {
    if (CAllMailFixData::GetInstance() != nullptr) return;
    EnsureFuzzSystemHeap(16u << 20);
    CAllMailFixData::Create();
    for (std::uint16_t id = 0; id < 4; ++id) {
        CMailFixData mail;
        mail.Reset();
        mail.id = id;
        mail.attachmentRewardId = (id & 1) != 0 ? 20 : -1;
        if (!fixtures::ReadInto(*CAllMailFixData::GetInstance(), fixtures::WriteRecord(mail), true)) std::abort();
    }
}

void Check(const CMenuBag& bag) {
    if (bag.m_itemCount < 0 || bag.m_itemCount > CMenuBag::kCapacity) std::abort();
    if (bag.m_itemCount > 0 && (bag.m_cursor < 0 || bag.m_cursor >= bag.m_itemCount)) std::abort();
    if (bag.m_state < -1 || bag.m_state > 3) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MakeMailTable();
    SetRewardHooks(&kHooks);
    auto block = std::make_unique<CGameSaveData>();
    SetCurrentGameData(block.get());
    Input in{data, size};
    const std::uint8_t flags = in.Next();
    block->flagWords3388[0] = (flags & 1u) != 0 ? 2u : 0u;
    block->words6232[0] = (flags & 2u) != 0 ? 1u << 6 : 0u;
    block->equipmentBag.SetUsableCapacity(in.Next() % 8);
    block->materialBag.SetUsableCapacity(in.Next() % 8);
    for (std::uint8_t n = in.Next() % 6; n > 0; --n) block->mailBox.Add(in.Next() % 4);
    for (std::uint8_t n = in.Next() % 6; n > 0; --n) block->equipmentBag.AddEquipment(CBagItem::Make(in.Next() % 3, in.Next() % 4, 1));
    g_rolledCount = in.Next() % (kMaxRewardResults + 1);
    for (std::uint32_t i = 0; i < g_rolledCount; ++i) {
        g_rolled[i].Init();
        static constexpr std::uint8_t kKinds[] = {0, 1, 3, 4, 5, 8, 9, 16, 200};
        g_rolled[i].kind = kKinds[in.Next() % sizeof kKinds];
        g_rolled[i].id = in.Next() % 12;
        g_rolled[i].amount = in.Next() % 120;
    }
    if (!block->mailBox.IsValid()) std::abort();
    const bool validAtStart = block->IsValid();

    CLetterView letter;
    CUIShopModulePost post;
    post.Init(nullptr);
    post.AttachLetterView(&letter);
    post.jinglePlaying = Jingle;
    post.RequestState(CUIShopModuleBase::kEntryState);
    CMenuBag bag;
    bag.SetBagKind(in.Next() % 3);
    bag.OnOpen();
    // The bag is never open beside a counter: its letter view is its own here.
    CMenuShopMail pocketList;
    CLetterView pocketLetter;
    CMenuLetterBag letters;
    letters.AttachMailList(&pocketList, &pocketLetter);

    for (std::size_t frame = 0; frame < kMaxFrames && in.More(); ++frame) {
        const std::uint8_t pad = in.Next();
        g_jingle = (pad & 0x80u) != 0;
        const std::int32_t countBefore = block->mailBox.GetCount();
        post.Update();
        if ((pad & 1u) != 0) post.OnMenuDecided(0);
        if ((pad & 2u) != 0) post.OnMenuCancelled(0);
        if ((pad & 4u) != 0) letter.inputActive = 0;
        if ((pad & 8u) != 0) post.mailList.MoveCursor((pad & 16u) != 0 ? 1 : -1);
        if (block->mailBox.GetCount() > countBefore || !block->mailBox.IsValid()) std::abort();
        if (validAtStart && !block->IsValid()) std::abort();
        if (!post.IsActive()) post.RequestState(CUIShopModuleBase::kEntryState);

        BagPadInput bagPad;
        bagPad.pressed = (pad & 0x01u ? CMenuBag::kBackButton : 0u) | (pad & 0x10u ? CMenuBag::kUp : 0u) |
                         (pad & 0x20u ? CMenuBag::kDown : 0u) | (pad & 0x40u ? CMenuBag::kSortButton : 0u);
        bagPad.cancel = (pad & 0x02u) != 0;
        bag.Update(bagPad, 1 + (pad >> 6));
        Check(bag);
        // The pictures lay out whatever state the input left.
        post.DrawFront();
        bag.Draw();
        if ((pad & 0x0Cu) == 0x0Cu) letters.Decide();
        if ((pad & 0x0Cu) == 0x04u) letters.Cancel();
        if (letters.state == 1 && pocketLetter.rewardCount != 0) std::abort();
    }
    SetCurrentGameData(nullptr);
    SetRewardHooks(nullptr);
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    // Open, explained; two equipment entries; three letters; two weapons rolled; then
    // decides, closes and cancels through a visit.
    OvtFuzzInput visit = {3, 1, 4, 3, 1, 0, 3, 2, 0, 1, 1, 2, 2, 1, 2, 3, 2, 1};
    for (int i = 0; i < 60; ++i) visit.push_back(static_cast<std::uint8_t>(i % 3 == 0 ? 1 : i % 5 == 0 ? 4 : 0));
    seeds.push_back(visit);
    OvtFuzzInput closed = {0, 7, 7, 2, 0, 1};
    for (int i = 0; i < 30; ++i) closed.push_back(static_cast<std::uint8_t>(i * 37));
    seeds.push_back(closed);
}
