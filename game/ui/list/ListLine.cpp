/*
 * Drives one visible row of a list: it takes the row's data, settles whether the item may be
 * chosen, and queues the frame, the text and the optional plate. SetData has to come before Draw,
 * because the text and colour callbacks are handed the data pointer it stored. The mark is read
 * from the list element at each draw, so a change there shows without a new SetData. The plate
 * receives the same data through Update and is asked to draw after the line's own parts.
 */
#include "game/ui/list/ListLine.h"

#include "game/data/TextLanguage.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/UIPrimPool.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/FrameStep.h"

void CListLinePlate::Reset() {
    position[0] = position[1] = 0.0f;
    offset[0] = offset[1] = 0.0f;
    counter = 0;
    isCursor = false;
    enabled = false;
    line = nullptr;
}

CListLineCtrlWithFont::CListLineCtrlWithFont() = default;

void CListLineCtrlWithFont::Reset() {
    data = nullptr;
    blinkTimer = 0;
}

void CListLineCtrlWithFont::SetPlate(CListLinePlate* p) {
    plate = p;
    if (p != nullptr) p->line = this;
}

void CListLineCtrlWithFont::ResetBlink() {
    blinkTimer = 0;
    if (plate != nullptr) plate->counter = 0;
}

void CListLineCtrlWithFont::SetData(const void* d) {
    if (d == nullptr) {
        data = nullptr;
        return;
    }
    data = d;
    // Without a callback the item starts out enabled. The mark limit below can only take that
    // away, never grant it.
    bool enabled = enableCallback == nullptr || enableCallback(enableContext, d, 1);
    const CListElement* e = GetItem();
    // At the mark limit only the marked items may still be chosen (to unmark them).
    if (owner != nullptr && owner->markLimit > 0 && owner->markedCount >= owner->markLimit)
        enabled = enabled && e != nullptr && (e->flags & CListElement::kMarked) != 0;
    SetItemEnabled(enabled);
    if (plate != nullptr) {
        plate->isCursor = isCursor;
        plate->enabled = enabled;
        plate->Update(d, enabled);
    }
}

std::int32_t CListLineCtrlWithFont::TextColour() const {
    const CListElement* e = GetItem();
    const bool marked = e != nullptr && (e->flags & CListElement::kMarked) != 0;
    const bool enabled = IsItemEnabled();
    // Later steps win: the override replaces the default, the mark replaces both, an enabled
    // item's callback may replace those, and the disabled colour beats them all.
    std::int32_t colour = colourOverride != -1 ? colourOverride : kDefaultColour;
    if (marked) colour = kMarkedColour;
    if (enabled && colourCallback != nullptr) {
        // Compared unsigned: a negative answer means the default too.
        const std::int32_t answer = colourCallback(colourContext, data);
        if (static_cast<std::uint32_t>(answer) < static_cast<std::uint32_t>(kFirstDefaultIndex)) colour = answer;
    }
    if (!enabled) colour = kDisabledColour;
    return colour;
}

void CListLineCtrlWithFont::Draw() {
    const bool inactive = owner != nullptr && owner->inactive;
    const CListElement* e = GetItem();
    const bool marked = e != nullptr && (e->flags & CListElement::kMarked) != 0;
    // The timer wraps at 60, so 59 plus a step of 2 gives 1. An inactive list holds it at 0.
    blinkTimer = inactive ? 0 : static_cast<std::int32_t>((static_cast<std::uint32_t>(blinkTimer) + GetFrameStep()) % 60u);
    const float pos[2] = {x + marginLeft, y + marginTop};
    const float size[2] = {width - (marginLeft + marginRight), height - (marginTop + marginBottom)};
    // While the list scrolls the frames are not set up again; the block from the last setup is
    // queued as it stands.
    if (owner == nullptr || !owner->IsScrolling()) {
        SetupRowFrames(rowFrames, frameStyle, pos, size, isCursor, marked, blinkTimer, inactive);
    }
    // Cleared first, so that a missing text or a failed allocation leaves no glyphs of an earlier
    // draw to be queued.
    glyphs = nullptr;
    const char* text = textCallback != nullptr ? textCallback(textContext, data) : nullptr;
    CTextDrawer* drawer = CTextDrawer::Get();
    if (text != nullptr && drawer != nullptr) {
        CUIPrimPool* pool = CUIPrimPool::Get();
        glyphs = pool != nullptr ? pool->Alloc(kGlyphs) : nullptr;
    }
    if (glyphs != nullptr) {
        const std::int32_t colour = TextColour();
        const float at[2] = {x + textOffsetX, y + textOffsetY};
        const float glyph[2] = {textWidth, textHeight};
        drawer->Begin(at, glyph, colour, colour == 21 ? 22 : 15);
        if (colour == 21) drawer->outlineMode = 2;
        float fit = 0.0f;
        // Other languages keep a fit of 0. Without a textMaxWidth, a width of 400 and a textWidth
        // of 32 give 400 - 48 = 352.
        if (IsLatinScriptLanguage()) fit = textMaxWidth > 0.0f ? textMaxWidth : width - 1.5f * textWidth;
        drawer->Draw(glyphs, text, kGlyphs, true, fit);
    }
    if (CPrimDrawList* list = CPrimDrawList::Get()) {
        list->Add(rowFrames);
        if (glyphs != nullptr) list->Add(glyphs, static_cast<std::uint32_t>(kGlyphs * sizeof(CPrimSprt)), CPrimDrawList::kNoLayer);
    }
    if (plate != nullptr) plate->Draw();
}

void CListLineCtrlWithFont::DrawOverlay() {
    if (plate != nullptr) plate->DrawOverlay();
}
