/*
 * Runs a scrolling list in which a few line objects show the rows of a longer item array. Items
 * are added, sorted when pending and laid out from the row in top; Input moves the cursor and may
 * start a scroll, which Update then animates, and Refresh finally gives each line its data. The
 * paging sums count one line object more than the page has rows, so that a row can slide in while
 * another leaves. The wrap-around indexes let the last row be followed by the first. Lines are
 * linked through their next pointers and the list does not free them.
 */
#include "game/ui/list/ListBase.h"

#include "game/sound/SoundPlay.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/UIServices.h"
#include "platform/Assert.h"
#include "source/system/Easing.h"
#include "source/system/FrameStep.h"
#include "source/system/Collation.h"
#include "source/system/LogFile.h"
#include "source/system/MathUtilBits.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kPadUp = 0x10u;
constexpr std::uint32_t kPadRight = 0x20u;
constexpr std::uint32_t kPadDown = 0x40u;
constexpr std::uint32_t kPadLeft = 0x80u;

// Sorting is done on the one thread that steps the screen, through one scratch array.
void* g_sortScratch[CListBase::kSortScratch];
// CombSortPointers takes a plain function, so the list's callback reaches SortTrampoline through
// this global. It is set only while Sort runs, and a callback must not start another list's sort.
CListBase::SortCallback g_sortCallback = nullptr;

bool SortTrampoline(void* a, void* b) { return g_sortCallback(a, b); }

// Row arithmetic is done signed and wide, then clamped into the list, so a list with
// fewer items than lines (or no lines) never wraps an unsigned difference.
std::uint32_t ClampIndex(std::int64_t value, std::uint32_t count) {
    if (count == 0 || value < 0) return 0;
    return static_cast<std::uint32_t>(std::min<std::int64_t>(value, static_cast<std::int64_t>(count) - 1));
}

} // namespace

CListElement* CListLineBase::GetItem() const {
    return owner != nullptr && itemIndex != kNoItem ? owner->GetItem(itemIndex) : nullptr;
}

void CListLineBase::SetItemEnabled(bool enabled) {
    CListElement* e = GetItem();
    if (e == nullptr) return;
    if (enabled) {
        e->flags &= ~CListElement::kDisabled;
    } else {
        // Disabling also takes back an earlier decision, so a row is not left both decided and
        // disabled.
        e->flags = (e->flags & ~CListElement::kDecided) | CListElement::kDisabled;
    }
}

bool CListLineBase::IsItemEnabled() const {
    const CListElement* e = GetItem();
    return e != nullptr && (e->flags & CListElement::kDisabled) == 0;
}

// Returns the next line so that Update can walk the chain with it. A hidden cursor arrives as
// kNoItem, which matches no line, not even one whose own index is kNoItem.
CListLineBase* CListLineBase::Refresh(std::uint32_t cursorIndex) {
    isCursor = cursorIndex != kNoItem && itemIndex == cursorIndex;
    // Only items of the list show: storage past the count may hold what a removal left.
    const CListElement* e = owner != nullptr && itemIndex < owner->count ? GetItem() : nullptr;
    hasData = e != nullptr && e->shownData != nullptr;
    if (hasData) SetData(e->shownData);
    return next;
}

CListBase::CListBase() { ClearLayoutFields(); }

// Drops the chain and both clip switches along with the layout, but leaves the items, the counts
// and the cursor alone. The decide callback goes too, so it has to be set again afterwards.
void CListBase::ClearLayoutFields() {
    firstLine = nullptr;
    lineCount = 0;
    rectLeft = 0;
    rectTop = 0;
    rectRight = 1920;
    rectBottom = 1080;
    spacing = 0.0f;
    gapRow = -1;
    gapSize = 0.0f;
    sortPending = false;
    layoutPending = false;
    cursorLocked = false;
    decideDisabled = false;
    cursorHidden = false;
    scrollOnly = false;
    noWrap = false;
    markLimit = 0;
    ResetScroll();
    clipOn.enabled = 0;
    clipOff.enabled = 0;
    decideContext = nullptr;
    decideCallback = nullptr;
}

void CListBase::Init(std::uint32_t requested) {
    storedCount = 0;
    count = 0;
    top = 0;
    cursor = 0;
    sortCallback = nullptr;
    sortPending = false;
    layoutPending = true;
    if (items != nullptr) {
        // The storage stays; a larger request than it holds would write past it.
        capacity = std::min(requested, m_heldCapacity);
        return;
    }
    // The sub-pool is tried first when its mode is on, and the main pool is used if it gives
    // nothing.
    CListElement* storage = IsListElementSubPoolMode() ? AllocListSubPoolElements(requested) : nullptr;
    if (storage == nullptr) storage = AllocListElements(requested);
    if (storage == nullptr) {
        LogPrintf(GetLog(), "List : no storage for %u items, the list stays empty\n", static_cast<unsigned>(requested));
    }
    items = storage;
    // Capacity 0 makes AddItem refuse entries, so a list without storage can still be used and
    // stays empty.
    capacity = storage != nullptr ? requested : 0;
    m_heldCapacity = capacity;
    Reset();
}

// Lines and callbacks have to be added after this call, as ResetLayout forgets the chain and the
// decide callback, and Init the sort callback.
void CListBase::Prepare(std::uint32_t requested) {
    ResetLayout();
    Init(requested);
}

void CListBase::Clear() {
    Release();
    for (CListLineBase* line = firstLine; line != nullptr;) {
        // The link is read before it is cleared, otherwise the walk would end at the first line.
        CListLineBase* following = line->next;
        line->next = nullptr;
        line = following;
    }
    ClearLayoutFields();
    sortCallback = nullptr;
}

void CListBase::ResetLayout() { ClearLayoutFields(); }

void CListBase::ResetScroll() {
    jumping = false;
    jumpTargetTop = -1;
    scrollDirection = kScrollIdle;
    scrollTimer = 0.0f;
    scrollFrom = 0.0f;
    scrollTo = 0.0f;
    previousTop = 0;
    inactive = false;
    decisionValid = false;
    blinkTimer = 0;
    markedCount = 0;
}

// Appends at the end, so lines show rows in the order they were added. A line must not be in a
// chain already, because its next pointer is overwritten.
void CListBase::AddLine(CListLineBase* line) {
    OVT_ASSERT(line != nullptr);
    line->owner = this;
    line->itemIndex = lineCount;
    line->isCursor = false;
    line->x = 0.0f;
    line->y = 0.0f;
    line->width = 384.0f;
    line->height = 72.0f;
    line->pitch = 72.0f;
    // Reset comes after the default sizes, so a size that a line sets there replaces the default.
    line->Reset();
    line->next = nullptr;
    if (firstLine == nullptr) {
        firstLine = line;
        if (count > 0) cursor = 0;
    } else {
        CListLineBase* last = firstLine;
        while (last->next != nullptr) last = last->next;
        last->next = line;
    }
    ++lineCount;
    layoutPending = true;
    // The lower edge is computed anew from this line's pitch: five lines of 72 without spacing
    // reach 360 below rectTop. An edge set by hand before a further AddLine is lost.
    rectBottom = rectTop + static_cast<std::int32_t>(static_cast<float>(lineCount) * line->pitch +
                                                     static_cast<float>(lineCount - 1) * spacing);
}

void CListBase::AddItem(const void* data) {
    if (items != nullptr && storedCount < capacity) {
        // Elements are stored at storedCount and shown at count, two indexes that advance
        // separately. A full list drops the new entry without a message.
        items[storedCount].Set(data);
        ++storedCount;
        if (count < capacity) {
            items[count].shownData = data;
            ++count;
            sortPending = true;
        }
    }
    layoutPending = true;
}

void CListBase::RemoveAll(bool zero) {
    for (std::uint32_t i = 0; zero && items != nullptr && i < capacity; ++i) items[i].Reset();
    storedCount = 0;
    count = 0;
    top = 0;
    cursor = 0;
    layoutPending = true;
}

// Moves the cursor and places the page at once, without a scroll. With 5 lines a page is 4 rows:
// in a list of 10, index 2 keeps top 0, index 5 sets top 5, and index 7 sets top 6, the last top
// that still fills the page.
bool CListBase::SetCursor(std::uint32_t index) {
    if (count > 0) cursor = std::min(index, count - 1);
    if (lineCount != 1) {
        const std::int64_t page = static_cast<std::int64_t>(lineCount) - 1;
        if (static_cast<std::int64_t>(cursor) >= page) {
            top = ClampIndex(std::min<std::int64_t>(cursor, static_cast<std::int64_t>(count) - page), count);
        } else {
            top = 0;
        }
    }
    LayoutLines(top);
    return true;
}

bool CListBase::SelectData(const void* data) {
    for (std::uint32_t i = 0; items != nullptr && i < count; ++i)
        if (items[i].shownData == data) return SetCursor(i);
    return false;
}

// Leaves top and the lines as they are, so the cursor can end outside the visible rows; SetCursor
// also moves the page.
void CListBase::PlaceCursor(std::uint32_t index) {
    if (count != 0) cursor = std::min(index, count - 1);
}

bool CListBase::PlaceCursorOnData(const void* data) {
    for (std::uint32_t i = 0; items != nullptr && i < count; ++i) {
        if (items[i].shownData == data) {
            PlaceCursor(i);
            return true;
        }
    }
    return false;
}

const void* CListBase::GetCursorData() const {
    return storedCount > 0 && cursor < capacity && items != nullptr ? items[cursor].shownData : nullptr;
}

void CListBase::StopScroll() {
    scrollDirection = kScrollIdle;
    jumping = false;
    jumpTargetTop = -1;
}

void CListBase::GetLineSize(float* width, float* height) const {
    *width = firstLine != nullptr ? firstLine->width : 0.0f;
    *height = firstLine != nullptr ? firstLine->height : 0.0f;
}

float CListBase::GetLinePitch() const { return firstLine != nullptr ? firstLine->pitch : 0.0f; }

float CListBase::GetBlinkLevel() const {
    // The second modulo brings a negative timer into 0..59. The level then rises for 30 frames and
    // falls for 30: 15 and 45 both give 0.5.
    const std::int32_t t = ((blinkTimer % 60) + 60) % 60;
    return static_cast<float>(t < 30 ? t : 60 - t) / 30.0f;
}

std::uint32_t CListBase::GetCursorRowPosition(float* x, float* y) const {
    const std::uint32_t row = cursor > top ? cursor - top : 0;
    // Rows from gapRow on are pushed down by the gap, as LayoutLines does for the lines
    // themselves.
    const float gap = gapRow >= 0 && static_cast<std::int64_t>(cursor) >= gapRow ? gapSize : 0.0f;
    const float h = GetLinePitch();
    float rowY = (spacing + h) * static_cast<float>(row) + static_cast<float>(rectTop) + gap;
    // If the middle of the row lies below the list's edge, the position of the row above is given,
    // while the returned row number stays the same.
    if (rowY + h / 2.0f > static_cast<float>(rectBottom) && row > 0)
        rowY = (spacing + h) * static_cast<float>(row - 1) + static_cast<float>(rectTop) + gap;
    *y = rowY;
    *x = static_cast<float>(rectLeft);
    return row;
}

void CListBase::Sort() {
    if (count < 2 || sortCallback == nullptr || items == nullptr) return;
    // Rows beyond the scratch array keep their places, so the sort covers the first kSortScratch
    // rows at most.
    const std::uint32_t n = std::min(count, kSortScratch);
    for (std::uint32_t i = 0; i < n; ++i) g_sortScratch[i] = const_cast<void*>(items[i].shownData);
    g_sortCallback = sortCallback;
    // Names compared by the callback are expanded once for the whole sort.
    OpenNameSortCache();
    CombSortPointers(SortTrampoline, g_sortScratch, static_cast<std::int32_t>(n), false);
    CloseNameSortCache();
    g_sortCallback = nullptr;
    // Only the data pointers are reordered. The flags stay with their index and do not follow the
    // data.
    for (std::uint32_t i = 0; i < n; ++i) items[i].shownData = g_sortScratch[i];
}

void CListBase::SortIfPending() {
    const bool pending = sortPending;
    sortPending = false;
    if (pending && sortCallback != nullptr) Sort();
}

// The order matters: sorting settles which data a row has, layout and scroll settle which row a
// line has, and only then does Refresh copy the result into the lines. Refreshing earlier would
// show the rows of the step before.
void CListBase::Update() {
    if (firstLine == nullptr) return;
    SortIfPending();
    if (layoutPending) LayoutLines(top);
    UpdateScroll();
    OnUpdate();
    const std::uint32_t cursorIndex = cursorHidden ? CListLineBase::kNoItem : cursor;
    for (CListLineBase* line = firstLine; line != nullptr;) line = line->Refresh(cursorIndex);
    layoutPending = false;
}

void CListBase::UpdateScroll() {
    clipOn.enabled = 1;
    clipOn.x = 0;
    clipOn.y = static_cast<std::uint32_t>(std::max(rectTop, 0));
    clipOn.width = 1920;
    // A bottom edge above the top gives height 0; without the limit the cast would turn the
    // negative difference into a huge height.
    clipOn.height = static_cast<std::uint32_t>(std::max(rectBottom - rectTop, 0));
    if (scrollDirection != kScrollIdle) AnimateScroll();
    if (!inactive) {
        blinkTimer = static_cast<std::int32_t>((static_cast<std::uint32_t>(blinkTimer) + GetFrameStep()) % 60u);
    } else {
        blinkTimer = 0;
    }
}

void CListBase::LayoutLines(std::uint32_t first) {
    if (firstLine == nullptr) return;
    const float s = Step();
    float y = static_cast<float>(rectTop);
    const float x = static_cast<float>(rectLeft);
    // A list that fills the page runs on from its end to its start: 5 lines over 10 items from row
    // 8 show 8, 9, 0, 1, 2. With 4 items the lines show 0 to 3 and the fifth gets kNoItem.
    const bool wraps = lineCount - 1 < count;
    std::uint32_t i = first;
    for (CListLineBase* line = firstLine; line != nullptr; line = line->next) {
        if (gapRow >= 0 && i == static_cast<std::uint32_t>(gapRow)) y += gapSize;
        line->itemIndex = i;
        line->x = x;
        line->y = y;
        y += s;
        if (i == CListLineBase::kNoItem) continue;
        if (wraps) {
            i = (i + 1) % count;
        } else {
            // Once kNoItem is reached the remaining lines keep it. In an empty list the first line
            // still carries the index first, and Refresh leaves it without data.
            i = i + 1 < count ? i + 1 : CListLineBase::kNoItem;
        }
    }
}

// Lines keep their distance because each start and end lies one step below the one before. The
// modulo needs a count above 0, which AnimateScroll checks before it calls this.
void CListBase::PlaceLinesDuringScroll(float t) {
    const float s = Step();
    float from = scrollFrom, to = scrollTo;
    std::uint32_t index = top;
    for (CListLineBase* line = firstLine; line != nullptr; line = line->next) {
        line->y = EaseOutSine(from, to, t);
        line->itemIndex = index;
        from += s;
        to += s;
        index = (index + 1) % count;
    }
}

void CListBase::AnimateScroll() {
    const float duration = jumping ? kJumpFrames : kRowScrollFrames;
    if (scrollTimer > duration) {
        StopScroll();
        return;
    }
    if (firstLine == nullptr || count == 0) return;
    const float s = Step();
    const float y = static_cast<float>(rectTop);
    scrollTimer += static_cast<float>(GetFrameStep());
    const float t = std::clamp(scrollTimer / duration, 0.0f, 1.0f);
    float p = EaseOutSine(scrollFrom, scrollTo, t);
    // Re-base so the first line object always shows the row over the top edge; a long
    // jump moves several rows in one step, each shift one row.
    std::uint32_t shifts = 0;
    // For a single row down, p passes the edge in the first moving step: top goes from 4 to 3 at
    // once and the line slides in from one step above. For a row up, p stays within one step, so
    // top changes only at the end.
    std::uint32_t k = top;
    if (scrollDirection == kScrollDown) {
        // The limit on shifts ends the loop even when a step is 0 and p would never get back to
        // the edge.
        while (p > y && shifts + 1 < count) {
            scrollFrom -= s;
            scrollTo -= s;
            p -= s;
            k = (k + count - 1) % count;
            ++shifts;
        }
    } else {
        while (p + s < y && shifts + 1 < count) {
            scrollFrom += s;
            scrollTo += s;
            p += s;
            k = (k + 1) % count;
            ++shifts;
        }
    }
    top = k;
    PlaceLinesDuringScroll(t);
    if (scrollTimer >= duration) {
        // At the end of an upward scroll the first line sits one step above the edge with the old
        // top, and the second line is at the edge. Raising top by one therefore matches what is
        // already on screen.
        if (scrollDirection == kScrollUp) top = (top + 1) % count;
        scrollDirection = kScrollIdle;
        if (jumping) {
            jumping = false;
            // A jump ends on its stored target instead of the counted rows, so rounding in the
            // summed positions cannot leave top one row off.
            top = jumpTargetTop >= 0 ? static_cast<std::uint32_t>(jumpTargetTop) : top;
            jumpTargetTop = -1;
        }
    }
}

// Handles nothing while a scroll runs, so the moves can rely on top being settled. At most one
// move is made per call, and a call that moved the cursor does not also decide.
bool CListBase::Input() {
    if (inactive || scrollDirection != kScrollIdle || jumping || firstLine == nullptr) return false;
    const std::uint32_t c = cursor;
    const std::uint32_t t = top;
    if (!cursorLocked) {
        // A held button stops at the first or last row; going round the end takes a fresh press.
        if ((IsPadRepeated(kPadUp) && c != 0) || IsPadPressed(kPadUp)) {
            MoveUp();
        } else if ((IsPadRepeated(kPadDown) && c + 1 < count) || IsPadPressed(kPadDown)) {
            MoveDown();
        } else if (IsPadRepeated(kPadLeft)) {
            PageUp();
        } else if (IsPadRepeated(kPadRight)) {
            PageDown();
        }
    }
    if (cursor != c) {
        // In scrollOnly mode a move that leaves top unchanged within this call stays silent. Row
        // moves change top later, in AnimateScroll.
        if (scrollOnly && top == t) return true;
        PlaySystemSE0();
        return true;
    }
    if (decideDisabled || !IsDecideTriggered()) return false;
    if (count == 0 || decideCallback == nullptr) return false;
    return Decide();
}

bool CListBase::MoveUp() {
    if (count == 0 || firstLine == nullptr) return false;
    // With scrollOnly the visible edge stands in for the cursor, so a press scrolls at once
    // instead of first walking the cursor to the edge.
    const std::uint32_t c = scrollOnly ? top : cursor;
    if (noWrap && c == 0) return false;
    const std::uint32_t old = cursor;
    // The sum is 64 bits wide so that a large count cannot wrap. Adding count first keeps row 0
    // from going below zero: with 10 items it leads to row 9.
    const std::uint32_t p = static_cast<std::uint32_t>((static_cast<std::uint64_t>(c) + count - 1) % count);
    const float s = Step();
    const float y = static_cast<float>(rectTop);
    const std::int64_t beyondPage = static_cast<std::int64_t>(count) - lineCount + 1; // rows past one page
    // Going from the first row to the last scrolls the whole list: 10 items on 5 lines give 10 - 5
    // + 1 = 6 steps, and top 6 shows rows 6 to 9. If the items fit on the page the value is 0 or
    // less and only the cursor moves.
    if (p == count - 1 && beyondPage > 0) {
        jumping = true;
        jumpTargetTop = static_cast<std::int32_t>(beyondPage);
        cursor = p;
        scrollDirection = kScrollUp;
        scrollTimer = 0.0f;
        previousTop = top;
        scrollFrom = y;
        scrollTo = y - static_cast<float>(beyondPage) * s;
    } else if (p < top) {
        cursor = p;
        previousTop = top;
        // Directions name the way the rows travel, not the cursor: moving up past the top edge
        // makes the rows slide down.
        scrollDirection = kScrollDown;
        scrollTimer = 0.0f;
        scrollFrom = y;
        scrollTo = y + s;
    } else {
        cursor = std::min(p, count - 1);
    }
    return cursor != old;
}

bool CListBase::MoveDown() {
    if (count == 0 || firstLine == nullptr) return false;
    // The last row of the page: with top 3 and 5 lines it is row 6. The sum is signed, so one line
    // at top 0 gives -1 instead of wrapping.
    const std::int64_t lastVisible = static_cast<std::int64_t>(top) + lineCount - 2;
    const std::uint32_t c = scrollOnly ? ClampIndex(lastVisible, count) : cursor;
    if (noWrap && c == count - 1) return false;
    const std::uint32_t old = cursor;
    const std::uint32_t n = static_cast<std::uint32_t>((static_cast<std::uint64_t>(c) + 1) % count);
    const float s = Step();
    const float y = static_cast<float>(rectTop);
    const std::int64_t beyondPage = static_cast<std::int64_t>(count) - lineCount + 1;
    if (n == 0) {
        cursor = 0;
        if (beyondPage > 0) {
            jumping = true;
            jumpTargetTop = 0;
            scrollDirection = kScrollDown;
            scrollTimer = 0.0f;
            previousTop = top;
            scrollFrom = y;
            scrollTo = y + static_cast<float>(beyondPage) * s;
        }
    } else if (static_cast<std::int64_t>(n) - top >= static_cast<std::int64_t>(lineCount) - 1) {
        cursor = std::min(n, count - 1);
        previousTop = top;
        scrollDirection = kScrollUp;
        scrollTimer = 0.0f;
        scrollFrom = y;
        scrollTo = y - s;
    } else {
        cursor = std::min(n, count - 1);
    }
    return cursor != old;
}

void CListBase::PageUp() {
    if (count == 0 || firstLine == nullptr) return;
    const std::uint32_t c = scrollOnly ? top : cursor;
    const std::int64_t page = static_cast<std::int64_t>(lineCount) - 1;
    // The first press brings the cursor to the top of the page, and only a press made there turns
    // it. With 5 lines, top 6 and cursor 8, the cursor goes to 6, then both go to 2, then to 0.
    // Pages are laid out at once without animation.
    if (c == top) {
        const std::uint32_t newTop = static_cast<std::int64_t>(c) > page ? ClampIndex(c - page, count) : 0;
        cursor = std::min(newTop, count - 1);
        previousTop = top;
        top = newTop;
        LayoutLines(top);
    } else {
        cursor = std::min(top, count - 1);
    }
}

void CListBase::PageDown() {
    if (count == 0 || firstLine == nullptr) return;
    const std::int64_t lastVisible = static_cast<std::int64_t>(top) + lineCount - 2;
    const std::int64_t c = scrollOnly ? ClampIndex(lastVisible, count) : cursor;
    if (c == lastVisible) {
        // Turning the page keeps one row in view: 10 items, 5 lines, top 0 and cursor 3 give
        // cursor 6 and top 3, so row 3 moves from the bottom to the top. The next press gives
        // cursor 9 and top 6, where the limit of count - 1 - 3 holds the last page full.
        cursor = ClampIndex(c + lineCount - 2, count);
        previousTop = top;
        top = ClampIndex(std::min<std::int64_t>(static_cast<std::int64_t>(count) - 1 - (lineCount - 2LL), lastVisible),
                         count);
        LayoutLines(top);
    } else {
        // In a list shorter than the page lastVisible lies past the end, so this branch is taken
        // and the clamp puts the cursor on the last row.
        cursor = ClampIndex(lastVisible, count);
    }
}

// The callback also runs for a disabled row and can tell the two apart by decisionValid, which is
// true only while the callback of an accepted decision runs. Marks are updated before it, so it
// sees the new state.
bool CListBase::Decide() {
    decisionValid = false;
    CListElement* e = GetItem(cursor);
    bool result = false;
    if (e != nullptr && (e->flags & CListElement::kDisabled) == 0) {
        e->flags |= CListElement::kDecided;
        result = true;
        decisionValid = true;
    }
    // Deciding a marked row unmarks it. At the limit a further row stays unmarked: with a limit of
    // 2, one of the two has to be released first. Disabled rows are not excluded from marking.
    if (markLimit > 0 && e != nullptr) {
        if ((e->flags & CListElement::kMarked) != 0) {
            e->flags &= ~CListElement::kMarked;
            if (markedCount > 0) --markedCount;
        } else if (markedCount < markLimit) {
            e->flags |= CListElement::kMarked;
            ++markedCount;
        }
    }
    if (decideCallback != nullptr) decideCallback(decideContext);
    decisionValid = false;
    return result;
}

// Decides the cursor row without a button press. Unlike Input it does not look at inactive,
// decideDisabled or a running scroll.
bool CListBase::TryDecide() { return count > 0 && decideCallback != nullptr && Decide(); }

void CListBase::DrawLines() {
    if (firstLine == nullptr) return;
    CPrimDrawList* list = CPrimDrawList::Get();
    // The clip entries must enclose the rows in the draw list, or a row sliding past the edge
    // would show outside the list. Overlays come in a second pass after clipOff, so they are not
    // cut at the edge and are added after the rows of all lines.
    if (list != nullptr) list->Add(clipOn);
    for (CListLineBase* line = firstLine; line != nullptr; line = line->next) line->DrawIfData();
    if (list != nullptr) list->Add(clipOff);
    for (CListLineBase* line = firstLine; line != nullptr; line = line->next) line->DrawOverlayIfData();
}
