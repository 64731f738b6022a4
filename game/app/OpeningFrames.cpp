/*
 * Plays the opening: still pictures that fade in, hold and fade out under a cover, then a movie
 * and, if a save slot carries the required flag, a fade to white and a second movie.
 * RunOpeningSequence runs these parts in order, and the pictures and the white fade are frames
 * that CMain::RunFrame steps until their end state leaves kRunning. Update advances the timers,
 * PostUpdate rebuilds the sprites from them and queues them, and Draw draws that queue.
 * RunOpeningPictures loads the textures before its run and releases them after it.
 */
#include "game/app/OpeningFrames.h"

#include "engine/graphics/TextureBinding.h"
#include "game/app/movie/FullScreenMovie.h"
#include "game/data/SaveDataManager.h"
#include "game/data/TextLanguage.h"
#include "game/main/Main.h"
#include "game/sound/BGMPlay.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/ScreenFade.h"
#include "game/ui/prim/UIServices.h"
#include "platform/Assert.h"
#include "sound/MusicRequests.h"
#include "source/system/FrameStep.h"
#include "source/system/LogFile.h"

#include <algorithm>

namespace {

constexpr float kOpeningScreenW = 1920.0f;
constexpr float kOpeningScreenH = 1080.0f;
constexpr float kOpeningFadeSeconds = 0.5f;
constexpr float kOpeningSkipFadeSeconds = 0.1f;

// Time is counted in steps of the nominal frame rate, not measured; a rate of zero or less falls
// back to a sixtieth of a second.
float OpeningFrameSeconds() {
    const float rate = GetFrameRate();
    return rate > 0.0f ? 1.0f / rate : 1.0f / 60.0f;
}

// A duration of zero or less counts as complete, which also avoids the division.
float OpeningProgress(float time, float duration) {
    return duration > 0.0f ? std::clamp(time / duration, 0.0f, 1.0f) : 1.0f;
}

// The clamp keeps the conversion to a byte in range, and the fraction is cut off: 0.5 gives 127.
std::uint8_t OpeningAlpha(float a) { return static_cast<std::uint8_t>(std::clamp(a, 0.0f, 1.0f) * 255.0f); }

// A full-screen sprite of one colour, drawn without a texture: the draw list keeps the
// last texture bound, so the textured shader would tint by the picture.
void OpeningFlat(CPrimSprt& s, std::uint8_t grey, float alpha) {
    s = CPrimSprt{};
    s.SetPixelShader(kPixelShaderColor);
    s.rect[2] = kOpeningScreenW;
    s.rect[3] = kOpeningScreenH;
    s.color = Rgba8{grey, grey, grey, OpeningAlpha(alpha)};
    s.SetHidden(alpha <= 0.0f);
}

struct SOpeningPictureTimes {
    float holdTime;
    float skipAfter; // -2: 0 when skippable, else never
    bool coverWhiteOut;
};
// Hold times run from the start of the fade-in. A picture's coverWhiteOut is also the colour the
// next one fades in from, so picture 2 comes in from white and leaves under black.
constexpr SOpeningPictureTimes kOpeningPictureTimes[COpeningPictureFrame::kPastLast] = {
    {4.5f, 1.5f, true},
    {2.5f, -2.0f, true},
    {2.5f, -2.0f, false},
};

} // namespace

COpeningPictureFrame::COpeningPictureFrame() { SetupSprites(); }

void COpeningPictureFrame::SetTexture(std::uint32_t slot, TextureList* list) {
    OVT_ASSERT(slot < kPictureSlots);
    m_textures[slot] = list;
}

void COpeningPictureFrame::SetPicture(std::uint32_t index, bool coverWhiteIn) {
    m_pictureIndex = index;
    m_coverWhiteIn = coverWhiteIn;
    // An index past the last picture keeps the old times; the next Step sees the index and ends
    // the frame.
    if (index < kPastLast) {
        const SOpeningPictureTimes& t = kOpeningPictureTimes[index];
        m_holdTime = t.holdTime;
        // The -2 entries are settled here from m_skippable, so SetSkippable has to come before
        // SetPicture. A result of -1 rules out skipping, as Step asks for m_skipAfter >= 0.
        m_skipAfter = t.skipAfter >= -1.0f ? t.skipAfter : m_skippable ? 0.0f : -1.0f;
        m_coverWhiteOut = t.coverWhiteOut;
    }
    m_phase = kFadingIn;
    m_phaseDuration = kOpeningFadeSeconds;
    m_cover = 0.0f;
    m_phaseTime = 0.0f;
    m_shownTime = 0.0f;
    m_settleCount = 0;
    m_skipRequested = false;
    const std::int32_t state = GetEndState();
    if (state == kFinished || state == 2) SetEndState(kRunning);
    // Raises the cover from the 0 set above to 1 at once; without this the new picture would show
    // uncovered for one step.
    FadeStep();
}

void COpeningPictureFrame::FadeStep() {
    switch (m_phase) {
    case kFadingIn:
        if (m_phaseTime >= m_phaseDuration && m_cover <= 0.0f) {
            // The step that finds the time used up still sees the old cover and only brings it to
            // 0. The two steps after it count 1 and 2, so the picture is fully clear before the
            // phase changes. The fade-out settles the same way at 1.
            if (++m_settleCount >= 2) {
                m_phase = kHolding;
                m_phaseTime = 0.0f;
                m_settleCount = 0;
            }
        } else {
            m_cover = 1.0f - OpeningProgress(m_phaseTime, m_phaseDuration);
        }
        break;
    case kFadingOut:
        if (m_phaseTime >= m_phaseDuration && m_cover >= 1.0f) {
            if (++m_settleCount >= 2) {
                m_phase = kPictureDone;
                m_phaseTime = 0.0f;
                m_settleCount = 0;
            }
        } else {
            m_cover = OpeningProgress(m_phaseTime, m_phaseDuration);
        }
        break;
    case kPictureDone: m_cover = 1.0f; break;
    default: m_cover = 0.0f; break;
    }
}

void COpeningPictureFrame::Update() { Step(IsPadPressed(kSkipButton) || IsDecideTriggered()); }

void COpeningPictureFrame::Step(bool skipPressed) {
    const float dt = OpeningFrameSeconds();
    // The index is tested first, so the texture array is never read past its end. A missing
    // texture ends the whole run, not just its own picture.
    if (m_pictureIndex >= kPastLast || !m_textures[m_pictureIndex]) {
        SetEndState(kFinished);
        return;
    }
    FadeStep();
    if (m_phase == kFadingIn || m_phase == kFadingOut) m_phaseTime += dt;
    if (!m_skipRequested && m_phase != kFadingOut && m_skipAfter >= 0.0f && m_shownTime >= m_skipAfter && skipPressed)
        m_skipRequested = true;
    if (m_phase == kPictureDone) {
        // The result is set and at once cleared by the next picture: the frame ends only
        // past the last picture, with 1.
        SetEndState(m_skipRequested ? 2 : kFinished);
        // The colour is passed by value, so it survives SetPicture overwriting m_coverWhiteOut
        // with the new picture's entry.
        SetPicture(m_pictureIndex + 1, m_coverWhiteOut);
        return;
    }
    // Shown time also grows during the fade-in: with a hold time of 2.5 and a fade of 0.5, the
    // picture stands clear for about 2 seconds before the fade-out starts.
    if ((m_phase == kFadingIn || m_phase == kHolding) && !m_skipRequested && m_shownTime <= m_holdTime) {
        m_shownTime += dt;
        return;
    }
    if (m_phase != kFadingOut) {
        if (m_skipRequested) {
            // The cover goes on from the opacity it has.
            const float p = OpeningProgress(m_phaseTime, m_phaseDuration);
            m_phaseDuration = kOpeningSkipFadeSeconds;
            // For a skip during the fade-in at p = 0.4, the time becomes 0.06 of 0.1, so the next
            // FadeStep gives a cover of 0.6, just where the fade-in stood.
            m_phaseTime = (1.0f - p) * kOpeningSkipFadeSeconds;
        } else {
            m_phaseDuration = kOpeningFadeSeconds;
            m_phaseTime = 0.0f;
        }
        m_phase = kFadingOut;
    }
    m_shownTime += dt;
}

void COpeningPictureFrame::SetupSprites() {
    Sprites& s = m_sprites;
    const TextureList* list = m_pictureIndex < kPastLast ? m_textures[m_pictureIndex] : nullptr;
    const TextureHandle texture = TextureOfList(list, 0);
    s.picture = CPrimSprt{};
    s.picture.SetHidden(true);
    OpeningFlat(s.background, 255, m_pictureIndex == 1 && texture ? 1.0f : 0.0f);
    if (texture && texture->m_width > 0 && texture->m_height > 0) {
        const float w = texture->m_width, h = texture->m_height;
        // Picture 1 is the texture's top-left 1200 x 144 texels, centred; the others fill
        // the screen.
        if (m_pictureIndex == 1) {
            // The margins centre the strip: (1920 - 1200) / 2 = 360 and (1080 - 144) / 2 = 468.
            const float screen[4] = {360.0f, 468.0f, 360.0f + 1200.0f, 468.0f + 144.0f};
            const float uv[4] = {0.0f, 0.0f, 1200.0f / w, 144.0f / h};
            s.picture.SetPicture(texture, screen, uv, 255);
        } else {
            const float screen[4] = {0.0f, 0.0f, kOpeningScreenW, kOpeningScreenH};
            // A texture larger than the screen is cropped to its top-left part, so a width of 2048
            // gives 0.9375; a smaller one is used whole and stretched.
            const float uv[4] = {0.0f, 0.0f, std::min(kOpeningScreenW / w, 1.0f), std::min(kOpeningScreenH / h, 1.0f)};
            s.picture.SetPicture(texture, screen, uv, 255);
        }
    }
    OpeningFlat(s.cover, IsCoverWhite() ? 255 : 0, m_cover);
}

void COpeningPictureFrame::PostUpdate() {
    SetupSprites();
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->Add(m_sprites, CPrimDrawList::kNoLayer);
}

void COpeningPictureFrame::Draw() {
    // DrawFrameScene calls Draw before it draws layers 0 and 1, so these sprites come before
    // anything queued there.
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->DrawLayer(CPrimDrawList::kNoLayer);
}

void COpeningFadeFrame::OnBegin() {
    m_duration = kDuration;
    m_time = 0.0f;
    m_alpha = 0.0f;
    m_settleCount = 0;
    m_done = false;
}

void COpeningFadeFrame::Update() {
    if (m_done) {
        // Only a running frame is marked finished, so a quit state already set is kept.
        if (GetEndState() == kRunning) SetEndState(kFinished);
        return;
    }
    m_time += OpeningFrameSeconds();
    m_alpha = OpeningProgress(m_time, m_duration);
    // The count is reached only when both tests before it hold. The alpha was updated just above,
    // so the step that fills the duration counts as the first and the following one sets m_done.
    if (m_time >= m_duration && m_alpha >= 1.0f && ++m_settleCount >= 2) {
        m_done = true;
        m_time = 0.0f;
        m_duration = 0.0f;
        m_alpha = 0.0f;
    }
}

void COpeningFadeFrame::PostUpdate() {
    // Once done the screen stays white under the next movie's start.
    OpeningFlat(m_veil, 255, m_done ? 1.0f : m_alpha);
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->Add(m_veil, CPrimDrawList::kNoLayer);
}

void COpeningFadeFrame::Draw() {
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->DrawLayer(CPrimDrawList::kNoLayer);
}

bool RunOpeningPictures(std::uint32_t startIndex, bool skippable, bool coverWhiteIn) {
    if (CScreenFade* fade = GetScreenFade(); fade && fade->IsActiveA())
        fade->StartFade(CScreenFade::kFadeIn, 0.0f, CScreenFade::kBlackPreset);
    StopBGM(500);
    auto* frame = new COpeningPictureFrame;
    // CFrame's operator new is noexcept and may answer null; the constructor is then not run, and
    // this test is needed.
    if (!frame) return false;
    // Slot 0 gets no texture here, so a run started at index 0 would end at its first step. The
    // last file number is shifted by the text language.
    const std::uint32_t files[COpeningPictureFrame::kPictureSlots] = {
        0, COpeningPictureFrame::kFirstPictureFile, COpeningPictureFrame::kSecondPictureFile + GetLoadTextLanguage()};
    for (std::uint32_t slot = 1; slot < COpeningPictureFrame::kPictureSlots; ++slot) {
        frame->SetTexture(slot, LoadTextureById(files[slot]));
        // The opening then ends at that picture.
        if (!frame->GetTexture(slot)) LogPrintf(GetLog(), "Opening : picture file %u could not be loaded\n", files[slot]);
    }
    frame->SetSkippable(skippable);
    frame->SetPicture(startIndex, coverWhiteIn);
    const std::int32_t state = CMain::Instance()->RunFrame(frame);
    // RunFrame has returned by now, on a quit as well, so no step or draw of this frame still uses
    // the textures.
    for (std::uint32_t slot = 0; slot < COpeningPictureFrame::kPictureSlots; ++slot) {
        TextureList* list = frame->GetTexture(slot);
        ReleaseTexture(&list);
    }
    delete frame;
    return state == 2;
}

bool AnySlotSawSecondOpening() {
    CSaveDataManager* saves = CSaveDataManager::GetInstance();
    if (!saves) return false;
    // One slot with the flag is enough. Without a save manager the answer is false, and the
    // opening stops after the first movie.
    for (std::uint32_t slot = 0; slot < CSaveDataManager::kSlots; ++slot)
        if ((saves->GetBlock(slot).playRecord.flagWords[0] & 4u) != 0) return true;
    return false;
}

void RunOpeningSequence() {
    CMain* main = CMain::Instance();
    if (main->GetQuitFlag()) return;
    RunOpeningPictures(1, true, false);
    if (main->GetQuitFlag()) return;
    // A skipped first movie ends the opening.
    if (PlayMovie(1, true, false, false)) return;
    if (!AnySlotSawSecondOpening() || main->GetQuitFlag()) return;
    auto* fade = new COpeningFadeFrame;
    // If the frame can't be allocated, the second movie simply starts without the white fade.
    if (fade) {
        main->RunFrame(fade);
        delete fade;
    }
    // The fade may have ended because of a quit, so the flag is read again before the movie.
    if (main->GetQuitFlag()) return;
    PlayMovie(2, true, false, false);
}
