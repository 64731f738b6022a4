/*
 * Lays out, times and draws two talk boxes, one with a single portrait and one with two. Both move
 * through the same states: 0 hidden, 1 opening, 2 open, 3 closing. Show sets the text and
 * geometry, Update advances the opening, typing and closing, and Draw rebuilds the frame from that
 * state and queues it ahead of the text. Closing starts from state 2, once the page is done, no
 * voice plays and the box is not told to stay. A new line by the same speaker in an open box skips
 * the opening.
 */
#include "game/ui/UiArithmetic.h"
#include "game/ui/hud/TalkBoxes.h"

#include "game/data/CharacterFixData.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/NameText.h"
#include "game/data/TextLanguage.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/text/CommonSheet.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// The talk timings of parameter block 3 (milliseconds): a speaker box's time per
// character, the speaker box's and the conversation box's wait before typing.
constexpr std::uint32_t kTalkBlock = 3, kDisplayWord = 15, kSpeakerRevealWord = 16, kConversationRevealWord = 17;
constexpr float kBlinkWrap = 86400.0f;
constexpr std::uint32_t kMaxCountedCharacters = 75;
// The name plate: caps of 64 and 4 about a 4-texel middle, along x.
constexpr std::uint32_t kNamePlateStyle = 0;

std::int32_t TalkParameter(std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    // Without the parameter blocks each timing reads 0, which gives no start delay and the minimum
    // display time of 60 frames.
    return blocks ? blocks->Get(kTalkBlock, word) : 0;
}

// Milliseconds to frames at 60 a second. The division is in integers and drops the fraction, so
// 110 ms gives 6 frames; a negative parameter counts as 0.
float RevealFrames(std::uint32_t word) { return static_cast<float>(std::max(0, TalkParameter(word)) * 60 / 1000); }

// alpha must be at most 255, which returns a unchanged. The product is taken in 32 bits: 128 at
// alpha 127 gives 63.
std::uint8_t Scaled(std::uint8_t a, std::uint32_t alpha) { return static_cast<std::uint8_t>(a * alpha / 255u); }

// The frame's box, name plate and prompt faded together. The box keeps its colour from
// one layout to the next, so its alpha is set; the rest is laid out afresh and scaled.
void FadeFrame(CTalkBoxFrame& f, std::uint32_t alpha) {
    for (CPrimQuad& q : f.plate)
        for (Rgba8& c : q.colors) c.a = Scaled(c.a, alpha);
    for (CPrimSprt& s : f.name) s.color.a = Scaled(s.color.a, alpha);
    f.box.color.a = static_cast<std::uint8_t>(alpha);
    f.prompt.color.a = Scaled(f.prompt.color.a, alpha);
}

// A face of the portrait sheet over a rectangle; hidden without a face or the sheet.
void SetPortrait(CPrimSprt& sprite, std::int32_t speakerId, const float rect[4], std::uint8_t grey,
                 std::uint8_t alpha) {
    const SpriteDef* face = GetActorFaceSprite(speakerId);
    // The sprites are reused from draw to draw, so both paths set the hidden flag.
    if (!face || !PortraitSheet) {
        sprite.SetHidden(true);
        return;
    }
    // rect holds left, top, right and bottom, as SetRect writes them, while the sprite takes a
    // corner and a size.
    sprite.SetSpriteRect(face, PortraitSheet, {rect[0], rect[1]}, {rect[2] - rect[0], rect[3] - rect[1]});
    sprite.color = Rgba8{grey, grey, grey, alpha};
    sprite.SetHidden(false);
}

void SetRect(float out[4], float x, float y, float side) {
    out[0] = x;
    out[1] = y;
    out[2] = x + side;
    out[3] = y + side;
}

// end points one past the last byte, so a caller passes &frame and &frame + 1 to queue a whole
// block.
void Queue(const void* first, const void* end, std::uint32_t layer) {
    if (CPrimDrawList* list = CPrimDrawList::Get()) {
        const auto* a = static_cast<const unsigned char*>(first);
        list->Add(a, static_cast<std::uint32_t>(static_cast<const unsigned char*>(end) - a), layer);
    }
}

// The opening (1) and closing (3) walks of a box: each runs its frames of frame step,
// then shown or hidden with the timer restarted. False in the other states.
bool StepWalk(std::uint32_t& state, std::uint32_t& timer, std::uint32_t step, std::uint32_t openFrames,
              std::uint32_t closeFrames) {
    if (state != 1 && state != 3) return false;
    timer += step;
    // Frames beyond the end of the walk are dropped. The step that finishes it still returns true,
    // so typing begins on the following update.
    if (timer >= (state == 1 ? openFrames : closeFrames)) {
        state = state == 1 ? 2u : 0u;
        timer = 0;
    }
    return true;
}

} // namespace

// The entries walk primitive by primitive: nothing may lie between the parts.
static_assert(offsetof(CSpeakerBox::SFrame, portrait) == sizeof(CTalkBoxFrame));
static_assert(offsetof(CConversationBox::SFrame, portraits) == sizeof(CTalkBoxFrame));
static_assert(offsetof(CConversationBox::SFrame, plate) == sizeof(CTalkBoxFrame) + 2 * sizeof(CPrimSprt));
static_assert(offsetof(CConversationBox::SFrame, name) ==
              sizeof(CTalkBoxFrame) + 2 * sizeof(CPrimSprt) + sizeof(CPrimStretch3));

std::int32_t TalkTextSound(std::int32_t speakerId, bool voiced) {
    // Tested first, so a voiced line gives 3 even for a speaker id of -1.
    if (voiced) return 3;
    if (speakerId < 0 || speakerId > 99) return -1;
    const CAllActorFixData* table = CAllActorFixData::GetInstance();
    const CActorFixData* record = table ? table->GetById(speakerId) : nullptr;
    // A missing record and one whose own id is out of range both give 1; otherwise the record
    // decides.
    if (!record || record->id < 0 || record->id > 99) return 1;
    return record->byte6;
}

std::uint32_t SpeakerDisplayFrames(std::int32_t msPerCharacter, const char* text) {
    std::uint32_t characters = 0;
    // Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx, so a
    // two-byte letter counts once.
    for (const char* p = text ? text : ""; *p; ++p)
        if ((static_cast<unsigned char>(*p) & 0xC0u) != 0x80u) ++characters;
    // 30 characters at 100 ms give 180 + 20 = 200 frames; 10 at 50 ms give 50, raised to 60.
    // Signed 64-bit arithmetic keeps a large product from overflowing and a negative parameter
    // negative, so the clamp lifts it to 60.
    const std::int64_t frames =
        std::int64_t{msPerCharacter} * std::min(characters, kMaxCountedCharacters) * 60 / 1000 + 20;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(frames, 60, 600));
}

// ---- speaker box ----

void CSpeakerBox::Reset() {
    // Position, size and times are left as they are: Draw returns at once in state 0, and Show
    // sets them before the state changes.
    timer = state = 0;
    textBox.Reset();
    name = "";
    lastSpeaker = -1;
    keepOpen = 0;
    frame.portrait.SetHidden(true);
}

void CSpeakerBox::Show(std::int32_t speakerId, const char* text, bool voiced, bool keep, std::int32_t speechId,
                       bool unitSpeaks) {
    const bool latin = IsLatinScriptLanguage();
    const char* personal = GetPersonalName(speakerId);
    name = personal ? personal : "";
    soundKind = TalkTextSound(speakerId, voiced);
    pos[0] = 156.0f;
    pos[1] = 188.0f;
    size[0] = latin ? 748.0f : 664.0f;
    size[1] = 136.0f;
    const float glyph[2] = {28.0f, 28.0f}, margin[2] = {76.0f, latin ? 24.0f : 36.0f};
    TalkTextParams p{};
    p.text = text ? text : "";
    p.blipKind = soundKind;
    p.lineGap = latin ? 6.0f : 12.0f;
    p.wrapWidth = latin ? 644.0f : 1920.0f;
    p.maxLines = latin ? 3 : 2;
    p.inputEnabled = 1;
    p.speakerUnit = CTalkTextBox::kNoUnit;
    p.talkMotion = -1;
    std::uint32_t unit = 0;
    // The speech's motion goes with a unit: if none is asked for or found, speechId is not used.
    if (ITalkSpeakers* speakers = GetTalkSpeakers(); unitSpeaks && speakers && speakers->GetSpeakerUnit(speakerId, &unit)) {
        p.speakerUnit = unit;
        p.talkMotion = speechId;
    }
    textBox.SetText(pos, size, glyph, margin, p);
    timer = 0;
    // A box already open for this speaker stays in state 2 and goes on with the new line. A
    // hidden, opening or closing box, or another speaker, starts the opening walk again.
    if (state != 2 || lastSpeaker != speakerId) {
        state = 1;
        revealInterval = RevealFrames(kSpeakerRevealWord);
        textBox.startDelay = revealInterval;
    }
    lastSpeaker = speakerId;
    SetRect(portraitRect, pos[0] - 116.0f, pos[1] - 72.0f, 192.0f);
    displayTime = SpeakerDisplayFrames(TalkParameter(kDisplayWord), text);
    // Cannot wrap below zero, since SpeakerDisplayFrames returns at least 60.
    closeTime = displayTime - 20;
    keepOpen = keep ? 1 : 0;
}

// True on each update that ends with the box open and its page done, and on the one that starts
// the closing; false during the walks and while hidden.
bool CSpeakerBox::Update(const TalkTick& tick, bool voicePlaying) {
    if (StepWalk(state, timer, tick.frameStep, kOpenFrames, kCloseFrames) || state != 2) return false;
    if (textBox.pageDone) {
        // After an opening walk the timer restarts at 0 in state 2, so displayTime covers the
        // typing too. A line that types for longer can close on the update after it is done.
        if (!voicePlaying && timer >= displayTime && !keepOpen) {
            state = 3;
            timer = 0;
            return true;
        }
    } else {
        textBox.Step(tick);
        // A skip leaves the line up only for the closing margin.
        if (textBox.advanced) timer = std::max(timer, closeTime);
    }
    timer += tick.frameStep;
    return textBox.pageDone != 0;
}

void CSpeakerBox::Draw() {
    if (state == 0) return;
    const float t = static_cast<float>(timer);
    float offset = 0.0f;
    std::uint32_t alpha = 255;
    if (state == 1) {
        // The box slides in from 140 left, overshoots and settles: the offset is about -9.3 at
        // frame 14, 12 at frame 15 and 6 at frame 18. The alpha rises over the first 15 frames,
        // with 85 at frame 5.
        if (timer < 15) {
            offset = -140.0f * (15.0f - t) / 15.0f;
            alpha = timer * 255u / 15u;
        } else {
            offset = 12.0f * (21.0f - t) / 6.0f;
        }
    } else if (state == 3) {
        // The subtraction is unsigned, so the test keeps a timer past kCloseFrames from wrapping
        // to a huge alpha.
        alpha = timer >= kCloseFrames ? 0u : (kCloseFrames - timer) * 255u / kCloseFrames;
    }
    // The offset goes into local copies, so pos and portraitRect keep the resting place.
    const float at[2] = {pos[0] + offset, pos[1]};
    frame.frame.SetStandard(at, size, name, 0, false);
    // Has to follow SetStandard: scaling parts that were not laid out afresh would multiply one
    // fade onto the last.
    FadeFrame(frame.frame, alpha);
    const float rect[4] = {portraitRect[0] + offset, portraitRect[1], portraitRect[2] + offset, portraitRect[3]};
    SetPortrait(frame.portrait, lastSpeaker, rect, 255, static_cast<std::uint8_t>(alpha));
    Queue(&frame, &frame + 1, CPrimDrawList::kNoLayer);
    // The text is not part of the fade, so it is left out while the frame opens or closes.
    if (state == 2) textBox.Draw();
}

// ---- conversation box ----

void CConversationBox::Reset() {
    // layer is not touched, so the box keeps its drawing layer through a reset.
    timer = state = 0;
    lastSpeaker = -1;
    textBox.Reset();
    names[0] = names[1] = "";
    speakers[0] = speakers[1] = -1;
    side = 0;
    blink = 0.0f;
    keepOpen = 0;
    for (CPrimSprt& p : frame.portraits) p.SetHidden(true);
    frame.plate.SetHidden(true);
    HideSprites(frame.name, kNameGlyphs);
}

void CConversationBox::Show(std::int32_t leftId, std::int32_t rightId, std::uint32_t speakingSide, const char* text,
                            bool keep, bool voiced, std::int32_t speechId) {
    const bool latin = IsLatinScriptLanguage();
    // Any non-zero value means the right side, which keeps side a valid index into the two-element
    // arrays.
    side = speakingSide ? 1u : 0u;
    speakers[0] = leftId;
    speakers[1] = rightId;
    const std::int32_t talking = speakers[side];
    const char* personal = GetPersonalName(talking);
    // Only the talking side's name is refreshed, and Draw reads no other.
    names[side] = personal ? personal : "";
    size[0] = latin ? 1152.0f : 896.0f;
    size[1] = 192.0f;
    pos[0] = Ui::CentreX(size[0]);
    pos[1] = 844.0f;
    const float glyph[2] = {32.0f, 32.0f}, margin[2] = {80.0f, 40.0f};
    TalkTextParams p{};
    p.text = text ? text : "";
    p.blipKind = TalkTextSound(talking, voiced);
    p.lineGap = 8.0f;
    p.wrapWidth = latin ? 992.0f : 1920.0f;
    p.maxLines = 3;
    p.inputEnabled = 1;
    p.speakerUnit = CTalkTextBox::kNoUnit;
    p.talkMotion = -1;
    std::uint32_t unit = 0;
    // Ids outside 0 to 99 are not looked up; such a speaker talks without a unit or a motion.
    if (ITalkSpeakers* speakersQuery = GetTalkSpeakers();
        talking >= 0 && talking < 100 && speakersQuery && speakersQuery->GetSpeakerUnit(talking, &unit)) {
        p.speakerUnit = unit;
        p.talkMotion = speechId;
    }
    textBox.SetText(pos, size, glyph, margin, p);
    // The talking id is compared, not the side, so an exchange between two speakers runs the
    // opening walk at each change.
    if (state != 2 || lastSpeaker != talking) {
        textBox.startDelay = RevealFrames(kConversationRevealWord);
        state = 1;
    }
    lastSpeaker = talking;
    timer = 0;
    blink = 0.0f;
    keepOpen = keep ? 1 : 0;
    // The talking side large and in full colour, the listener smaller and greyed.
    const float w = size[0];
    // Both sizes share a bottom edge 164 below the box's top, as -124 + 288 and -76 + 240 show, so
    // the portraits stay level when the speaker changes.
    if (side == 0) {
        SetRect(portraitRects[0], pos[0] - 212.0f, pos[1] - 124.0f, 288.0f);
        SetRect(portraitRects[1], pos[0] + w - 53.0f, pos[1] - 76.0f, 240.0f);
    } else {
        SetRect(portraitRects[0], pos[0] - 188.0f, pos[1] - 76.0f, 240.0f);
        SetRect(portraitRects[1], pos[0] + w - 77.0f, pos[1] - 124.0f, 288.0f);
    }
}

void CConversationBox::Update(const TalkTick& tick, bool voicePlaying) {
    // StepWalk is also false in state 0, hence the second test for an open box.
    if (!StepWalk(state, timer, tick.frameStep, kOpenFrames, kCloseFrames) && state == 2) {
        textBox.Step(tick);
        // No display time applies here: the box waits for textBox.advanced, and a playing voice or
        // keepOpen holds it open even then.
        if (textBox.pageDone && textBox.advanced && !voicePlaying && !keepOpen) {
            state = 3;
            timer = 0;
        } else {
            timer += tick.frameStep;
        }
    }
    if (state != 0 && textBox.pageDone && !voicePlaying) {
        // Counts in sixtieths of a second, so half a second adds 30. The wrap, after 24 minutes,
        // keeps the value small enough for a float to go on adding such small steps.
        blink = std::fmod(blink + 60.0f * tick.deltaSeconds, kBlinkWrap);
    } else {
        blink = 0.0f;
    }
}

void CConversationBox::Draw() {
    if (state == 0) return;
    // No name is passed because this box writes it on a plate of its own below.
    frame.frame.SetStandard(pos, size, nullptr, static_cast<std::int32_t>(blink), textBox.pageDone != 0);
    for (std::uint32_t s = 0; s < 2; ++s) {
        const std::uint8_t grey = s == side ? 255 : 102;
        SetPortrait(frame.portraits[s], speakers[s], portraitRects[s], grey, 255);
    }
    // The talking speaker's name plate beside its portrait.
    const float plateAt[2] = {side == 0 ? pos[0] - 220.0f : pos[0] + size[0] - 85.0f, pos[1] + 144.0f};
    const SpriteDef& def = GetCommonSpriteDef(56);
    frame.plate.SetSpriteRect(&def, CommonSheet, {plateAt[0], plateAt[1]}, {312.0f, 72.0f});
    // The style carries the sheet size too: without it the caps are cut in whole sheets.
    ApplyThreeSliceStyle(frame.plate, kNamePlateStyle, def);
    // Set on each draw, so the plate comes back once the sheet is there.
    frame.plate.SetHidden(!CommonSheet);
    // Cleared first so that a shorter name leaves no glyphs of the last one, and so that nothing
    // shows without a text drawer.
    HideSprites(frame.name, kNameGlyphs);
    if (CTextDrawer* drawer = CTextDrawer::Get()) {
        const float at[2] = {plateAt[0] + 40.0f, plateAt[1] + 18.0f}, glyph[2] = {32.0f, 32.0f};
        drawer->Begin(at, glyph, 14, 15);
        // For Latin scripts the width of 232 is the plate's 312 less 40 at either end.
        drawer->Draw(frame.name, names[side], kNameGlyphs, true, IsLatinScriptLanguage() ? 232.0f : 0.0f);
    }
    Queue(&frame, &frame + 1, layer);
    // Unlike the speaker box, the text stays up during the closing walk.
    if (state == 2 || state == 3) {
        // The text takes the box's layer too.
        CPrimDrawList* list = CPrimDrawList::Get();
        // The default layer belongs to the shared list, so it is saved here and put back after the
        // text is drawn.
        const std::uint32_t previous = list ? list->GetDefaultLayer() : CPrimDrawList::kNoLayer;
        if (list && layer != CPrimDrawList::kNoLayer) list->SetDefaultLayer(layer);
        textBox.Draw();
        if (list) list->SetDefaultLayer(previous);
    }
}
