/*
 * Runs the post office as a state machine: ShowStateMessage speaks the line of a state,
 * OnEnterState prepares the list or the letter, and Step waits for the message and writes
 * nextState. The usual path goes from the list (4) through opening (5, 6) to the letter (7). From
 * there 8 only reads, while 9 tests and grants the attachment, followed by the announcement (12,
 * 13) or the refusal (15). The mail list's selectedIndex names the letter throughout, so it must
 * stay unchanged from opening to removal.
 */
#include "game/ui/menu/PostOffice.h"

#include "game/battle/BattleRewards.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/ItemFixData.h"
#include "game/data/NameText.h"
#include "game/data/RewardItem.h"
#include "game/data/SaveDataAccessors.h"
#include "game/sound/BGMPlay.h"
#include "game/sound/BattleSoundManager.h"
#include "game/sound/VoicePlay.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/hud/LetterView.h"
#include "game/ui/item/ItemRef.h"
#include "game/ui/list/ListBase.h"
#include "game/ui/list/SortOrders.h"
#include "game/ui/query/MailQueries.h"
#include "source/system/CheckedFormat.h"
#include "source/system/PadManager.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr std::uint32_t kGameFlagPostOffice = 1;
constexpr float kWrapUnits = 31.0f;

// The answer points into the mailbox itself, so it should not be kept across a removal.
const MailEntry* MailEntryAt(std::int32_t index) {
    const CMailBox* box = GetMailBox();
    if (box == nullptr || index < 0 || index >= box->GetCount()) return nullptr;
    return &box->entries[index];
}

// Ids above 149 and items without a record count as not belonging to the material bag.
bool IsMaterialBagItem(std::uint32_t id) {
    const CAllItemFixData* items = CAllItemFixData::GetInstance();
    const CItemFixData* record = items != nullptr && id <= 149 ? items->GetById(static_cast<std::int32_t>(id)) : nullptr;
    return record != nullptr && record->bag == 0;
}

bool AnyNewMail() { return HasUnreadMail(); }

// The mailbox indices as list entries (the index in the second word), sorted as the
// lists sort and written back.
void SortMailIndices(std::int32_t* indices, std::int32_t count, CListBase::SortCallback after) {
    // One shared static buffer, so the sort must not be entered twice at once, and count must not
    // exceed kCapacity. Rebuild keeps to that limit when it fills the list.
    static ItemRef entries[CMenuShopMail::kCapacity];
    for (std::int32_t i = 0; i < count; ++i) entries[i] = ItemRef{kItemRefNone, indices[i]};
    SortItemRefs(entries, static_cast<std::uint32_t>(count), after);
    for (std::int32_t i = 0; i < count; ++i) indices[i] = entries[i].id;
}

bool AnyUnviewedMail() { return HasUnopenedMail(); }
} // namespace

// --- mail list ---------------------------------------------------------------------

void CMenuShopMail::Setup() {
    countCopy = itemCount;
    filter = kAll;
    cursor = topRow = 0;
    total = sortIndex = 0;
    opened = focused = false;
}

void CMenuShopMail::Open() {
    origin[0] = 436.0f;
    origin[1] = filter == kOpened ? 232.0f : 202.0f;
    Rebuild();
    opened = true;
}

void CMenuShopMail::Close() {
    opened = false;
    focused = false;
}

void CMenuShopMail::Rebuild() {
    // Lists mailbox indices, not copies of the mail. total counts the used entries of any state
    // and itemCount those that pass the filter: five letters with two unopened give 5 and 2 under
    // kUnopened.
    itemCount = 0;
    total = 0;
    const CMailBox* box = GetMailBox();
    const std::int32_t count = box != nullptr ? box->GetCount() : 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const MailEntry& e = box->entries[i];
        if (!CMailBox::IsEntryUsed(e)) continue;
        ++total;
        if (filter == kUnopened && e.state != 0) continue;
        if (filter == kOpened && e.state == 0) continue;
        if (itemCount < kCapacity) items[itemCount++] = i;
    }
    SortMailIndices(items, itemCount, sortIndex == 1 ? CompareMailBySender : sortIndex == 2 ? CompareMailByState : CompareValueAscending);
    // The list may have become shorter: a cursor on 4 with three items left moves to 2. The inner
    // max keeps the upper bound at 0 for an empty list, since clamp needs its bounds in order.
    cursor = std::clamp(cursor, 0, std::max(itemCount - 1, 0));
    topRow = std::clamp(topRow, 0, std::max(itemCount - kVisibleRows, 0));
    // CurrentMailIndex reads this stored value, so whatever moves the cursor or rebuilds the list
    // has to refresh it.
    selectedIndex = GetSelectedIndex();
}

void CMenuShopMail::ToggleSort() {
    // The opened list switches between orders 0 and 1; the other filters also pass through 2, the
    // order by state.
    sortIndex = filter == kOpened ? (sortIndex == 0 ? 1u : 0u) : (sortIndex + 1) % 3;
    cursor = topRow = 0;
    Rebuild();
}

std::int32_t CMenuShopMail::GetSelectedIndex() const {
    // Without a valid cursor the answer is itemCount, not a negative number.
    return cursor >= 0 && cursor < itemCount ? items[cursor] : itemCount;
}

void CMenuShopMail::MoveCursor(std::int32_t delta) {
    if (itemCount == 0) return;
    cursor = std::clamp(cursor + delta, 0, itemCount - 1);
    // Scrolls just far enough to bring the cursor back into view, at the top or the bottom row.
    if (cursor < topRow) topRow = cursor;
    if (cursor >= topRow + kVisibleRows) topRow = cursor - kVisibleRows + 1;
    selectedIndex = GetSelectedIndex();
}

// --- rewards -----------------------------------------------------------------------

bool CanReceiveRewardList(const CRewardItem* rewards, std::uint32_t count) {
    const CGameSaveData* save = GetCurrentGameData();
    // Without a save only an empty list can be received.
    if (save == nullptr) return count == 0;
    std::int32_t equipment = 0;
    // Amounts of the same material are added up first, because they end in one stack: two rewards
    // of 3 must be tested as 6.
    std::uint16_t ids[kMaxRewardResults];
    std::int32_t sums[kMaxRewardResults];
    std::uint32_t distinct = 0;
    for (std::uint32_t i = 0; i < count && i < kMaxRewardResults; ++i) {
        const CRewardItem& r = rewards[i];
        // One unknown kind or negative amount refuses the whole list.
        if (r.kind > 17 || r.amount < 0) return false;
        if (r.kind == 3 || r.kind == 4 || r.kind == 8) {
            // Weapons, guards and accessories share the equipment bag, and each piece needs a free
            // place of its own.
            equipment += r.amount;
        } else if (r.kind == 1 && IsMaterialBagItem(r.id)) {
            std::uint32_t k = 0;
            while (k < distinct && ids[k] != r.id) ++k;
            // The search ran to the end without a match, so this id opens a new sum.
            if (k == distinct) {
                ids[distinct] = r.id;
                sums[distinct++] = 0;
            }
            sums[k] += r.amount;
        }
    }
    if (equipment > save->equipmentBag.CountFree(true)) return false;
    std::int32_t newStacks = 0;
    for (std::uint32_t k = 0; k < distinct; ++k) {
        const std::int32_t index = save->materialBag.FindItemIndex(ids[k]);
        const CBagEntry* entry = index >= 0 ? save->materialBag.GetEntry(index) : nullptr;
        const std::int32_t held = entry != nullptr ? entry->item.count : 0;
        // A stack holds at most 99: 95 held and 6 coming make 101, and the whole list is refused.
        if (held + sums[k] > 99) return false;
        // Only a material not yet held needs a new place; the others join their stack. The places
        // needed are compared with the free ones at the end.
        if (entry == nullptr) ++newStacks;
    }
    return newStacks <= save->materialBag.CountFree(true);
}

// --- the module --------------------------------------------------------------------

bool CUIShopModulePost::IsOpen() {
    const CGameSaveData* save = GetCurrentGameData();
    // Also answers false without a save, so code behind this test may use the save without
    // checking it again.
    return save != nullptr && (save->flagWords3388[0] >> kGameFlagPostOffice & 1u) != 0;
}

bool CUIShopModulePost::JinglePlaying() const {
    // An installed query replaces the test of the music player entirely.
    if (jinglePlaying != nullptr) return jinglePlaying();
    // Both parts are needed, since music may be playing that is not the jingle.
    return IsBGMPlaying() && GetTargetBGMId() == kJingle;
}

std::int32_t CUIShopModulePost::CurrentMailIndex() const { return mailList.selectedIndex; }

void CUIShopModulePost::ShowRow(std::int32_t row, bool wait, std::uint32_t voice) {
    shownRow = row;
    CTalkWindow* window = MessageWindow();
    // The keeper speaks every row; four of them with the pleased face.
    const std::int32_t speaker = KeeperSpeaker();
    const bool pleased = row == 3967 || row == 3979 || row == 3986 || row == 3988;
    const std::uint32_t expression = speaker >= 0 && pleased ? 7u : 4u;
    if (window != nullptr)
        window->ShowMessage(speaker, GetGameText(static_cast<std::uint32_t>(row)), wait ? 1 : 0, 1, speaker >= 0 ? 1 : 0, 0,
                            expression, 0, 1.0f, 0, kWrapUnits, 0, 0);
    // Voice 0 stands for a silent row.
    if (voice != 0) BattleSoundPlayVoice(voice);
}

namespace {
// Without a window a message counts as shown and as confirmed, so the states that wait for it
// still move on.
bool MessageShown(const CTalkWindow* w) { return w == nullptr || w->textBox.pageDone != 0; }
bool MessageConfirmed(const CTalkWindow* w) { return w == nullptr || w->textBox.advanced != 0; }
} // namespace

void CUIShopModulePost::ShowStateMessage() {
    if (!IsOpen()) return;
    switch (state) {
    case 19: ShowRow(3967, false, 0); break;
    case 20: ShowRow(3968, true, 0); break;
    case 21: ShowRow(3969, true, 0); break;
    case 0: ShowRow(3987, false, 1232); break;
    case 1:
        ShowRow(AnyNewMail() ? 3961 : 3962, false, 1233);
        // Lets the list greet again on the next entry after this state.
        listGreeting = 0;
        break;
    case 4:
        // The greeting for unviewed mail comes once; later entries to the list get the plain row
        // until state 1 clears the mark.
        if (listGreeting == 0 && AnyUnviewedMail()) {
            ShowRow(3990, false, 1234);
            listGreeting = 1;
        } else {
            ShowRow(3988, false, 0);
        }
        break;
    case 7: {
        const MailEntry* e = MailEntryAt(CurrentMailIndex());
        // An attachment is pending while the entry's state is not 2. States 6 and 7 use the same
        // test, so the row spoken here agrees with the path taken.
        const bool pending = e != nullptr && e->state != 2 && MailHasAttachment(e->mailId);
        ShowRow(pending ? 3979 : 3986, false, pending ? 1235 : 0);
        break;
    }
    case 15: ShowRow(3980, false, 0); break;
    case 12: {
        char text[256];
        BuildAnnouncement(text, sizeof text);
        // Not a row number: the announcement is composed text.
        shownRow = -2;
        CTalkWindow* window = MessageWindow();
        if (window != nullptr) {
            // The announcement is the system's: no speaker and no portrait.
            window->ShowMessage(-1, text, 1, 1, 0, 0xFFFFFFFFu, 4, 0, 1.0f, 0, kWrapUnits, 0, 0);
            // Not confirmable until the jingle has ended.
            window->textBox.inputEnabled = 0;
        }
        break;
    }
    default: break;
    }
}

void CUIShopModulePost::EnterList() {
    // A list that is still open keeps its filter, order and cursor.
    if (mailList.opened) return;
    mailList.filter = CMenuShopMail::kAll;
    mailList.cursor = mailList.topRow = 0;
    mailList.sortIndex = 0;
    // This first pass over all the mail only serves to take countCopy. Open then rebuilds with the
    // unopened filter, so the copy and the visible count can differ.
    mailList.Rebuild();
    mailList.countCopy = mailList.itemCount;
    mailList.filter = CMenuShopMail::kUnopened;
    mailList.Open();
}

void CUIShopModulePost::OnEnterState() {
    if (!IsOpen()) return;
    switch (state) {
    case 0: RemoveKeeperShopNotice(); break;
    case 1:
    // Closing leaves selectedIndex alone, which the letter states go on using.
    case 7: mailList.Close(); break;
    case 4: EnterList(); break;
    case 6: {
        announcedReward = 0;
        const std::int32_t index = CurrentMailIndex();
        const MailEntry* e = MailEntryAt(index);
        if (letter != nullptr && e != nullptr) {
            letter->Open(e->mailId, false);
            // A letter with a pending attachment shows its notice and is not marked read until the
            // reward has been given in state 9. Any other letter is marked read at once, and its
            // reward count is cleared so that nothing is left to grant.
            if (e->state != 2 && MailHasAttachment(e->mailId)) {
                letter->SetNoticeShown(1);
            } else {
                MarkMailRead(index);
                letter->rewardCount = 0;
            }
        }
        SetMailOpenedMark(index, 1);
        mailList.focused = false;
        // State 6 has no step of its own; the work is done on entry and it passes straight to 7.
        nextState = 7;
        break;
    }
    default: break;
    }
}

void CUIShopModulePost::Step() {
    if (!IsOpen()) {
        CUIShopModuleBase::Step();
        return;
    }
    CTalkWindow* window = MessageWindow();
    switch (state) {
    case kEntryState: {
        CGameSaveData* save = GetCurrentGameData();
        std::uint32_t& intro = save->words6232[0];
        // The bit is set before the introduction is spoken, so rows 19 to 21 run once per save.
        if ((intro >> kPostFirstVisitBit & 1u) == 0) {
            intro |= 1u << kPostFirstVisitBit;
            nextState = 19;
        } else {
            nextState = 0;
        }
        break;
    }
    case 19:
        if (MessageConfirmed(window)) nextState = 20;
        break;
    case 20:
        if (MessageConfirmed(window)) nextState = 21;
        break;
    case 21:
        if (MessageConfirmed(window)) nextState = 0;
        break;
    case 0:
        if (MessageConfirmed(window)) nextState = AnyNewMail() ? 4 : 1;
        break;
    case 1:
    case 3: CUIShopModuleBase::Step(); break; // the base's farewell
    case 4:
        // The list takes input only after the keeper's line is fully shown; deciding and
        // cancelling test the same flag.
        if (MessageShown(window)) mailList.focused = true;
        break;
    case 5:
        if (MessageShown(window)) nextState = 6;
        break;
    case 7:
        if (MessageShown(window)) {
            // Handed to the letter here. State 8 waits until it is cleared again, which means that
            // the player has finished reading.
            if (letter != nullptr) letter->inputActive = 1;
            const MailEntry* e = MailEntryAt(CurrentMailIndex());
            nextState = e != nullptr && e->state != 2 && MailHasAttachment(e->mailId) ? 9 : 8;
        }
        break;
    case 8:
        if (letter == nullptr || letter->inputActive == 0) nextState = AnyNewMail() ? 4 : 1;
        break;
    case 9: {
        // Waits for the voice as well, so the jingle does not start over the keeper's line.
        if (!MessageShown(window) || IsAnyVoicePlaying()) break;
        const std::int32_t index = CurrentMailIndex();
        // The letter's own rolled list is what is given, so it is what is tested, all
        // of it at once; nothing is given and the letter stays when any part won't fit.
        const CRewardItem* rewards = letter != nullptr ? letter->rewards : nullptr;
        const std::uint32_t count = letter != nullptr ? letter->rewardCount : 0;
        if (!CanReceiveRewardList(rewards, count)) {
            nextState = 15;
            break;
        }
        for (std::uint32_t i = 0; i < count; ++i) GrantRewardItem(letter->rewards[i]);
        // Marked only after the grants, so a refused letter keeps its attachment pending and can
        // be tried again. The mail itself stays in the box until the announcement is confirmed.
        MarkMailRead(index);
        MarkMailDone(index);
        RequestBGM(kJingle, 1.0f, false, false, true, nullptr);
        nextState = 12;
        break;
    }
    case 15:
        // Back to the list with the letter untouched; it was closed in state 7, so entering 4
        // rebuilds it.
        if (MessageConfirmed(window)) nextState = 4;
        break;
    case 12:
        if (MessageShown(window)) nextState = 13;
        break;
    case 13:
        if (JinglePlaying()) break;
        // Gives back the input that the announcement took away. It must come before the
        // confirmation test, or the message could never be confirmed.
        if (window != nullptr) window->textBox.inputEnabled = 1;
        if (MessageConfirmed(window)) {
            // Removed last, since the earlier states still look the letter up by this index. The
            // list is closed at this point and is built anew on the next entry to state 4.
            RemoveMail(CurrentMailIndex());
            mailList.countCopy = mailList.itemCount;
            nextState = AnyNewMail() ? 4 : 1;
        }
        break;
    default: break;
    }
    const CPadManager* pads = CPadManager::Instance();
    // The pad goes either to the list or to the letter. State 7 is missing from the letter's
    // states because its message is still being spoken.
    if (mailList.focused) {
        if (pads != nullptr && (pads->GetPressed(0) & kYButton) != 0) mailList.ToggleSort();
    } else if (letter != nullptr && (state == 8 || state == 9 || state == 12 || state == 13 || state == 15)) {
        letter->HandleInput();
    }
}

// --- announcement ------------------------------------------------------------------

namespace {
// The reward's thing as an item reference (0 none): items, weapons, guards, accessories.
std::uint32_t RefKindOfReward(std::uint8_t kind) {
    switch (kind) {
    case 1: return 4;
    case 3: return 1;
    case 4: return 2;
    case 8: return 3;
    // Kinds without an item reference, such as 0 or 16, get their wording without one.
    default: return 0;
    }
}

void NameOrAmount(char* out, std::uint32_t size, const char* name, std::int32_t amount) {
    if (amount > 1)
        FormatGameText(out, size, GetGameText(3971), {FormatArg::Text(name), FormatArg::Int(amount)});
    else
        FormatGameText(out, size, GetGameText(3970), {FormatArg::Text(name)});
}
} // namespace

void CUIShopModulePost::BuildAnnouncement(char* out, std::uint32_t size) const {
    if (size == 0) return;
    // Set first, so each path that finds nothing to say leaves an empty text.
    out[0] = '\0';
    // Only the reward at announcedReward is put into words, and opening a letter sets that to 0,
    // the first one.
    if (letter == nullptr || announcedReward < 0 || static_cast<std::uint32_t>(announcedReward) >= letter->rewardCount)
        return;
    const CRewardItem& r = letter->rewards[announcedReward];
    const std::int32_t amount = r.amount;
    char name[128] = "";
    const std::uint32_t refKind = RefKindOfReward(r.kind);
    if (refKind != 0) {
        const ItemRef ref{refKind, r.id};
        FormatItemRefName(name, sizeof name, &ref);
    }
    switch (r.kind) {
    case 0: FormatGameText(out, size, GetGameText(3972), {FormatArg::Int(amount)}); break;
    case 5:
        if (amount > 1)
            FormatGameText(out, size, GetGameText(3977), {FormatArg::Int(amount)});
        else
            FormatGameText(out, size, GetGameText(3976), {});
        break;
    case 9:
        // Names start at row 1155, so id 199 reads row 1354; higher ids leave the text empty.
        if (r.id < 200) FormatGameText(out, size, GetGameText(3978), {FormatArg::Text(GetGameText(1155u + r.id))});
        break;
    case 1: {
        const CAllItemFixData* items = CAllItemFixData::GetInstance();
        const CItemFixData* record = items != nullptr ? items->GetById(r.id) : nullptr;
        // The record's kind byte picks the wording.
        const std::uint8_t kind = record != nullptr ? record->byte11 : 0xFF;
        // Kind 0 has separate rows for one and for several, and kind 1 has a single row without an
        // amount. Everything else, including an item without a record and its 0xFF, takes the
        // general wording.
        if (kind == 0 && amount > 1)
            FormatGameText(out, size, GetGameText(3975), {FormatArg::Text(name), FormatArg::Int(amount)});
        else if (kind == 0)
            FormatGameText(out, size, GetGameText(3974), {FormatArg::Text(name)});
        else if (kind == 1)
            FormatGameText(out, size, GetGameText(3973), {FormatArg::Text(name)});
        else
            NameOrAmount(out, size, name, amount);
        break;
    }
    case 3:
    case 4:
    case 8: NameOrAmount(out, size, name, amount); break;
    case 16: {
        const char* costume = GetLocalName(NameKind::kCostume, r.id);
        NameOrAmount(out, size, costume != nullptr ? costume : "", amount);
        break;
    }
    default: break;
    }
}

void CUIShopModulePost::OnMenuDecided(std::int32_t /*value*/) {
    // While nextState is still 4 no transition has been chosen, so a second decision or a cancel
    // in the same frame is dropped.
    if (state == 4 && nextState == 4 && mailList.focused) nextState = 5;
}

void CUIShopModulePost::OnMenuCancelled(std::int32_t /*value*/) {
    // Unlike deciding, leaving also tests the message directly.
    if (state == 4 && nextState == 4 && mailList.focused && MessageShown(MessageWindow())) nextState = 1;
}

void CUIShopModulePost::DrawFront() {
    if (mailList.opened) mailList.Draw();
    if (letter == nullptr) return;
    // The states in which the letter takes input, plus 7, where it is already visible while the
    // keeper speaks.
    if (state == 7 || state == 8 || state == 9 || state == 12 || state == 13 || state == 15) letter->Draw();
}
