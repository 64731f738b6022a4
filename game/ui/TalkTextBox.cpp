/*
 * Lays a message out into glyph sprites, types it over time and scrolls an older page away.
 * SetText fills page 0 and, for a continued message, first copies the old page 0 to page 1. Step
 * then works in a fixed order: scroll, type, read the pad, show new glyphs, start the next queued
 * scroll and drive the speaker's mouth. Draw sends both pages between an enabled and a disabled
 * scissor. The pages share one line height and one line limit.
 */
#include "game/ui/TalkTextBox.h"

#include "game/data/GameParameterBlocks.h"
#include "game/data/TextLanguage.h"
#include "game/main/Main.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/FrameStep.h"
#include "source/system/PadManager.h"
#include "source/system/Settings.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t kTimingBlock = 3;
constexpr std::uint32_t kRevealDelayWord = 12, kRevealSpeedWord = 13, kScrollTenthsWord = 14;
constexpr float kElapsedWrap = 86400.0f;

ITalkSpeakers* g_speakers = nullptr;

// Keeps the result from 0 up to the wrap: 86401 becomes 1 and -1 becomes 86399.
float WrapElapsed(float value) {
    if (value >= kElapsedWrap || value < 0.0f) value = std::fmod(value, kElapsedWrap);
    return value < 0.0f ? value + kElapsedWrap : value;
}

// Converting -3.0 to unsigned is undefined in C++, so negative values and NaN, which fail the
// test, give 0.
std::uint32_t TruncNonNegative(float v) { return v > 0.0f ? static_cast<std::uint32_t>(v) : 0u; }

} // namespace

TalkTimings ReadTalkTimings() {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    if (blocks == nullptr || blocks->GetBlock(kTimingBlock) == nullptr) return kDefaultTalkTimings;
    return {blocks->Get(kTimingBlock, kRevealDelayWord), blocks->Get(kTimingBlock, kRevealSpeedWord),
            blocks->Get(kTimingBlock, kScrollTenthsWord)};
}

// Only the pointer is kept, so it must be set to null before the object goes away.
void SetTalkSpeakers(ITalkSpeakers* speakers) { g_speakers = speakers; }
ITalkSpeakers* GetTalkSpeakers() { return g_speakers; }

TalkTick ReadTalkTick() {
    TalkTick t{};
    t.frameStep = GetFrameStep();
    // Without the application object (tools, tests of owners) time runs by the frame step.
    const CMain* main = CMain::Instance();
    t.deltaSeconds = main ? main->GetDeltaTime() : static_cast<float>(t.frameStep) / 60.0f;
    if (const CPadManager* pad = CPadManager::Instance()) {
        t.pressed = pad->GetPressed(0);
        t.cancelMask = pad->GetCancelMask();
    }
    return t;
}

CTalkTextBox::CTalkTextBox() {
    for (std::uint32_t page = 0; page < 2; ++page) spareSprite[page].SetHidden(true);
    Reset();
}

// The sprites stay as they were: loops and draws go by the counts, so 0 drops a page.
void CTalkTextBox::EmptyPages() {
    for (std::uint32_t page = 0; page < 2; ++page) {
        glyphCount[page] = lineCount[page] = 0;
        scrollTimer[page] = 0.0f;
        linesToScroll[page] = 0;
        spareVisible[page] = 0;
        spareBasePos[page][0] = spareBasePos[page][1] = 0.0f;
    }
    std::fill(&basePos[0][0][0], &basePos[0][0][0] + 2 * kMaxGlyphs * 2, 0.0f);
}

// Forgets the speaker without telling its actor, unlike Clear. The line height of 0 makes
// ScrollStep do nothing until SetText has run.
void CTalkTextBox::Reset() {
    speedScale = 1.0f;
    elapsed = 0.0f;
    blipKind = -1;
    clip.enabled = 0;
    clipEnd.enabled = 0;
    revealPos = 0.0f;
    revealedCount = 0;
    startDelay = 0.0f;
    lineHeight = 0.0f;
    advancePending = pageDone = advanced = inputEnabled = playAdvanceSE = drawInLayer1 = 0;
    EmptyPages();
    speakerUnit = kNoUnit;
    talkMotion = -1;
    mouthTimer = -1;
    blipTimer = 0;
    visibleLineLimit = 0;
}

// Looks the actor up through speakerUnit, so callers run this before they overwrite that field.
void CTalkTextBox::StopTalkMotion() {
    std::int32_t actor = 0;
    if (g_speakers != nullptr && speakerUnit != kNoUnit && g_speakers->GetTalkActor(speakerUnit, &actor)) {
        g_speakers->SetActorActionOption(actor, -1);
    }
}

void CTalkTextBox::Clear() {
    if (speakerUnit != kNoUnit) {
        StopTalkMotion();
        speakerUnit = kNoUnit;
        talkMotion = -1;
    }
    speedScale = 1.0f;
    drawInLayer1 = 0;
    revealedCount = 0;
    EmptyPages();
}

void CTalkTextBox::SetText(const float pos[2], const float size[2], const float g[2], const float m[2],
                           const TalkTextParams& p) {
    const char* text = p.text ? p.text : "";
    if (speakerUnit != kNoUnit && p.speakerUnit != speakerUnit) {
        StopTalkMotion();
        speakerUnit = kNoUnit;
        talkMotion = -1;
    }
    // Page 1 takes the old page with its running scroll and scroll reference, so it carries on
    // from where it stood. What page 1 held is overwritten.
    if (p.keepPrevious) {
        const std::uint32_t n = glyphCount[0];
        std::copy(glyphs[0], glyphs[0] + n, glyphs[1]);
        std::copy(&basePos[0][0][0], &basePos[0][0][0] + n * 2, &basePos[1][0][0]);
        glyphCount[1] = n;
        lineCount[1] = lineCount[0];
        scrollTimer[1] = scrollTimer[0];
        linesToScroll[1] = linesToScroll[0];
        spareSprite[1] = spareSprite[0];
        spareVisible[1] = spareVisible[0];
        spareBasePos[1][0] = spareBasePos[0][0];
        spareBasePos[1][1] = spareBasePos[0][1];
        glyphCount[0] = lineCount[0] = 0;
        scrollTimer[0] = 0.0f;
        linesToScroll[0] = 0;
    } else {
        EmptyPages();
    }

    drawInLayer1 = p.drawInLayer1;
    blipKind = p.blipKind;
    inputEnabled = p.inputEnabled;
    playAdvanceSE = p.playAdvanceSE;
    speakerUnit = p.speakerUnit;
    blipTimer = 0;
    const bool nonCombat = g_speakers != nullptr && g_speakers->IsNonCombatScene();
    // Motion runs only in a non-combat scene. A speaker with a unit but a negative motion gets 5,
    // which UpdateTalkMotion plays as the pair 4 and 5.
    talkMotion = nonCombat ? (speakerUnit != kNoUnit && p.talkMotion < 0 ? 5 : p.talkMotion) : -1;
    mouthTimer = kMouthFrames;

    glyphCount[0] = lineCount[0] = 0;
    if (CTextDrawer* drawer = CTextDrawer::Get()) {
        const bool latin = IsLatinScriptLanguage();
        const float at[2] = {pos[0] + m[0], pos[1] + m[1]};
        drawer->Begin(at, g, 1, 15);
        drawer->SetKoreanAltStyle(drawer->GetLanguage() == kLanguageKorean ? 1 : 0);
        if (p.swapPadIcons) drawer->swapPadIcons = 1;
        drawer->lineGap = p.lineGap;
        drawer->wrapWidth = p.wrapWidth;
        drawer->wrapGlyphs = 1;
        // The clamp matters because later loops trust the count as an index bound into the 1152
        // sprites.
        glyphCount[0] = std::min(drawer->Draw(glyphs[0], text, kMaxGlyphs, false, 0.0f,
                                              latin ? static_cast<float>(p.shrinkLines) : 0.0f, latin && p.rawText),
                                 kMaxGlyphs);
        float extent[2] = {0, 0};
        drawer->Measure(text, g, 0.0f, extent, p.wrapWidth);
        // Rounds to the nearest count: 100 over 32-high glyphs is 116 / 32, or 3. A glyph height
        // under 1 gives 0 and avoids dividing by zero.
        lineCount[0] = g[1] >= 1.0f ? TruncNonNegative((extent[1] + g[1] / 2) / g[1]) : 0u;
    }

    clip.enabled = 1;
    clip.x = TruncNonNegative(pos[0]);
    clip.y = TruncNonNegative(pos[1] + m[1]);
    clip.width = TruncNonNegative(size[0]);
    const float lines = static_cast<float>(p.maxLines);
    // Gaps lie only between lines: 3 lines of 32 with a gap of 8 make 96 + 16 = 112.
    clip.height = TruncNonNegative(lines * g[1] + (lines - 1.0f) * p.lineGap);

    revealPos = 0.0f;
    revealedCount = 0;
    startDelay = 0.0f;
    speedScale = 1.0f;
    elapsed = 0.0f;
    pageDone = advanced = advancePending = 0;
    visibleLineLimit = 0;
    lineHeight = p.lineGap + g[1];

    // The new page is laid below the old one: 2 old lines of height 40 push it down by 80.
    if (p.keepPrevious) {
        const std::uint32_t limit = std::min(lineCount[1], p.maxLines);
        visibleLineLimit = static_cast<std::int32_t>(limit);
        const float down = static_cast<float>(limit) * lineHeight;
        for (std::uint32_t i = 0; i < glyphCount[0]; ++i) {
            glyphs[0][i].rect[1] += down;
            glyphs[0][i].rect[3] += down;
        }
        spareSprite[0].rect[1] += down;
        spareSprite[0].rect[3] += down;
    }
    // The scroll reference, recorded before a scroll that lands at once can move it.
    for (std::uint32_t i = 0; i < glyphCount[0]; ++i) {
        basePos[0][i][0] = glyphs[0][i].rect[0];
        basePos[0][i][1] = glyphs[0][i].rect[1];
    }
    spareBasePos[0][0] = spareSprite[0].rect[0];
    spareBasePos[0][1] = spareSprite[0].rect[1];
    if (p.keepPrevious) {
        // A full window has no room for the first new line, so one scroll starts now and the rest
        // are queued: with 3 lines, 1 running and 2 waiting. Otherwise a free line remains and all
        // scrolls wait.
        if (visibleLineLimit > 0 && static_cast<std::uint32_t>(visibleLineLimit) == p.maxLines) {
            StartScroll(0);
            linesToScroll[0] = static_cast<std::int32_t>(p.maxLines) - 1;
        } else {
            linesToScroll[0] = visibleLineLimit;
        }
    }
}

void CTalkTextBox::StartScroll(std::uint32_t page) {
    const float duration = static_cast<float>(ReadTalkTimings().scrollTenths) / 10.0f;
    // No duration: the line lands at once instead of a timer that never runs.
    if (duration <= 0.0f) {
        ScrollStep(page, true, 0.0f);
        scrollTimer[page] = 0.0f;
    } else {
        scrollTimer[page] = duration;
    }
}

// Moves each glyph toward its next line stop, counted from its recorded base. With base 960, line
// height 40 and top 920, k is 1 and the target is 960 - 80 = 880; over 8 frames, one frame moves
// it 5. Scrolling page 0 carries page 1 along, while page 1 scrolls alone.
void CTalkTextBox::ScrollStep(std::uint32_t page, bool finish, float frames) {
    if (lineHeight <= 0.0f) return;
    const float duration = static_cast<float>(ReadTalkTimings().scrollTenths) / 10.0f;
    const float stepLength = duration > 0.0f ? lineHeight / duration * frames : lineHeight;
    const auto move = [&](CPrimSprt& s, const float base[2], bool current) {
        // The 0.001 makes up for rounding, so a glyph a hair short of its stop counts as having
        // reached it.
        std::int32_t k = static_cast<std::int32_t>((base[1] - s.rect[1]) / lineHeight + 0.001f);
        k = std::max(k, 0);
        // Page 0 has a last stop, visibleLineLimit lines above its base, so surplus steps leave it
        // there. Page 1 has no such stop.
        if (current && visibleLineLimit >= 1) k = std::min(k, visibleLineLimit - 1);
        const float target = base[1] - static_cast<float>(k + 1) * lineHeight;
        const float height = s.rect[3] - s.rect[1];
        const float y = finish ? target : std::max(target, s.rect[1] - stepLength);
        s.rect[1] = y;
        s.rect[3] = y + height;
    };
    for (std::uint32_t pg = page; pg < 2; ++pg) {
        const bool current = pg == 0;
        for (std::uint32_t i = 0; i < glyphCount[pg]; ++i) move(glyphs[pg][i], basePos[pg][i], current);
        move(spareSprite[pg], spareBasePos[pg], current);
    }
}

// Page 0 waits while page 1 still has a scroll running or queued.
bool CTalkTextBox::AdvanceScroll(float frames, bool previousScrolling) {
    const std::uint32_t page = previousScrolling ? 1u : 0u;
    if (scrollTimer[page] <= 0.0f) return false;
    scrollTimer[page] = std::max(0.0f, scrollTimer[page] - frames);
    // The last step of a line lands on it, so rounding never leaves a line short.
    ScrollStep(page, scrollTimer[page] <= 0.0f, frames);
    return true;
}

bool CTalkTextBox::EndsLine(std::uint32_t i) const {
    return i + 1 < glyphCount[0] && glyphs[0][i + 1].rect[1] >= glyphs[0][i].rect[1] + 1.0f;
}

void CTalkTextBox::Step(const TalkTick& tick) {
    const TalkTimings timings = ReadTalkTimings();
    // Scrolls run on plain frames; typing, the start delay and elapsed run on dt, which speedScale
    // stretches.
    const float frames = tick.deltaSeconds * 60.0f;
    const float dt = frames * speedScale;

    const bool previousScrolling = scrollTimer[1] > 0.0f || linesToScroll[1] > 0;
    const bool currentScrolling = scrollTimer[0] > 0.0f || linesToScroll[0] > 0;
    const bool stepped = AdvanceScroll(frames, previousScrolling);

    pageDone = 0;
    // This is the count left by the previous update, so pageDone rises one update after the last
    // glyph appears.
    const bool allRevealed = revealedCount >= glyphCount[0];
    bool busy = previousScrolling || allRevealed;
    if (allRevealed && !currentScrolling) pageDone = 1;

    if (startDelay > 0.0f) {
        startDelay -= dt;
        busy = true;
    } else {
        startDelay = 0.0f;
        if (scrollTimer[0] <= 0.0f && scrollTimer[1] <= 0.0f) {
            // A pace of zero or less would never finish the page: it shows at once.
            const float p = timings.revealSpeed > 0
                                ? revealPos + dt * static_cast<float>(timings.revealSpeed) / 10.0f
                                : static_cast<float>(glyphCount[0]);
            const std::uint32_t n = std::min(TruncNonNegative(p), glyphCount[0]);
            bool stopped = false;
            if (n >= 2) {
                // A stop drops the rest of the step: with 4 glyphs shown and p at 7.4, a space at
                // index 5 sets revealPos to 6, and the next update types on from there.
                for (std::uint32_t i = revealedCount; i < n; ++i) {
                    const bool space = CTextDrawer::Get() && CTextDrawer::Get()->IsSpaceGlyphSprite(glyphs[0][i]);
                    if (space || EndsLine(i)) {
                        revealPos = static_cast<float>(i + 1);
                        stopped = true;
                        break;
                    }
                }
            }
            if (!stopped) revealPos = p;
        }
    }

    // elapsed is 0 until the first Step has ended, so the press that brought the message up cannot
    // skip it too.
    if (elapsed > 0.0f && (glyphCount[0] == 0 || revealedCount >= 1) && !previousScrolling && inputEnabled) {
        bool skip = false;
        // Bit 0x40 is in both kAdvanceMask and the skip test below, so it completes a typing page
        // and moves on from a finished one.
        if (pageDone && (tick.pressed & kAdvanceMask) != 0) {
            if (!advanced && playAdvanceSE) PlayDecideSE();
            advanced = 1;
            skip = true;
        } else if ((tick.pressed & (tick.cancelMask | kSkipExtraBit)) != 0 || advancePending) {
            skip = true;
        }
        if (skip) {
            // A scroll has already moved the sprites in this update, so the skip is kept and tried
            // again until an update without one.
            if (stepped) {
                advancePending = 1;
            } else {
                advancePending = 0;
                revealPos = static_cast<float>(glyphCount[0]);
                const std::int32_t lines = (scrollTimer[0] > 0.0f ? 1 : 0) + std::max(linesToScroll[0], 0);
                for (std::int32_t i = 0; i < lines; ++i) ScrollStep(0, true, 0.0f);
                scrollTimer[0] = 0.0f;
                linesToScroll[0] = 0;
            }
        }
    }

    if (blipTimer > 0) blipTimer -= static_cast<std::int32_t>(tick.frameStep);

    const std::uint32_t shown = std::min(TruncNonNegative(revealPos), glyphCount[0]);
    if (shown > revealedCount) {
        revealedCount = shown;
        if (shown < glyphCount[0] && glyphs[0][shown].rect[1] >= glyphs[0][shown - 1].rect[1] + 1.0f) {
            // The tiny delay holds typing for the next update and marks it busy, which lets a
            // queued scroll start after each typed line.
            startDelay = 0.001f;
        }
        if (blipTimer <= 0) {
            if (blipKind >= 0 && blipKind <= 2) PlaySystemSE9To11(static_cast<std::uint32_t>(blipKind));
            blipTimer = 2;
        }
    }

    const std::uint32_t page = previousScrolling ? 1u : 0u;
    // Queued lines go one at a time, and only when the page was complete, the old page was
    // scrolling or a start delay ran.
    if (busy && scrollTimer[page] <= 0.0f && linesToScroll[page] > 0) {
        --linesToScroll[page];
        StartScroll(page);
    }

    UpdateTalkMotion(tick.frameStep);
    elapsed = WrapElapsed(elapsed + dt);
}

void CTalkTextBox::UpdateTalkMotion(std::uint32_t frameStep) {
    std::int32_t actor = 0;
    if (g_speakers == nullptr || speakerUnit == kNoUnit || talkMotion < 0 ||
        !g_speakers->GetTalkActor(speakerUnit, &actor)) {
        return;
    }
    if (!pageDone) {
        // The mouth runs on after the page is done: from 45, at one frame per update, it moves for
        // 45 updates and rests at -1.
        mouthTimer = kMouthFrames;
    } else if (mouthTimer >= 0) {
        mouthTimer -= static_cast<std::int32_t>(frameStep);
    }
    const bool moving = !pageDone || mouthTimer >= 0;
    if (talkMotion >= 4 && talkMotion <= 11) {
        // Motions come in pairs, even for still and odd for moving: 4 and 5 both rest on 4 and
        // move on 5.
        const std::int32_t still = talkMotion & ~1;
        g_speakers->SetActorActionOption(actor, moving ? still + 1 : still);
    }
}

void CTalkTextBox::Draw() const {
    CPrimDrawList* list = CPrimDrawList::Get();
    if (list == nullptr) return;
    const std::uint32_t layer = drawInLayer1 ? 1u : CPrimDrawList::kNoLayer;
    // The scissor goes first and the disabled one last, so the clip ends with the text. The new
    // page shows only up to revealedCount.
    list->Add(clip, layer);
    if (glyphCount[1] > 0) list->Add(glyphs[1], glyphCount[1] * sizeof(CPrimSprt), layer);
    if (spareVisible[1]) list->Add(spareSprite[1], layer);
    if (revealedCount > 0) list->Add(glyphs[0], revealedCount * sizeof(CPrimSprt), layer);
    if (spareVisible[0]) list->Add(spareSprite[0], layer);
    list->Add(clipEnd, layer);
}
