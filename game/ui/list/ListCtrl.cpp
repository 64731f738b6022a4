/*
 * Copies records into the caller's pool and turns the list's state into primitives each time it is
 * drawn. Items hold slot addresses, so a search by content goes from bytes to slot to item.
 * OnUpdate refreshes the scroll bar's numbers from the base list; Draw then sets up frame, prompt
 * and texts, lets QueueDraw hand them over with the rows, and adds scroll bar and help board last.
 * The text drawer and draw list may be absent, and Draw then skips what needs them.
 */
#include "game/ui/list/ListCtrl.h"

#include "game/data/TextLanguage.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/UIPrimPool.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/window/DrawHelpers.h"

#include <algorithm>
#include <cstring>

namespace {

struct FrameStyle {
    std::int32_t sprite;
    std::uint32_t border;
};
constexpr FrameStyle kFrameStyles[4] = {{40, 0}, {41, 1}, {42, 2}, {9, 4}};

} // namespace

// Drops the text as well as the geometry, so text has to be assigned after this call. The position
// is left alone; AttachHelpBoard fills it.
void ListHelpBoard::SetRect(const float offsetXY[2], const float sizeWH[2], float maxWidth, std::uint32_t maxLines) {
    offset[0] = offsetXY[0];
    offset[1] = offsetXY[1];
    size[0] = sizeWH[0];
    size[1] = sizeWH[1];
    textMaxWidth = maxWidth;
    textMaxLines = maxLines;
    text = nullptr;
    glyphs = nullptr;
    glyphCount = 0;
}

void ListHelpBoard::Draw() {
    const float box[2] = {position[0] + offset[0], position[1] + offset[1]};
    frame.SetFrame(box, size, 5, 5, 1.0f);
    // The glyph block is fetched anew from the primitive pool on each draw. Clearing the pointer
    // first means that without text, drawer or free pool space Queue adds the bare frame and no
    // stale glyphs.
    glyphs = nullptr;
    glyphCount = 0;
    CTextDrawer* drawer = CTextDrawer::Get();
    if (text != nullptr && drawer != nullptr) {
        CUIPrimPool* pool = CUIPrimPool::Get();
        glyphs = pool != nullptr ? pool->Alloc(kGlyphs) : nullptr;
    }
    if (glyphs != nullptr) {
        const bool latin = IsLatinScriptLanguage();
        const float at[2] = {box[0] + (latin ? 20.0f : 32.0f), box[1] + 24.0f};
        const float glyph[2] = {32.0f, 32.0f};
        drawer->Begin(at, glyph, 36, 15);
        drawer->lineGap = 8.0f;
        if (latin) {
            drawer->wrapGlyphs = 1;
            // Wraps on whole 32-unit cells, two fewer than fit the box, plus 24. A box 700 wide
            // gives 21.875 - 2, cut to 19, so 19 * 32 + 24 = 632.
            drawer->wrapWidth = static_cast<float>(static_cast<std::int32_t>(size[0] / 32.0f - 2.0f)) * 32.0f + 24.0f;
        }
        // The clamp keeps the byte size computed in Queue within the block of kGlyphs sprites.
        glyphCount = std::min(drawer->Draw(glyphs, text, kGlyphs, true, textMaxWidth, static_cast<float>(textMaxLines)),
                              kGlyphs);
    }
    Queue();
}

void ListHelpBoard::Queue() {
    CPrimDrawList* list = CPrimDrawList::Get();
    if (list == nullptr) return;
    list->Add(frame);
    if (glyphs != nullptr && glyphCount > 0)
        list->Add(glyphs, static_cast<std::uint32_t>(glyphCount * sizeof(CPrimSprt)), CPrimDrawList::kNoLayer);
}

CListCtrl::CListCtrl() {
    frameBox.color = Rgba8{255, 255, 255, 255};
    titleBar.color = Rgba8{255, 255, 255, 255};
}

// Forgets the pool but leaves the items themselves alone. Side callbacks, frameStyle and
// promptOffsetY also keep their values.
void CListCtrl::Reset() {
    recordPool = nullptr;
    recordStride = 0;
    recordCapacity = 0;
    recordCount = 0;
    frameX = frameY = frameWidth = frameHeight = 0.0f;
    titleCallback = nullptr;
    titleContext = nullptr;
    titleGlyphCount = 0;
    helpBoard = nullptr;
    scrollPlacement = ScrollBarPlacement{};
    emptyColour = -1;
    emptyNoOutline = false;
    spacing = 0.0f;
    promptOffsetX = 32.0f;
    emptyText = "";
}

void CListCtrl::OnUpdate() {
    if (!scrollPlacement.enabled) return;
    scrollPlacement.itemCount = count;
    // One line is the spare that slides in during a scroll, so it is not counted; the test for
    // zero stops the unsigned subtraction from wrapping. With 9 lines, 20 items give 8 visible
    // rows and 5 items give 5.
    scrollPlacement.visibleRows = std::min(lineCount > 0 ? lineCount - 1 : 0, count);
    scrollPlacement.topRow = top;
}

// A left callback replaces paging altogether and receives the cursor index; the cursor moves only
// if the callback moves it.
void CListCtrl::PageUp() {
    if (leftCallback != nullptr) {
        leftCallback(leftContext, cursor);
    } else {
        CListBase::PageUp();
    }
}

void CListCtrl::PageDown() {
    if (rightCallback != nullptr) {
        rightCallback(rightContext, cursor);
    } else {
        CListBase::PageDown();
    }
}

// A null pool gets stride and capacity 0, so later adds fail. Items already listed still point to
// the former slots.
void CListCtrl::SetRecordPool(void* pool, std::uint32_t stride, std::uint32_t capacity) {
    recordPool = static_cast<std::uint8_t*>(pool);
    recordStride = pool != nullptr ? stride : 0;
    recordCapacity = pool != nullptr ? capacity : 0;
    recordCount = 0;
}

bool CListCtrl::AddRecordItem(const void* record, std::uint32_t length) {
    // A record longer than its slot would run into the next one.
    if (recordPool == nullptr || recordCount >= recordCapacity || length > recordStride) return false;
    // Widened to 64 bits before multiplying, so a large pool's offset cannot wrap.
    std::uint8_t* slot = recordPool + static_cast<std::uint64_t>(recordCount) * recordStride;
    std::memcpy(slot, record, length);
    // The item gets the slot's address, not the caller's record, so the record may be temporary
    // but the pool must outlive the items.
    AddItem(slot);
    ++recordCount;
    return true;
}

bool CListCtrl::AddValueItem(std::int32_t value) {
    const MenuValueRecord r{0, value};
    return AddRecordItem(&r, sizeof r);
}

// Resets the whole capacity rather than just the shown items, and keeps both item storage and
// record pool. Slots are refilled from the first one, so pointers to old records will see new
// content.
void CListCtrl::ClearItems() {
    for (std::uint32_t i = 0; items != nullptr && i < capacity; ++i) items[i].Reset();
    storedCount = count = top = cursor = 0;
    recordCount = 0;
    layoutPending = true;
    ResetScroll();
}

// Compares only the first length bytes of each slot, and the first match decides: if no shown item
// points to that slot the answer is false, even when a later record is equal.
bool CListCtrl::SelectByData(const void* record, std::uint32_t length) {
    if (recordPool == nullptr || length == 0 || length > recordStride) return false;
    // Records are compared a slot at a time, whatever the length compared.
    for (std::uint32_t r = 0; r < recordCount; ++r) {
        const std::uint8_t* slot = recordPool + static_cast<std::uint64_t>(r) * recordStride;
        if (std::memcmp(slot, record, length) != 0) continue;
        // Looks the item up by address because sorting can leave items in another order than their
        // records.
        for (std::uint32_t i = 0; items != nullptr && i < count; ++i)
            if (items[i].shownData == slot) return SetCursor(i);
        return false;
    }
    return false;
}

bool CListCtrl::SelectValue(std::int32_t value) {
    const MenuValueRecord r{0, value};
    return SelectByData(&r, sizeof r);
}

// Copies the frame's position once, so frameX and frameY must be set before, and a later move
// needs another attach. The board is not owned and must stay alive until detached.
void CListCtrl::AttachHelpBoard(ListHelpBoard* board) {
    helpBoard = board;
    if (board != nullptr) {
        board->position[0] = frameX;
        board->position[1] = frameY;
    }
}

void CListCtrl::SetScrollBar(const float pos[2], const float offsetXY[2], float barHeight) {
    scrollPlacement.position[0] = pos[0];
    scrollPlacement.position[1] = pos[1];
    scrollPlacement.offset[0] = offsetXY[0];
    scrollPlacement.offset[1] = offsetXY[1];
    scrollPlacement.barHeight = barHeight;
    scrollPlacement.enabled = true;
}

// While the bar is enabled, OnUpdate overwrites these three values on its next call.
void CListCtrl::SetScrollBarRange(std::uint32_t items, std::uint32_t visible, std::uint32_t topRow) {
    scrollPlacement.itemCount = items;
    scrollPlacement.visibleRows = visible;
    scrollPlacement.topRow = topRow;
}

void CListCtrl::Draw() {
    const float framePos[2] = {frameX, frameY};
    const float frameSize[2] = {frameWidth, frameHeight};
    if (frameStyle < 4) {
        frameBox.SetFrame(framePos, frameSize, kFrameStyles[frameStyle].sprite, kFrameStyles[frameStyle].border, 1.0f);
    } else {
        frameBox.SetHidden(true);
    }
    // Emptiness is judged by recordCount, here and for the empty text, not by the base list's item
    // count.
    if (!cursorHidden && !inactive && !jumping && recordCount > 0) {
        float rowX = 0.0f, rowY = 0.0f;
        GetCursorRowPosition(&rowX, &rowY);
        // Half a pitch brings the prompt to the row's middle: a row at 200 with pitch 72 gives 236
        // before promptOffsetY.
        const float at[2] = {promptOffsetX + frameX, rowY + GetLinePitch() / 2.0f + promptOffsetY};
        SetupPromptCursor(promptCursor, at);
    } else {
        promptCursor.SetHidden(true);
    }
    CTextDrawer* drawer = CTextDrawer::Get();
    CPrimDrawList* list = CPrimDrawList::Get();
    if (recordCount == 0 && emptyText != nullptr && emptyText[0] != '\0' && drawer != nullptr) {
        const float glyph[2] = {32.0f, 32.0f};
        float extent[2] = {0.0f, 0.0f};
        drawer->Measure(emptyText, glyph, 0.0f, extent, 1920.0f);
        const float at[2] = {frameX + frameWidth / 2.0f, frameY + (frameHeight - 32.0f) / 2.0f};
        // -1 and values from 57 up fall back to 43; 12 stays 12.
        const std::int32_t colour = emptyColour == -1 || emptyColour >= 57 ? 43 : emptyColour;
        drawer->Begin(at, glyph, colour, 15);
        drawer->align = 1;
        if (emptyNoOutline) drawer->outlineMode = 0;
        drawer->Draw(emptyGlyphs, emptyText, kEmptyGlyphs, false, extent[0]);
        if (list != nullptr) list->Add(emptyGlyphs);
    } else {
        HideSprites(emptyGlyphs, kEmptyGlyphs);
    }
    // Zeroed first so that a null title queues no glyphs from an earlier draw, while its bar is
    // still set up and queued.
    titleGlyphCount = 0;
    if (titleCallback != nullptr) {
        const char* title = titleCallback(titleContext);
        if (title != nullptr && drawer != nullptr) {
            const float glyph[2] = {32.0f, 32.0f};
            float extent[2] = {0.0f, 0.0f};
            // The measured count may exceed the glyphs the title holds.
            titleGlyphCount = std::min(drawer->Measure(title, glyph, 0.0f, extent, 1920.0f), kTitleGlyphs);
            const float at[2] = {frameX + 40.0f, frameY + 20.0f};
            drawer->Begin(at, glyph, 25, 15);
            drawer->Draw(titleGlyphs, title, kTitleGlyphs, true);
        }
        const float barPos[2] = {frameX, frameY + 56.0f};
        titleBar.SetFrame(barPos, frameWidth, 29, 10, 1.0f);
    }
    QueueDraw();
    if (scrollPlacement.enabled && scrollPlacement.itemCount != 0) {
        const float at[2] = {scrollPlacement.position[0] + scrollPlacement.offset[0],
                             scrollPlacement.position[1] + scrollPlacement.offset[1]};
        SetupScrollBar(scrollBar, at, scrollPlacement.barHeight, scrollPlacement.itemCount, scrollPlacement.visibleRows,
                       static_cast<float>(scrollPlacement.topRow));
        if (list != nullptr) list->Add(scrollBar);
    }
    if (helpBoard != nullptr) helpBoard->Draw();
}

// The rows are drawn even without a draw list here, since DrawLines does its own queueing. Frame
// goes in before the rows, title, bar and prompt after them.
void CListCtrl::QueueDraw() {
    CPrimDrawList* list = CPrimDrawList::Get();
    if (list != nullptr) list->Add(frameBox);
    DrawLines();
    if (list == nullptr) return;
    if (titleCallback != nullptr) {
        if (titleGlyphCount != 0)
            list->Add(titleGlyphs, static_cast<std::uint32_t>(titleGlyphCount * sizeof(CPrimSprt)), CPrimDrawList::kNoLayer);
        list->Add(titleBar);
    }
    list->Add(promptCursor);
}
