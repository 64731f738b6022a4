/*
 * Runs the message window through idle, opening, shown and closing. ShowMessage turns a speaker
 * and a text into the text box's parameters and opens the window or keeps it open. Step counts
 * frames for the opening and closing and steps the text box only while shown; the box's pageDone
 * then drives the continue prompt. Draw rebuilds the frame from the current rectangle, name and
 * prompt time on each call, so the frame needs no upkeep between draws.
 */
#include "game/ui/TalkWindow.h"

#include "engine/math/MathScalar.h"
#include "game/data/NameText.h"
#include "game/data/TextLanguage.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/window/DrawHelpers.h"
#include "source/system/LogFile.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kScreenWidth = 1920.0f;
constexpr float kGlyph[2] = {32.0f, 32.0f};
constexpr float kLineGap = 8.0f;
constexpr std::uint32_t kVisibleLines = 3;
constexpr float kNameFitWidth = 320.0f;
// The box's top border is drawn over the name plate's lower rows. The Latin page's
// letters stand on row 25 of their 32-row cells, above it; the two-byte pages centre
// the em box in the cell, so Hangul and ideographs reach row 30 and their names are laid
// that much higher to stand whole above the border.
constexpr float kTwoByteNameLift = 5.0f;
constexpr float kPi = 3.14159265358979f;
constexpr std::int32_t kPromptPeriod = 45;
// A whole number of bobs, 1920 periods of 45, so the prompt does not jump when its time wraps.
constexpr float kPromptWrap = 86400.0f;

} // namespace

CTalkBoxFrame::CTalkBoxFrame() {
    HideNamePlate();
    prompt.SetHidden(true);
}

// Draw submits the whole block of primitives whether used or not, so an unwanted plate has to be
// hidden.
void CTalkBoxFrame::HideNamePlate() {
    for (CPrimQuad& q : plate) q.SetHidden(true);
    HideSprites(name, kNameGlyphs);
}

void CTalkBoxFrame::SetPrompt(const float pos[2], const float size[2], std::int32_t time, bool showPrompt) {
    if (!showPrompt) {
        prompt.SetHidden(true);
        return;
    }
    // C++ remainders keep the sign, so the second modulo brings the phase into 0 to 44: -1 becomes
    // 44.
    const std::int32_t phase = ((time % kPromptPeriod) + kPromptPeriod) % kPromptPeriod;
    // Half a sine wave per period: 0 at phase 0, about 7.8 at 15, a peak near 9 halfway and back
    // toward 0.
    const float bob = 9.0f * SinApprox(static_cast<float>(phase) / static_cast<float>(kPromptPeriod) * kPi);
    SetCommonSpriteAt(prompt, 4, pos[0] + (size[0] - 64.0f) / 2.0f, pos[1] + size[1] - 20.0f + bob);
}

void CTalkBoxFrame::SetStandard(const float pos[2], const float size[2], const char* speaker, std::int32_t time,
                                bool showPrompt) {
    box.SetFrame(pos, size, 43, 3, 1.0f);
    SetPrompt(pos, size, time, showPrompt);
    CTextDrawer* drawer = CTextDrawer::Get();
    if (speaker == nullptr || drawer == nullptr) {
        HideNamePlate();
        return;
    }
    const bool latin = IsLatinScriptLanguage();
    const float at[2] = {pos[0] + 88.0f, pos[1] - 26.0f - (latin ? 0.0f : kTwoByteNameLift)};
    drawer->Begin(at, kGlyph, 14, 15);
    const std::uint32_t count =
        drawer->Draw(name, speaker, kNameGlyphs, true, latin ? kNameFitWidth : 0.0f);
    float width = 0.0f;
    if (latin) {
        float extent[2] = {0, 0};
        drawer->Measure(speaker, kGlyph, 0.0f, extent, kScreenWidth);
        width = std::min(extent[0], kNameFitWidth);
    } else {
        width = static_cast<float>(count) * kGlyph[0];
    }
    width = std::max(width, 4.0f);

    const SpriteDef& def = GetCommonSpriteDef(56);
    const float top = pos[1] - 44.0f;
    // The plate is two fixed ends around a middle as wide as the name. With the box at 512 and a
    // width of 128 the pieces start at 536, 600 and 728, and the last ends at 800.
    const float left[3] = {pos[0] + 24.0f, pos[0] + 88.0f, pos[0] + 88.0f + width};
    const float widths[3] = {64.0f, width, 72.0f};
    const float columns[3][2] = {{0, 64}, {64, 68}, {68, 72}};
    for (std::uint32_t i = 0; i < 3; ++i) {
        CPrimQuad& q = plate[i];
        q.SetSprite(&def, CommonSheet);
        q.SetHidden(false);
        const float sheetW = def.sheetWidth ? def.sheetWidth : 1.0f, sheetH = def.sheetHeight ? def.sheetHeight : 1.0f;
        const float u0 = (def.x + columns[i][0]) / sheetW, u1 = (def.x + columns[i][1]) / sheetW;
        const float v0 = def.y / sheetH, v1 = (def.y + 72.0f) / sheetH;
        const float uv[8] = {u0, v0, u1, v0, u0, v1, u1, v1};
        const float x0 = left[i], x1 = left[i] + widths[i], y0 = top, y1 = top + 72.0f;
        const float corners[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
        std::copy(uv, uv + 8, q.uv);
        std::copy(corners, corners + 8, q.corners);
        const Rgba8 white{255, 255, 255, 255}, clear{255, 255, 255, 0};
        // Corners run top left, top right, bottom left, bottom right, so 1 and 3 are the right
        // edge; clearing them fades the last piece out.
        q.colors[0] = q.colors[2] = white;
        q.colors[1] = q.colors[3] = i == 2 ? clear : white;
    }
}

void CTalkBoxFrame::SetPlain(const float pos[2], const float size[2], std::int32_t time, bool showPrompt) {
    box.SetFrame(pos, size, 9, 4, 1.0f);
    SetPrompt(pos, size, time, showPrompt);
    HideNamePlate();
}

// Sends one run of bytes from plate to prompt, so it relies on plate, name, box and prompt being
// declared in that order with nothing else between them.
void CTalkBoxFrame::Draw() const {
    if (CPrimDrawList* list = CPrimDrawList::Get()) {
        const auto* first = reinterpret_cast<const unsigned char*>(&plate[0]);
        const auto* end = reinterpret_cast<const unsigned char*>(&prompt + 1);
        list->Add(first, static_cast<std::uint32_t>(end - first), CPrimDrawList::kNoLayer);
    }
}

CTalkWindow::CTalkWindow() {
    useCustomRect = 0;
    Reset();
}

void CTalkWindow::Reset() {
    state = kIdle;
    stateCounter = 0;
    promptTime = 0.0f;
    speakerName = nullptr;
    interactive = 0;
    customPos[0] = customPos[1] = customSize[0] = customSize[1] = 0.0f;
    useCustomRect = 0;
    textBox.Reset();
}

void CTalkWindow::GetStandardRect(float pos[2], float size[2]) {
    size[0] = IsLatinScriptLanguage() ? 1152.0f : 896.0f;
    size[1] = 192.0f;
    // Centres the box: 1152 wide starts at 384, 896 wide at 512.
    pos[0] = (kScreenWidth - size[0]) / 2.0f;
    pos[1] = 844.0f;
}

void CTalkWindow::ShowMessage(std::int32_t speakerId, const char* text, std::uint8_t interactiveArg,
                              std::uint8_t clearPrevious, std::uint8_t showName, std::uint32_t blipKind,
                              std::uint32_t talkMotion, std::uint8_t instant, float speed, std::uint8_t swapPadIcons,
                              float wrapUnits, std::uint8_t rawText, std::uint32_t shrinkLines) {
    const bool person = speakerId >= 0 && speakerId <= 99;
    // Only the pointer is stored and Draw reads it again each time, so the string must stay valid
    // while the window is up.
    speakerName = showName && person ? GetPersonalName(speakerId) : nullptr;
    promptTime = 0.0f;
    stateCounter = 0;
    interactive = interactiveArg;
    // Decided before the state changes below: only a window already shown has a page to push up.
    const bool continuing = state == kShown && !clearPrevious;

    // No actor table is built yet: a person speaks with blip 1, narration is silent.
    std::int32_t blip = static_cast<std::int32_t>(blipKind);
    // Kind 3 passes through unchanged and plays nothing, as the text box sounds only 0 to 2.
    if (blipKind > 3) blip = person ? 1 : -1;

    float pos[2], size[2], margin[2];
    if (useCustomRect) {
        pos[0] = customPos[0];
        pos[1] = customPos[1];
        size[0] = customSize[0];
        size[1] = customSize[1];
        margin[0] = 24.0f;
        margin[1] = 32.0f;
    } else {
        GetStandardRect(pos, size);
        margin[0] = 80.0f;
        margin[1] = 40.0f;
    }

    const bool latin = IsLatinScriptLanguage();
    TalkTextParams p{};
    p.text = text;
    p.blipKind = blip;
    p.lineGap = kLineGap;
    // Latin text wraps at a width given in glyph cells: 30 units are 960 pixels. Other text wraps
    // at the screen width, so it needs its own breaks to fit the 896 box.
    p.wrapWidth = latin ? wrapUnits * kGlyph[0] : kScreenWidth;
    p.maxLines = kVisibleLines;
    p.keepPrevious = continuing;
    p.inputEnabled = 1;
    p.playAdvanceSE = interactive;
    p.drawInLayer1 = 0;
    p.speakerUnit = CTalkTextBox::kNoUnit;
    p.talkMotion = -1;
    std::uint32_t unit = 0;
    ITalkSpeakers* speakers = GetTalkSpeakers();
    if (person && speakers != nullptr && speakers->GetSpeakerUnit(speakerId, &unit)) {
        p.speakerUnit = unit;
        p.talkMotion = static_cast<std::int32_t>(talkMotion);
    }
    p.swapPadIcons = swapPadIcons;
    p.rawText = latin ? rawText : 0;
    p.shrinkLines = latin ? shrinkLines : 0;

    textBox.SetText(pos, size, kGlyph, margin, p);
    // These come after SetText, which resets them. An instant message is a skip already pending,
    // taken once the text box has shown its first glyph.
    textBox.advancePending = instant;
    textBox.speedScale = speed;
    if (!continuing) {
        // Milliseconds become frames in whole numbers: 250 * 60 / 1000 = 15.
        textBox.startDelay = instant ? 0.0f : static_cast<float>(ReadTalkTimings().revealDelayMs * 60 / 1000);
        if (state != kShown) state = kOpening;
    }
}

// The text is dropped at once, while the frame stays on screen until Step reaches kIdle.
void CTalkWindow::Close() {
    textBox.Clear();
    if (state != kIdle) state = kClosing;
}

void CTalkWindow::Step(const TalkTick& tick) {
    switch (state) {
    case kOpening:
        // With a frame step of 1 the third update turns to kShown, and the text is first stepped
        // in the one after.
        if (stateCounter >= 2) {
            state = kShown;
            stateCounter = 0;
        }
        break;
    case kShown: {
        const bool typing = textBox.pageDone == 0;
        textBox.Step(tick);
        // The page stands whole from here on: a decide press now moves it on, one before
        // this did nothing. A scripted player waits on this line before it presses.
        if (typing && textBox.pageDone)
            LogPrintf(GetLog(), "Talk Window : page typed out (%u glyphs)\n",
                      static_cast<unsigned>(textBox.glyphCount[0]));
        if (textBox.pageDone) {
            promptTime = std::fmod(promptTime + tick.deltaSeconds * 60.0f, kPromptWrap);
        } else {
            promptTime = 0.0f;
        }
        break;
    }
    case kClosing:
        if (stateCounter >= 2) {
            state = kIdle;
            stateCounter = 0;
        }
        break;
    default:
        return;
    }
    if (state != kIdle) stateCounter += static_cast<std::int32_t>(tick.frameStep);
}

void CTalkWindow::Draw() {
    if (state == kIdle) return;
    const bool showPrompt = interactive && textBox.pageDone && textBox.inputEnabled;
    const std::int32_t time = static_cast<std::int32_t>(promptTime);
    if (useCustomRect) {
        frame.SetPlain(customPos, customSize, time, showPrompt);
    } else {
        float pos[2], size[2];
        GetStandardRect(pos, size);
        frame.SetStandard(pos, size, speakerName, time, showPrompt);
    }
    frame.Draw();
    // ShowMessage has already laid the text out during opening, but it stays hidden until the
    // window is shown.
    if (state == kShown) textBox.Draw();
}
