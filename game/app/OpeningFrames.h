#pragma once
// The opening: two pictures on their own frame (the first centred on white, fading in
// from black and out to white; the second filling the screen, in from white and out
// to black), the opening movie, and, when a save slot has seen it, a short fade to
// white before the second opening movie. A picture can be skipped once it has been
// shown long enough; a skip fades it out in a tenth of a second from where its cover
// stands.
#include "game/app/Frame.h"
#include "game/ui/prim/Prim.h"

#include <cstdint>

class COpeningPictureFrame : public CFrame {
public:
    enum Phase : std::int32_t { kFadingIn = 0, kHolding = -1, kFadingOut = 1, kPictureDone = 2 };
    static constexpr std::uint32_t kPictureSlots = 3; // slot 0 stays empty
    static constexpr std::uint32_t kPastLast = 3;
    static constexpr std::uint32_t kFirstPictureFile = 148;
    static constexpr std::uint32_t kSecondPictureFile = 149; // + language index
    // Game bit 0x8 (the start button) skips beside the decide button.
    static constexpr std::uint32_t kSkipButton = 0x8;

    COpeningPictureFrame();

    void Update() override;
    void PostUpdate() override;
    bool IsFinished() override { return GetEndState() != kRunning; }
    void Draw() override;

    // One step with the skip press given (the decide button or the start button newly
    // pressed on pad 0, as Update reads them).
    void Step(bool skipPressed);
    void SetPicture(std::uint32_t index, bool coverWhiteIn);
    void SetSkippable(bool skippable) { m_skippable = skippable; }
    // The frame borrows the lists; the caller releases them after the run.
    void SetTexture(std::uint32_t slot, TextureList* list);
    TextureList* GetTexture(std::uint32_t slot) const { return slot < kPictureSlots ? m_textures[slot] : nullptr; }

    std::uint32_t GetPictureIndex() const { return m_pictureIndex; }
    std::int32_t GetPhase() const { return m_phase; }
    float GetCover() const { return m_cover; }
    float GetShownTime() const { return m_shownTime; }
    float GetPhaseTime() const { return m_phaseTime; }
    float GetPhaseDuration() const { return m_phaseDuration; }
    float GetHoldTime() const { return m_holdTime; }
    float GetSkipAfter() const { return m_skipAfter; }
    bool IsSkipRequested() const { return m_skipRequested; }
    bool IsCoverWhite() const { return m_phase != kFadingIn ? m_coverWhiteOut : m_coverWhiteIn; }

    // What PostUpdate queues: the white background (the first picture only), the
    // picture, the cover while it shows. Untextured sprites use the colour-only shader.
    struct Sprites {
        CPrimSprt background;
        CPrimSprt picture;
        CPrimSprt cover;
    };
    const Sprites& GetSprites() const { return m_sprites; }
    // Lays the sprites out for the current picture and cover.
    void SetupSprites();

private:
    void FadeStep();

    TextureList* m_textures[kPictureSlots] = {};
    Sprites m_sprites;
    std::uint32_t m_pictureIndex = kPastLast;
    float m_shownTime = 0.0f;
    float m_phaseTime = 0.0f;
    float m_phaseDuration = 0.5f;
    float m_cover = 0.0f;
    std::uint32_t m_settleCount = 0;
    std::int32_t m_phase = kFadingIn;
    float m_skipAfter = -1.0f;
    float m_holdTime = 0.0f;
    bool m_skippable = false;
    bool m_coverWhiteIn = false;
    bool m_coverWhiteOut = false;
    bool m_skipRequested = false;
};

// Half a second to full white before the second opening movie.
class COpeningFadeFrame : public CFrame {
public:
    static constexpr float kDuration = 0.5f;

    void Update() override;
    void PostUpdate() override;
    bool IsFinished() override { return GetEndState() != kRunning; }
    void Draw() override;
    void OnBegin() override;

    float GetAlpha() const { return m_alpha; }
    bool IsDone() const { return m_done; }
    const CPrimSprt& GetVeil() const { return m_veil; }

private:
    CPrimSprt m_veil;
    float m_time = 0.0f;
    float m_duration = kDuration;
    float m_alpha = 0.0f;
    std::uint32_t m_settleCount = 0;
    bool m_done = false;
};

// The pictures from `startIndex`; true when the frame ended with its second outcome.
bool RunOpeningPictures(std::uint32_t startIndex, bool skippable, bool coverWhiteIn);
// The whole opening: pictures, movie 1, then (when some slot has seen it and movie 1
// was not skipped) the fade to white and movie 2.
void RunOpeningSequence();
// Whether any save slot's play record has seen the second opening movie.
bool AnySlotSawSecondOpening();
