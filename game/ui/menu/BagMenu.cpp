/*
 * Runs the bag: a top list opens one pocket at a time and holds it until that pocket reports a
 * result. Materials, equipment and important items share one menu, whose kind must be set before
 * it opens; letters, recipes and cure stones have their own. Except for letters, opening a pocket
 * copies references from the current save data into a row array, which the cursor then moves over.
 * The item and recipe menus request a state through a next-state field and enter it at the start
 * of a later update.
 */
#include "game/ui/menu/BagMenu.h"

#include "game/data/EquipmentFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/ItemFixData.h"
#include "game/data/SaveDataAccessors.h"
#include "game/ui/hud/LetterView.h"
#include "game/ui/list/SortOrders.h"
#include "game/ui/menu/PostOffice.h"
#include "source/system/CheckedFormat.h"

#include <algorithm>
#include <cstring>

namespace {
// Borrowed, not deleted here. With null, the helpers below answer not active, not busy and ended,
// so waits for a showcase to finish pass at once.
IBagShowcase* g_showcase = nullptr;

bool ShowcaseActive() { return g_showcase != nullptr && g_showcase->IsActive(); }
bool ShowcaseBusy() { return g_showcase != nullptr && g_showcase->IsBusy(); }
bool ShowcaseEnded() { return g_showcase == nullptr || g_showcase->IsEnded(); }

const CBagSaveData* PocketBag(const CGameSaveData* save, std::uint32_t kind) {
    if (save == nullptr) return nullptr;
    switch (kind) {
    case CMenuBag::kMaterials: return &save->materialBag;
    case CMenuBag::kEquipment: return &save->equipmentBag;
    case CMenuBag::kImportant: return &save->importantBag;
    default: return nullptr;
    }
}

} // namespace

void SetBagShowcase(IBagShowcase* showcase) { g_showcase = showcase; }

void CMenuBag::SetBagKind(std::uint32_t kind) {
    // An unknown kind falls back to materials, which keeps m_bagKind usable as an index into
    // m_sortMode.
    m_bagKind = kind <= kImportant ? kind : kMaterials;
    m_countFlag = m_bagKind == kMaterials ? 1u : 0u;
}

void CMenuBag::OnOpen() {
    // Being different from 0, -1 makes the first ApplyState enter the list state and clear its
    // timer.
    m_state = -1;
    m_nextState = 0;
    m_resultReady = false;
    m_cursor = 0;
    BuildItems();
}

void CMenuBag::BuildItems() {
    m_itemCount = 0;
    const CBagSaveData* bag = PocketBag(GetCurrentGameData(), m_bagKind);
    for (std::int32_t i = 0; bag != nullptr && i < kCapacity; ++i) {
        const CBagEntry* entry = bag->GetEntry(i);
        if (entry == nullptr || !entry->item.IsValid()) continue;
        if (m_itemCount >= kCapacity) break;
        // An item row carries its item id, but any other entry carries its bag slot: slot 3
        // becomes kStoredPieceIdsPerBag + 3. Empty slots are skipped, so row and slot numbers can
        // differ.
        if (entry->item.kind == CBagItem::kItem)
            m_items[m_itemCount++] = ItemRef{4, entry->item.id};
        else
            m_items[m_itemCount++] = ItemRef{5, kStoredPieceIdsPerBag + i};
    }
    // From 0 the toggle lands on the pocket's own order, 1 for equipment and 2 for the others, and
    // sorts; the bag therefore opens in that order, not by name.
    m_sortMode[m_bagKind] = 0;
    ToggleSort();
}

void CMenuBag::ToggleSort() {
    std::uint32_t& mode = m_sortMode[m_bagKind];
    const std::uint32_t other = m_bagKind == kEquipment ? 1u : 2u;
    mode = mode == 0 ? other : 0u;
    SortItems();
}

void CMenuBag::SortItems() {
    const std::uint32_t mode = m_sortMode[m_bagKind];
    SortItemRefs(m_items, static_cast<std::uint32_t>(m_itemCount),
                 mode == 1 ? CompareStoredEquipment : mode == 2 ? CompareItemsBySortNumber : CompareItemsByName);
    // The cursor keeps its row number, not its item, across a sort. An empty list gives the range
    // 0 to 0, as clamp needs an upper bound no lower than the lower one.
    m_cursor = std::clamp(m_cursor, 0, std::max(m_itemCount - 1, 0));
}

// Runs first in Update, so a state requested during one update is entered at the next. Requesting
// the current state again does not restart its timer.
void CMenuBag::ApplyState() {
    if (m_nextState == m_state) return;
    m_state = m_nextState;
    m_stateTimer = 0;
    if (m_state == 3 && ShowcaseActive()) g_showcase->End();
}

void CMenuBag::FollowCursor() {
    const ItemRef* row = CursorRef();
    if (row == nullptr) return;
    if (m_bagKind == kEquipment) m_detailRef = *row;
    else m_materialPanelItemId = row->kind == 4 ? row->id : -1;
}

// Moves between 1 (detail showing), 2 (waiting to begin) and 3 (waiting for the end). Stepping
// from weapon 10 to weapon 20 in state 1 requests 3; once the old showcase has ended, 3 leads to
// 2, and after the delay Begin(20) leads back to 1. Anything but a weapon counts as -1, so
// stepping onto other equipment also ends the show, and 2 then waits until the cursor reaches a
// weapon.
void CMenuBag::UpdateShowcase(const ItemRef& ref) {
    const std::int32_t weapon = ref.kind == 1 ? ref.id : -1;
    const std::int32_t shown = m_showcaseRef.kind == 1 ? m_showcaseRef.id : -1;
    switch (m_state) {
    case 1:
        if (weapon != shown) {
            // m_showcaseRef is still unchanged here, so the mismatch remains and the switch is
            // tried again at the next update.
            if (ShowcaseBusy()) break;
            m_returnToList = 0;
            m_showcaseRef = ItemRef{1, weapon};
            m_nextState = 3;
        }
        break;
    case 2:
        if (m_stateTimer >= kShowcaseDelay && weapon >= 0 && !ShowcaseActive()) {
            if (g_showcase != nullptr) g_showcase->Begin(weapon);
            m_showcaseRef = ItemRef{1, weapon};
            m_nextState = 1;
        }
        break;
    case 3:
        if (!ShowcaseActive() || ShowcaseEnded()) {
            if (g_showcase != nullptr) g_showcase->Reset();
            m_nextState = m_returnToList != 0 ? 0 : 2;
        }
        break;
    default: break;
    }
}

void CMenuBag::StepDetail(const BagPadInput& pad) {
    const ItemRef* row = CursorRef();
    // Rows that are not stored pieces skip UpdateShowcase, so the end of state 3 is handled here
    // for them; without it their detail could not return to the list.
    if (row != nullptr && row->kind == 5) {
        ItemRef resolved{0, -1};
        ResolveStoredEquipment(&resolved, row);
        UpdateShowcase(resolved);
    } else if (m_state == 3 && (!ShowcaseActive() || ShowcaseEnded())) {
        if (g_showcase != nullptr) g_showcase->Reset();
        m_nextState = 0;
    }
    const std::uint32_t moves = (pad.pressed | pad.repeat) & (kUp | kDown);
    if (moves == 0) {
        if (pad.cancel || (pad.pressed & kBackButton) != 0) {
            // Set after the showcase step, so closing overrides a state requested there. Closing
            // passes through 3 even with no showcase running, and m_returnToList then sends it to
            // 0 instead of 2.
            m_returnToList = 1;
            m_nextState = 3;
        }
        return;
    }
    if (m_itemCount > 0) {
        m_cursor = std::clamp(m_cursor + ((moves & kUp) != 0 ? -1 : 1), 0, m_itemCount - 1);
        FollowCursor();
    }
}

void CMenuBag::Update(const BagPadInput& pad, std::uint32_t frameStep) {
    ApplyState();
    switch (m_state) {
    case 0: {
        if (m_itemCount > 0) {
            const std::uint32_t moves = (pad.pressed | pad.repeat) & (kUp | kDown);
            if (moves != 0) m_cursor = std::clamp(m_cursor + ((moves & kUp) != 0 ? -1 : 1), 0, m_itemCount - 1);
            // What the cursor rests on is seen: the only write browsing makes.
            SetItemRefSeenMark(&m_items[m_cursor], true);
        }
        if ((pad.pressed & kSortButton) != 0) {
            ToggleSort();
        } else if ((pad.pressed & kBackButton) != 0 && m_bagKind != kImportant) {
            const ItemRef* row = CursorRef();
            if (row != nullptr && row->id >= 0) {
                FollowCursor();
                ItemRef resolved{0, -1};
                ResolveStoredEquipment(&resolved, row);
                m_returnToList = 0;
                // A weapon starts in 2 to wait for its showcase; other rows go straight to 1.
                m_nextState = resolved.kind == 1 ? 2 : 1;
            }
        } else if (pad.cancel && !ShowcaseActive()) {
            m_resultReady = true;
        }
        break;
    }
    case 1:
    case 2:
    case 3: StepDetail(pad); break;
    default: break;
    }
    // Advanced after the state has run, so a newly entered state first sees its timer at 0.
    m_stateTimer += frameStep;
    m_animTimer += frameStep;
}

// --- the letter pocket -------------------------------------------------------------

void CMenuLetterBag::AttachMailList(CMenuShopMail* list, CLetterView* view) {
    mailList = list;
    letter = view;
    resultReady = false;
    if (mailList == nullptr) return;
    mailList->filter = CMenuShopMail::kAll;
    mailList->sortIndex = 0;
    mailList->cursor = mailList->topRow = 0;
    mailList->Rebuild();
    // Opened-mail layout and its two sorts, while the list still holds all mail.
    mailList->filter = CMenuShopMail::kOpened;
    mailList->opened = true;
    mailList->focused = true;
    state = 0;
}

void CMenuLetterBag::Decide() {
    if (state != 0 || mailList == nullptr) return;
    mailList->Close();
    const std::int32_t index = mailList->GetSelectedIndex();
    const CMailBox* box = GetMailBox();
    // A missing mailbox or an index outside it gives -1, and the letter view is still opened with
    // that.
    const std::int32_t mailId = box != nullptr && index >= 0 && index < box->GetCount() ? box->entries[index].mailId : -1;
    if (letter != nullptr) {
        letter->Open(mailId, true);
        // Read from the bag, a letter gives nothing.
        letter->rewardCount = 0;
        letter->inputActive = 1;
    }
    state = 1;
}

// Backs out one level per call: from an open letter to the list, then from the list to the result
// that OnPocketClosed waits for.
void CMenuLetterBag::Cancel() {
    if (state == 1) {
        if (letter != nullptr) letter->inputActive = 0;
        if (mailList != nullptr) {
            mailList->opened = true;
            mailList->focused = true;
        }
        state = 0;
        return;
    }
    if (mailList != nullptr) mailList->Close();
    resultReady = true;
}

// --- the top list ------------------------------------------------------------------

std::int32_t CountBagPockets() {
    const CGameSaveData* save = GetCurrentGameData();
    // Bit 9 of the first flag word adds the sixth pocket: 0x200 gives 6, 0x1FF gives 5.
    // OnItemDecided checks against this count, so pocket 5 is refused while the bit is clear.
    return save != nullptr && (save->flagWords3388[0] >> 9 & 1u) != 0 ? 6 : 5;
}

std::int32_t GetBagPocketColor(std::int32_t pocket) {
    const CGameSaveData* save = GetCurrentGameData();
    // Pockets 0 and 1 double as bag kinds here. Holding exactly the usable capacity keeps colour
    // 14; one more gives 20.
    const CBagSaveData* bag = pocket == 0 || pocket == 1 ? PocketBag(save, static_cast<std::uint32_t>(pocket)) : nullptr;
    return bag != nullptr && bag->CountItems() > bag->GetUsableCapacity() ? 20 : 14;
}

// --- the recipe and cure-stone pockets ---------------------------------------------

std::int32_t BuildRecipeBagRows(ItemRef* out, std::int32_t capacity) {
    const CGameSaveData* save = GetCurrentGameData();
    std::int32_t n = 0;
    for (std::int32_t id = 0; save != nullptr && id < 200 && n < capacity; ++id)
        if (save->IsRecipeKnown(id)) out[n++] = ItemRef{7, id};
    return n;
}

std::int32_t BuildCureStoneBagRows(ItemRef* out, std::int32_t capacity) {
    const CGameSaveData* save = GetCurrentGameData();
    if (save == nullptr) return 0;
    const std::int32_t count = std::min<std::int32_t>({save->GetEntryCount(), 9, capacity});
    for (std::int32_t i = 0; i < count; ++i) out[i] = ItemRef{6, static_cast<std::int32_t>(save->slotList[i])};
    return count;
}

bool IsCureStoneRowSelectable(const ItemRef& row) { return row.kind == 6 && row.id <= 9; }

std::uint32_t FormatRecipeRate(char* out, std::uint32_t size, std::int32_t rate) {
    const std::int32_t r = std::clamp(rate, 0, 10000);
    const FormatArg whole = FormatArg::Unsigned(static_cast<std::uint32_t>(r / 100));
    const FormatArg point = FormatArg::Text(GetGameText(2898));
    // The rate counts hundredths: 1234 passes 12 and 34, while 1250 ends in 0 and takes the
    // shorter form with 12 and 5. The two-digit form matters for 1205, whose remainder 5 would
    // otherwise read like that of 1250.
    if (r % 10 != 0)
        return FormatGameText(out, size, "%w%s%#02w", {whole, point, FormatArg::Unsigned(static_cast<std::uint32_t>(r % 100))});
    return FormatGameText(out, size, "%w%s%w", {whole, point, FormatArg::Unsigned(static_cast<std::uint32_t>(r % 100 / 10))});
}

void CMenuRecipeBag::OnOpen() {
    state = -1;
    nextState = 0;
    resultReady = false;
    cursor = 0;
    topRow = 0;
    for (CBagItemPlate& plate : plates) plate.showCount = false;
    itemCount = BuildRecipeBagRows(items, kCapacity);
    sortMode = kByProduct;
    SortItems();
}

void CMenuRecipeBag::ToggleSort() {
    sortMode = sortMode == kByName ? kByProduct : kByName;
    SortItems();
}

void CMenuRecipeBag::SortItems() {
    SortItemRefs(items, static_cast<std::uint32_t>(itemCount),
                 sortMode == kByProduct ? CompareRecipesBySortNumber : CompareItemsByName);
    cursor = std::clamp(cursor, 0, std::max(itemCount - 1, 0));
}

void CMenuRecipeBag::Update(const BagPadInput& pad, std::uint32_t frameStep) {
    if (nextState != state) state = nextState;
    const std::uint32_t moves = (pad.pressed | pad.repeat) & (CMenuBag::kUp | CMenuBag::kDown);
    if ((state == 0 || state == 1) && moves != 0 && itemCount > 0)
        cursor = std::clamp(cursor + ((moves & CMenuBag::kUp) != 0 ? -1 : 1), 0, itemCount - 1);
    // Buttons are read only in an update without a move, and Sort and Back come before cancel.
    if (state == 0 && moves == 0) {
        if ((pad.pressed & CMenuBag::kSortButton) != 0) ToggleSort();
        else if ((pad.pressed & CMenuBag::kBackButton) != 0 && CursorRef() != nullptr && CursorRef()->id >= 0) nextState = 1;
        else if (pad.cancel) resultReady = true;
    } else if (state == 1 && moves == 0 && (pad.cancel || (pad.pressed & CMenuBag::kBackButton) != 0)) {
        nextState = 0;
    }
    animTimer += frameStep;
}

void CMenuCureStoneBag::OnOpen() {
    resultReady = false;
    cursor = 0;
    for (CChurchStonePlate& plate : plates) {
        plate.Init({});
        // The bag holds the stones; it sells none.
        plate.showPrice = false;
    }
    itemCount = BuildCureStoneBagRows(items, kCapacity);
}

void CMenuCureStoneBag::Update(const BagPadInput& pad) {
    const std::uint32_t moves = (pad.pressed | pad.repeat) & (CMenuBag::kUp | CMenuBag::kDown);
    if (moves != 0) {
        if (itemCount > 0) cursor = std::clamp(cursor + ((moves & CMenuBag::kUp) != 0 ? -1 : 1), 0, itemCount - 1);
        // Returns even when the list is empty, so a move also holds back a cancel pressed with it.
        return;
    }
    if (pad.cancel) resultReady = true;
}

// --- the top list and its pockets --------------------------------------------------

bool CMenuBagTop::OnItemDecided(std::int32_t pocket) {
    // -1 means no pocket is open; a second decision is refused until OnPocketClosed restores it.
    if (m_currentPocket >= 0 || pocket < 0 || pocket >= CountBagPockets()) return false;
    switch (pocket) {
    case kMaterials: bag.SetBagKind(CMenuBag::kMaterials); break;
    case kEquipment: bag.SetBagKind(CMenuBag::kEquipment); break;
    case kImportant: bag.SetBagKind(CMenuBag::kImportant); break;
    case kLetters: letters.AttachMailList(m_mailList, m_letter); break;
    case kRecipes: recipes.OnOpen(); break;
    case kCureStones: cureStones.OnOpen(); break;
    default: break;
    }
    // Must follow SetBagKind above, because OnOpen builds its rows from the kind.
    if (pocket == kMaterials || pocket == kEquipment || pocket == kImportant) bag.OnOpen();
    m_currentPocket = pocket;
    return true;
}

void CMenuBagTop::OnPocketClosed() {
    // The pocket stays current while a showcase is active, even if its result is ready, so this
    // has to be called again until both conditions hold.
    if (m_currentPocket < 0 || ShowcaseActive()) return;
    const bool bagPocket = m_currentPocket == kMaterials || m_currentPocket == kEquipment || m_currentPocket == kImportant;
    if (bagPocket && !bag.HasResult()) return;
    if (m_currentPocket == kLetters && !letters.resultReady) return;
    if (m_currentPocket == kRecipes && !recipes.HasResult()) return;
    if (m_currentPocket == kCureStones && !cureStones.HasResult()) return;
    m_currentPocket = -1;
}

void CMenuBagTop::UpdatePocket(const BagPadInput& pad, std::uint32_t frameStep) {
    switch (m_currentPocket) {
    case kMaterials:
    case kEquipment:
    case kImportant: bag.Update(pad, frameStep); break;
    case kRecipes: recipes.Update(pad, frameStep); break;
    case kCureStones: cureStones.Update(pad); break;
    case kLetters: letters.resultReady = true; break;
    default: break;
    }
}
