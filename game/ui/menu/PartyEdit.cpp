/*
 * Runs a card board on which edits work on two plain id arrays until ApplyFormation carries them
 * over. Begin loads the arrays; HandleInput passes each frame's pad to the handler of the current
 * mode, which may move cursorCard, exchange entries through SwapCards and PackLists, or set
 * requestedMode. UpdateMain adopts a requested mode on its next run and otherwise copies ids and
 * cursor state into the cards, so the cards are a view and the arrays the source. Finish closes
 * the board, with or without applying.
 */
#include "game/ui/menu/PartyEdit.h"

#include "game/data/CharacterIndex.h"
#include "game/data/PartyFormation.h"
#include "game/data/SaveDataAccessors.h"
#include "game/sound/SituVoiceManager.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/query/PartyQueries.h"
#include "source/system/FrameStep.h"
#include "source/system/PadManager.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr std::uint32_t kPartyJoinVoice = 21;
constexpr std::uint32_t kPartyNoVoiceUnit = 536;

// Ids 0 to 99 count as a character. -1 and larger ids both count as empty, and PackPartyEntries
// overwrites them with -1.
bool PartyHoldsCharacter(std::int32_t familyId) { return familyId >= 0 && familyId <= 99; }

// Characters keep their order and move to the front; everything else becomes -1.
template <std::size_t N>
void PackPartyEntries(std::int32_t (&entries)[N]) {
    // k never passes i, so writing in place cannot overwrite an entry still to be read: -1, 7, 3,
    // -1 becomes 7, 3, -1, -1.
    std::size_t k = 0;
    for (std::size_t i = 0; i < N; ++i)
        if (PartyHoldsCharacter(entries[i])) entries[k++] = entries[i];
    for (; k < N; ++k) entries[k] = -1;
}

bool PartyRosterHolds(std::int32_t familyId) {
    const CPartyFormation* party = GetCurrentPartyFormation();
    const std::int32_t index = familyId >= 0 ? FamilyIdToCharacterIndex(static_cast<std::uint32_t>(familyId)) : -1;
    return party != nullptr && index >= 0 && party->FindRosterIndex(index) >= 0;
}

} // namespace

void CUIPartyEditWnd::Reset() {
    std::fill(std::begin(partyEntries), std::end(partyEntries), -1);
    std::fill(std::begin(candidateEntries), std::end(candidateEntries), -1);
    sourceCard = targetCard = -1;
    partyCount = candidateCount = 0;
    changed = 0;
    finished = 0;
    cursorCard = 0;
    mode = requestedMode = kModeBrowse;
    for (std::int32_t i = 0; i < kCards; ++i) {
        CPartyEditCard& card = cards[i];
        card.timer = 0;
        card.familyId = -1;
        card.underCursor = card.source = 0;
        if (i < kFirstCandidateCard) {
            card.kind = CPartyEditCard::kPartySlot;
            card.position[0] = 440.0f + 248.0f * static_cast<float>(i);
            card.position[1] = 64.0f;
        } else if (i <= kLastCandidateCard) {
            const std::int32_t k = i - kFirstCandidateCard;
            card.kind = CPartyEditCard::kCandidate;
            card.position[0] = 32.0f + 204.0f * static_cast<float>(k % 6);
            card.position[1] = 376.0f + 136.0f * static_cast<float>(k / 6);
        } else {
            card.kind = CPartyEditCard::kConfirm;
            card.position[0] = 460.0f;
            card.position[1] = 652.0f;
        }
    }
    profilePanel.Reset();
    profilePanel.position[0] = 428.0f;
    profilePanel.position[1] = 92.0f;
    statsPanel.Reset();
    statsPanel.position[0] = 1416.0f;
    statsPanel.position[1] = 100.0f;
}

void CUIPartyEditWnd::Begin(const std::int32_t* partyIds, std::int32_t nParty, const std::int32_t* candidateIds,
                            std::int32_t nCandidates) {
    std::fill(std::begin(partyEntries), std::end(partyEntries), -1);
    std::fill(std::begin(candidateEntries), std::end(candidateEntries), -1);
    // A null array counts as empty whatever its count, and larger counts are cut to 4 and 16. The
    // board has cards for only 3 and 12 of those entries; the rest still count in ApplyFormation
    // and can move onto a card when PackLists closes a gap.
    partyCount = partyIds != nullptr ? std::clamp(nParty, 0, kPartyEntries) : 0;
    candidateCount = candidateIds != nullptr ? std::clamp(nCandidates, 0, kCandidateEntries) : 0;
    for (std::int32_t i = 0; i < partyCount; ++i) partyEntries[i] = partyIds[i];
    for (std::int32_t i = 0; i < candidateCount; ++i) candidateEntries[i] = candidateIds[i];
    changed = 0;
    finished = 0;
    sourceCard = targetCard = -1;
    cursorCard = 0;
    mode = requestedMode = kModeBrowse;
    inputDone = false;
}

std::int32_t CUIPartyEditWnd::CardFamilyId(std::int32_t card) const {
    if (card >= 0 && card < kFirstCandidateCard) return partyEntries[card];
    if (card >= kFirstCandidateCard && card <= kLastCandidateCard) return candidateEntries[card - kFirstCandidateCard];
    return -1;
}

bool CUIPartyEditWnd::IsCardSelectable(std::int32_t card) const {
    if (card < 0 || card >= kCards) return false;
    if (card < kFirstCandidateCard || card == kConfirmCard) return true;
    return PartyHoldsCharacter(CardFamilyId(card));
}

// --- the formation -------------------------------------------------------------------

void CUIPartyEditWnd::SwapCards(std::int32_t source, std::int32_t target) {
    auto entryOf = [this](std::int32_t card) -> std::int32_t* {
        if (card >= 0 && card < kFirstCandidateCard) return &partyEntries[card];
        if (card >= kFirstCandidateCard && card <= kLastCandidateCard) return &candidateEntries[card - kFirstCandidateCard];
        return nullptr;
    };
    std::int32_t* a = entryOf(source);
    std::int32_t* b = entryOf(target);
    // The confirm card has no entry, so putting a card down on it changes nothing and leaves
    // changed as it was.
    if (a == nullptr || b == nullptr) return;
    std::swap(*a, *b);
    changed = 1;
    std::int32_t joined = -1;
    // Read after the swap, so this is who now sits in the slot. With a slot on both sides the
    // target's character speaks; an emptied slot holds -1 and asks for no voice.
    if (target >= 0 && target < kFirstCandidateCard) joined = partyEntries[target];
    else if (source >= 0 && source < kFirstCandidateCard) joined = partyEntries[source];
    if (PartyHoldsCharacter(joined)) {
        if (CSituVoiceManager* voices = CSituVoiceManager::GetInstance())
            voices->RequestSituationVoice(kPartyJoinVoice, static_cast<std::uint32_t>(joined), kPartyNoVoiceUnit, false);
    }
}

void CUIPartyEditWnd::PackLists() {
    PackPartyEntries(partyEntries);
    PackPartyEntries(candidateEntries);
}

void CUIPartyEditWnd::ApplyFormation() {
    changed = 0;
    // Entries of -1 (or any id above 99) name nobody and are skipped throughout.
    std::int32_t ids[kPartyEntries + kCandidateEntries];
    std::int32_t n = 0;
    for (std::int32_t id : partyEntries)
        if (PartyHoldsCharacter(id)) ids[n++] = id;
    const std::int32_t inParty = n;
    for (std::int32_t id : candidateEntries)
        if (PartyHoldsCharacter(id) && std::find(ids, ids + n, id) == ids + n) ids[n++] = id;
    // Everyone on the board is taken out first, so that the adds below run in the board's order
    // for all of them. IsCharacterInParty keeps an id that stands twice in partyEntries from being
    // added twice.
    for (std::int32_t i = 0; i < n; ++i) RemoveCharacterFromParty(ids[i]);
    for (std::int32_t i = 0; i < inParty; ++i)
        if (!IsCharacterInParty(ids[i])) AddCharacterToParty(ids[i]);
    // The roster keeps the members it had, in the board's order: a character it never
    // listed does not join it, and nobody is listed twice.
    bool listed[kPartyEntries + kCandidateEntries];
    // Noted before the removal below, after which the roster could no longer tell who had been
    // listed. With ids 7, 3, 9 and 9 not listed, only 7 and 3 are added again.
    for (std::int32_t i = 0; i < n; ++i) listed[i] = PartyRosterHolds(ids[i]);
    for (std::int32_t i = 0; i < n; ++i) RemoveCharacterFromRoster(ids[i]);
    for (std::int32_t i = 0; i < n; ++i)
        if (listed[i] && !PartyRosterHolds(ids[i])) AddCharacterToRoster(ids[i]);
}

// --- input ---------------------------------------------------------------------------

void CUIPartyEditWnd::UpdateInput() {
    if (finished != 0) return;
    const CPadManager* pads = CPadManager::Instance();
    PartyEditPad pad;
    if (pads != nullptr) {
        pad.pressed = pads->GetPressed(0);
        pad.repeated = pads->GetRepeat(0);
    }
    pad.decide = IsDecideTriggered();
    pad.cancel = IsCancelTriggered();
    HandleInput(pad);
}

void CUIPartyEditWnd::HandleInput(const PartyEditPad& pad) {
    if (finished != 0) return;
    switch (mode) {
    case kModeBrowse: BrowseInput(pad); break;
    case kModePlace: PlaceInput(pad); break;
    case kModeDetails: DetailsInput(pad); break;
    default: break;
    }
}

bool CUIPartyEditWnd::MessageShown() const {
    // Also true with no window or an idle one: the result means that no text is holding input
    // back.
    return messageWindow == nullptr || messageWindow->state == CTalkWindow::kIdle || messageWindow->textBox.pageDone != 0;
}

void CUIPartyEditWnd::Finish() {
    // Both flags are set before the callback, the last step, so an owner that restarts the board
    // from it does not have its new state overwritten here.
    finished = 1;
    inputDone = true;
    if (onClosed != nullptr) onClosed(ownerContext);
}

bool CUIPartyEditWnd::TryDetails() {
    if (PartyHoldsCharacter(CardFamilyId(cursorCard))) {
        requestedMode = kModeDetails;
        PlayDecideSE();
    } else {
        PlayCancelSE();
    }
    return true;
}

void CUIPartyEditWnd::BrowseInput(const PartyEditPad& pad) {
    const bool shown = MessageShown();
    if (shown && pad.cancel) {
        Finish();
        PlayCursorSE();
        return;
    }
    if (shown && pad.decide) {
        if (cursorCard == kConfirmCard) {
            // Applied before Finish, so the owner's callback runs after the new formation is
            // written.
            ApplyFormation();
            Finish();
        } else {
            sourceCard = cursorCard;
            if (cursorCard >= kFirstCandidateCard) {
                // Offers the first empty slot: with 7, 3, -1 that is card 2. When all three are
                // taken it offers card 0, where placing exchanges the two characters.
                std::int32_t slot = 0;
                while (slot < kFirstCandidateCard && PartyHoldsCharacter(partyEntries[slot])) ++slot;
                cursorCard = slot < kFirstCandidateCard ? slot : 0;
            } else {
                cursorCard = kFirstCandidateCard;
            }
            requestedMode = kModePlace;
        }
        PlayDecideSE();
        return;
    }
    if (shown && (pad.pressed & kRemove) != 0) {
        if (cursorCard < kFirstCandidateCard && PartyHoldsCharacter(partyEntries[cursorCard])) {
            sourceCard = cursorCard;
            targetCard = kLastCandidateCard;
            // With 7, 3, -1, -1 in the party and card 14 empty, removing card 0 leaves -1, 3, -1,
            // -1, and PackLists closes the gap to 3, -1, -1, -1.
            SwapCards(sourceCard, targetCard);
            PackLists();
            sourceCard = targetCard = -1;
            PlayDecideSE();
        } else {
            PlayCancelSE();
        }
        return;
    }
    if (shown && (pad.pressed & kDetails) != 0) {
        TryDetails();
        return;
    }
    MoveCursor(pad);
}

void CUIPartyEditWnd::PlaceInput(const PartyEditPad& pad) {
    const bool shown = MessageShown();
    if (shown && pad.cancel) {
        if (sourceCard >= 0) cursorCard = sourceCard;
        sourceCard = targetCard = -1;
        requestedMode = kModeBrowse;
        PlayCursorSE();
        return;
    }
    if (shown && pad.decide) {
        targetCard = cursorCard;
        SwapCards(sourceCard, targetCard);
        // A swap with an empty slot can leave a gap in a list. After packing, the card numbers may
        // stand for other characters, so both are cleared.
        PackLists();
        sourceCard = targetCard = -1;
        requestedMode = kModeBrowse;
        PlayDecideSE();
        return;
    }
    if (shown && (pad.pressed & kDetails) != 0) {
        TryDetails();
        return;
    }
    MoveCursor(pad);
}

void CUIPartyEditWnd::DetailsInput(const PartyEditPad& pad) {
    if (MessageShown() && (pad.decide || pad.cancel)) {
        // sourceCard is still set if details were opened with a card in hand, so the player
        // returns to placing it.
        requestedMode = sourceCard >= 0 ? kModePlace : kModeBrowse;
        PlayCursorSE();
        return;
    }
    const std::uint32_t moves = pad.pressed | pad.repeated;
    const std::int32_t step = (moves & kRight) != 0 ? 1 : (moves & kLeft) != 0 ? -1 : 0;
    if (step == 0) return;
    std::int32_t card = cursorCard;
    for (std::int32_t tries = 0; tries < kCards; ++tries) {
        // Adding kCards keeps the left operand from going negative: from card 0 a step of -1 gives
        // 15. Sixteen tries lead back to the start, so a lone character under the cursor causes no
        // move and no sound.
        card = (card + step + kCards) % kCards;
        if (PartyHoldsCharacter(CardFamilyId(card))) break;
    }
    if (PartyHoldsCharacter(CardFamilyId(card)) && card != cursorCard) {
        cursorCard = card;
        PlaySystemSE0();
    }
}

// Walks down to the nearest selectable card, wrapping from 0 to 15. From a candidate card it ends
// at card 2 at the latest, as party slots are selectable even when empty.
void CUIPartyEditWnd::StepBack(std::int32_t* card) const {
    for (std::int32_t tries = 0; tries < kCards && !IsCardSelectable(*card); ++tries)
        *card = *card == 0 ? kConfirmCard : *card - 1;
}

// Walks up; from a candidate card it ends at the confirm card at the latest.
void CUIPartyEditWnd::StepForward(std::int32_t* card) const {
    for (std::int32_t tries = 0; tries < kCards && !IsCardSelectable(*card); ++tries)
        *card = *card == kConfirmCard ? 0 : *card + 1;
}

void CUIPartyEditWnd::MoveCursorTo(std::int32_t card) {
    if (card == cursorCard || !IsCardSelectable(card)) return;
    cursorCard = card;
    PlaySystemSE0();
}

void CUIPartyEditWnd::MoveCursor(const PartyEditPad& pad) {
    const std::uint32_t moves = pad.pressed | pad.repeated;
    const std::int32_t c = cursorCard;
    const bool slot = c < kFirstCandidateCard;
    const bool row0 = c >= kFirstCandidateCard && c < kFirstCandidateCard + 6;
    const bool row1 = c >= kFirstCandidateCard + 6 && c <= kLastCandidateCard;
    std::int32_t to = c;
    if ((moves & kUp) != 0) {
        if (slot) return;
        if (row0) {
            const std::int32_t column = c - kFirstCandidateCard;
            // The six columns map to the three slots by position: column 2 and slot 0 share x 440,
            // column 3 at 644 is nearest slot 1 at 688, and column 4 at 848 is nearest slot 2 at
            // 936.
            to = column <= 2 ? 0 : column == 3 ? 1 : 2;
        } else if (row1) {
            to = c - 6;
        } else {
            to = PartyHoldsCharacter(CardFamilyId(11)) ? 11 : 5;
        }
        StepBack(&to);
    } else if ((moves & kDown) != 0) {
        if (c == kConfirmCard) return;
        if (slot) {
            // Slots 0, 1, 2 lead to cards 5, 6, 7, columns 2 to 4 of the upper row; if that card
            // is empty, StepBack looks for an earlier one.
            to = c + 5;
            StepBack(&to);
        } else {
            to = row0 ? c + 6 : kConfirmCard;
            StepForward(&to);
        }
    } else if ((moves & kRight) != 0) {
        if (slot) {
            if (c < 2) to = c + 1;
        } else if (row0 || row1) {
            const std::int32_t rowStart = row0 ? kFirstCandidateCard : kFirstCandidateCard + 6;
            if (c + 1 < rowStart + 6 && PartyHoldsCharacter(CardFamilyId(c + 1))) to = c + 1;
        }
    } else if ((moves & kLeft) != 0) {
        if (slot) {
            if (c > 0) to = c - 1;
        } else if (row0 || row1) {
            const std::int32_t rowStart = row0 ? kFirstCandidateCard : kFirstCandidateCard + 6;
            if (c - 1 >= rowStart && PartyHoldsCharacter(CardFamilyId(c - 1))) to = c - 1;
        }
    }
    // Where no move was found, to still equals c, and MoveCursorTo ignores it without a sound.
    MoveCursorTo(to);
}

// --- update --------------------------------------------------------------------------

void CUIPartyEditWnd::UpdateMain() {
    // The frame that adopts a new mode does nothing else, so the cards are refreshed on the next
    // one. The message changes only on entering or leaving details, not between browsing and
    // placing.
    if (requestedMode != mode) {
        const bool details = requestedMode == kModeDetails || mode == kModeDetails;
        const bool entering = requestedMode == kModeDetails;
        mode = requestedMode;
        if (details && messageWindow != nullptr) ReplaceMessage(entering ? kDetailsText : kBrowseText);
        return;
    }
    if (mode == kModeDetails) profilePanel.Tick();
    const std::uint32_t step = GetFrameStep();
    for (std::int32_t i = 0; i < kCards; ++i) {
        CPartyEditCard& card = cards[i];
        card.underCursor = i == cursorCard ? 1 : 0;
        card.source = i == sourceCard ? 1 : 0;
        card.familyId = CardFamilyId(i);
        card.timer = card.underCursor != 0 ? card.timer + step : 0;
    }
}
