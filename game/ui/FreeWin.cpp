/*
 * Runs a message panel as a state machine of closed, opening, open and closing, timed by the
 * global frame step. A caller measures the text, passes the rectangle to SetLayout and then sets
 * the message and any choices or acknowledgement; SetLayout must come first because it clears the
 * answers and the message is placed from its rectangle. Update moves the animation on and, once
 * open, reads the pad. An answer is only recorded: the caller polls it and calls Close. Draw
 * queues the panel's own members, so the panel has to outlive their use by the draw list.
 */
#include "game/ui/FreeWin.h"

#include "game/data/GameTextSet.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/text/CommonSheet.h"
#include "source/system/FrameStep.h"
#include "source/system/PadManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// MeasurePanel and SetMessage share the gap and wrap width; if they differed, lines would break
// differently from the size measured for the panel.
constexpr float kPanelLineGap = 24.0f;
constexpr float kPanelWrap = 960.0f;
constexpr std::int32_t kPanelFrameSprite = 40;

} // namespace

// Leaves the text pointer, the choice strings, the cursor and the close callback as they were.
void CFreeWin::Reset() {
    if (CommonSheet) {
        const float origin[2] = {0.0f, 0.0f};
        SetLayout(origin, origin);
    }
    m_state = kClosed;
    m_stateCounter = 0;
    m_choiceState = kNoChoice;
    m_ackState = kNoAck;
    m_blinkTimer = 0;
    m_question = false;
    m_questionArgument = 0;
    m_messageGlyphCount = 0;
    m_soundOnFirst = m_soundOnSecond = m_soundOnCancel = true;
    m_prims.box.SetHidden(true);
    m_prims.ackSprite.SetHidden(true);
}

void CFreeWin::Open(bool immediate) {
    // Only a fully open panel ignores the call. While opening, the animation starts over; while
    // closing, the panel turns back to opening and the pending callback is dropped.
    if (m_state == kOpen) return;
    // Because of this, a close callback has to be set after Open, not before.
    m_closeContext = nullptr;
    m_closeCallback = nullptr;
    if (immediate) {
        m_state = kOpen;
        return;
    }
    m_state = kOpening;
    m_stateCounter = 0;
    PlaySystemSE8();
}

void CFreeWin::Close(bool immediate) {
    if (m_state == kClosed) return;
    if (immediate) {
        m_state = kClosed;
        return;
    }
    // Another animated Close during the closing starts the 10 frames over and so delays the
    // callback.
    m_state = kClosing;
    m_stateCounter = 0;
}

void CFreeWin::Update() {
    const std::int32_t step = static_cast<std::int32_t>(GetFrameStep());
    switch (m_state) {
    case kClosed: return;
    case kOpening:
        // Counts frame steps, not calls: with a step of 2 the 12 frames take 6 updates.
        m_stateCounter += step;
        if (m_stateCounter >= kOpenFrames) m_state = kOpen;
        break;
    case kClosing:
        m_stateCounter += step;
        if (m_stateCounter >= kCloseFrames) {
            // The state is closed before the callback runs, so the callback can open the panel
            // again, and the return leaves that new state alone.
            m_state = kClosed;
            if (m_closeCallback) m_closeCallback(m_closeContext);
            return;
        }
        break;
    case kOpen:
        // A choice takes precedence: even an answered one keeps the acknowledgement from being
        // read until the choice state is cleared.
        if (m_choiceState != kNoChoice) ReadChoice();
        else if (m_ackState != kNoAck) ReadAck();
        break;
    }
    m_blinkTimer = (m_blinkTimer + step) % 60;
}

// Fresh presses answer while the question is asked: decide takes the choice under the
// cursor, cancel (when allowed) gives up, left and right move the cursor.
void CFreeWin::ReadChoice() {
    const CPadManager* pads = CPadManager::Instance();
    // Once answered, the state no longer matches, so later presses cannot change the answer.
    if (!pads || m_choiceState != kChoosing) return;
    const std::uint32_t pressed = pads->GetPressed(m_choicePad);
    ++m_choiceCounter;
    // Decide is tested before cancel and wins when both are pressed in the same frame.
    if (pressed & pads->GetDecideMask()) {
        if (m_cursor == 0) {
            m_choiceState = kFirstTaken;
            if (m_soundOnFirst) PlayDecideSE();
        } else {
            m_choiceState = kSecondTaken;
            if (m_soundOnSecond) PlayCursorSE();
        }
        return;
    }
    if ((pressed & pads->GetCancelMask()) && m_cancelAllowed) {
        if (m_soundOnCancel) PlayCursorSE();
        // At -1 the cursor matches neither choice, so Draw highlights none.
        m_cursor = -1;
        m_choiceState = kCancelled;
        return;
    }
    // Left wins over right if both are pressed, and the cursor does not wrap; without a change
    // there is no sound.
    const std::int32_t to = (pressed & 0x80u) ? 0 : (pressed & 0x20u) ? 1 : m_cursor;
    if (to != m_cursor) {
        m_cursor = to;
        PlaySystemSE0();
    }
}

void CFreeWin::ReadAck() {
    const CPadManager* pads = CPadManager::Instance();
    if (!pads || m_ackState != kAckWaiting) return;
    ++m_ackCounter;
    const std::uint32_t pressed = pads->GetPressed(m_ackPad);
    // The result stays for GetAck to poll until it is cleared or a new layout is set.
    if (pressed & (pads->GetDecideMask() | pads->GetCancelMask())) m_ackState = kAcknowledged;
}

void CFreeWin::WaitAck(std::uint32_t pad) {
    m_ackState = kAckWaiting;
    m_ackCounter = 0;
    m_ackPad = pad;
}

void CFreeWin::GetFrameRect(float* x, float* y, float* width, float* height) const {
    *x = m_rect[0];
    *y = m_rect[1];
    *width = m_rect[2];
    *height = m_rect[3];
}

void CFreeWin::SetQuestion(std::int32_t argument) {
    // Only Reset takes this mark back; a new layout or message leaves it set.
    m_question = true;
    m_questionArgument = argument;
}

void CFreeWin::MeasurePanel(const char* text, bool withChoices, float pos[2], float size[2], const float* glyphSize) {
    const float glyph[2] = {glyphSize ? glyphSize[0] : kMessageGlyphSize, glyphSize ? glyphSize[1] : kMessageGlyphSize};
    float extent[2] = {0.0f, 0.0f};
    // Without a drawer the extent stays 0 and the panel gets just its margins, 264 x 120 without
    // choices.
    if (CTextDrawer* drawer = CTextDrawer::Get()) drawer->Measure(text, glyph, kPanelLineGap, extent, kPanelWrap);
    // A 600 x 36 text gives 864 x 156 at (528, 462) without choices, and 864 x 288 at (528, 396)
    // with them.
    float w = extent[0] + 144.0f, h = extent[1] + 120.0f;
    if (withChoices) {
        w = std::max(w, 864.0f);
        h += 132.0f;
    } else {
        w += 120.0f;
    }
    pos[0] = (1920.0f - w) / 2.0f;
    pos[1] = (1080.0f - h) / 2.0f;
    size[0] = w;
    size[1] = h;
}

void CFreeWin::SetLayout(const float pos[2], const float size[2]) {
    // A new layout asks nothing yet: an answer or acknowledgement of the panel's last
    // message would otherwise close the next one at once.
    m_choiceState = kNoChoice;
    m_ackState = kNoAck;
    // Without the common sheet the panel still keeps its rectangle, so a question on a
    // screen that has no sheet yet (start-up) is laid out and still answers.
    m_rect[0] = pos[0];
    m_rect[1] = pos[1];
    m_rect[2] = size[0];
    m_rect[3] = size[1];
    if (!CommonSheet) return;
    // The state stays: a screen lays out the panel it will open once the one still
    // closing has closed.
    m_messageGlyphCount = 0;
    m_blinkTimer = 0;
    m_prims.box.SetFrame(pos, size, kPanelFrameSprite, 0, 1.0f);
}

void CFreeWin::SetMessage(const char* text, bool withChoices) {
    CTextDrawer* drawer = CTextDrawer::Get();
    // Keeps the caller's pointer, not a copy, so the string must live as long as GetText may be
    // used. It is set before the drawer check so that GetText works without a drawer.
    m_text = text ? text : "";
    if (!drawer) return;
    const float glyph[2] = {kMessageGlyphSize, kMessageGlyphSize};
    float extent[2] = {0.0f, 0.0f};
    drawer->Measure(m_text, glyph, kPanelLineGap, extent, kPanelWrap);
    // The 60 units are half of the 120 that MeasurePanel adds to the text height.
    const float at[2] = {m_rect[0] + (m_rect[2] - extent[0]) / 2.0f, m_rect[1] + 60.0f};
    drawer->Begin(at, glyph, 1, 15);
    drawer->wrapGlyphs = 1;
    drawer->wrapWidth = kPanelWrap;
    drawer->lineGap = kPanelLineGap;
    m_messageGlyphCount = drawer->Draw(m_messageGlyphs, m_text, kMessageGlyphs);
    (void)withChoices; // the layout is the same; the panel's size made room for them
}

void CFreeWin::SetChoices(bool firstSelected, bool cancelAllowed, bool soundOnFirst, bool soundOnSecond,
                          bool soundOnCancel) {
    m_choiceState = kChoosing;
    m_choiceCounter = 0;
    m_choicePad = 0;
    m_cursor = firstSelected ? 0 : 1;
    m_cancelAllowed = cancelAllowed;
    m_soundOnFirst = soundOnFirst;
    m_soundOnSecond = soundOnSecond;
    m_soundOnCancel = soundOnCancel;
    for (std::uint32_t i = 0; i < 2; ++i) {
        // Emptied first, since the text is appended and would otherwise follow that of the last
        // question.
        m_choiceText[i][0] = '\0';
        AppendBoundedText(m_choiceText[i], sizeof m_choiceText[i], GameTextSet().GetGameText(2800 + i));
    }
}

void CFreeWin::Draw() {
    if (m_state == kClosed) return;
    constexpr float kHalfPi = 1.57079632679f;
    if (m_state == kOpening) {
        // Eases out: at counter 6 of 12, e is about 0.71, so alpha is 0.29 and scale 0.86.
        const float p = static_cast<float>(std::min(m_stateCounter, kOpenFrames)) / static_cast<float>(kOpenFrames);
        const float e = std::cos(p * kHalfPi);
        m_enter.enabled = 1;
        m_enter.alpha = 1.0f - e;
        m_enter.scale = 1.0f - 0.2f * e;
        m_enter.offset[0] = m_enter.offset[1] = 0.0f;
    } else if (m_state == kClosing) {
        // The fade ends within 8 of the 10 closing frames.
        const float p = static_cast<float>(std::min(m_stateCounter, 8)) * 0.125f;
        const float e = 1.0f - std::cos(p * kHalfPi);
        m_enter.enabled = 1;
        m_enter.alpha = 1.0f - e;
        m_enter.scale = 1.0f;
        m_enter.offset[0] = m_enter.offset[1] = 0.0f;
    } else {
        m_enter.Reset();
    }
    m_exit.Reset();
    CTextDrawer* drawer = CTextDrawer::Get();
    for (std::uint32_t i = 0; i < 2; ++i) {
        CPrimSprt* glyphs = m_prims.choiceGlyphs + i * kChoiceGlyphs;
        if (m_choiceState == kNoChoice || !drawer) {
            // The choice glyphs are queued with the whole m_prims block, so unused ones must be
            // hidden rather than left out.
            for (std::uint32_t g = 0; g < kChoiceGlyphs; ++g) glyphs[g].SetHidden(true);
            continue;
        }
        // In an 864 wide panel at x 528 the choices start at x 708 and 1032.
        const float at[2] = {m_rect[0] + m_rect[2] / 2.0f - 252.0f + 324.0f * static_cast<float>(i),
                             m_rect[1] + m_rect[3] - 120.0f};
        const float glyph[2] = {32.0f, 32.0f};
        const bool onIt = m_cursor == static_cast<std::int32_t>(i);
        drawer->Begin(at, glyph, onIt ? 21 : 14, onIt ? 22 : 15);
        drawer->Draw(glyphs, m_choiceText[i], kChoiceGlyphs);
    }
    if (m_ackState == kNoAck) m_prims.ackSprite.SetHidden(true);
    CPrimDrawList* list = CPrimDrawList::Get();
    if (!list) return;
    const std::uint32_t layer = list->GetDefaultLayer();
    // The order matters: m_enter carries the fade and scale, the panel's primitives follow, and
    // the freshly reset m_exit comes last.
    list->Add(m_enter, layer);
    list->Add(m_prims, layer);
    if (m_messageGlyphCount) list->Add(m_messageGlyphs, m_messageGlyphCount * static_cast<std::uint32_t>(sizeof(CPrimSprt)), layer);
    list->Add(m_exit, layer);
}

CFreeWin& SystemFreeWin(std::uint32_t index) {
    // Built on the first call and kept until the program ends; the mask maps any index to one of
    // the two, so 2 gives panel 0.
    static CFreeWin panels[2];
    return panels[index & 1];
}
