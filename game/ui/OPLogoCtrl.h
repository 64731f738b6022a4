#pragma once
// The title-logo animation drawn over the second opening movie in the Latin-script
// languages: a full-screen animation of 67 pictures (archive file 6992) and a
// localised logo of 191 pictures (6993 English, 6994 French, 6995 German, 6996
// Italian, 6997 Spanish), one picture per item of the packed file, picked by the
// movie's frame at 30 frames per second.
#include "game/ui/prim/Prim.h"
#include "game/ui/UITextureFile.h"

#include <cstdint>

class CUIOPLogoCtrl {
public:
    static constexpr std::int32_t kAnimationFile = 6992;
    static constexpr std::uint32_t kAnimationPictures = 67;
    static constexpr std::uint32_t kLogoPictures = 191;

    static CUIOPLogoCtrl* Create(); // the existing one when there is one
    static void Destroy();
    static CUIOPLogoCtrl* Get();

    // The language's logo file, or -1 for a language without one.
    static std::int32_t LogoFileOf(std::uint32_t language);

    // Reads both files onto the graphics device, one texture file per item; an item
    // that does not read as a texture leaves its picture empty. Answers the pictures
    // loaded.
    std::uint32_t Load();
    void Unload();
    void SetTime(std::uint32_t movieFrames) { m_frame = static_cast<float>(movieFrames) * 0.5f; }
    // Places and queues the logo, then the full-screen picture, for this frame, on the
    // draw list without a layer, which the movie's scene draws over the picture.
    void Draw();

    float GetFrame() const { return m_frame; }
    bool HasAnimationPicture(std::uint32_t i) const { return i < kAnimationPictures && m_animation[i].IsLoaded(); }
    bool HasLogoPicture(std::uint32_t i) const { return i < kLogoPictures && m_logo[i].IsLoaded(); }
    // The pictures queued by the last Draw (-1: none).
    std::int32_t GetShownAnimation() const { return m_shownAnimation; }
    std::int32_t GetShownLogo() const { return m_shownLogo; }
    const CPrimSprt& GetLogoSprite() const { return m_logoSprite; }
    const CPrimSprt& GetFullScreenSprite() const { return m_fullScreen; }

private:
    CUIOPLogoCtrl() = default;
    template <class T, class... Args>
    friend T* CreateHeapInstance(T*& slot, Args&&... args);

    float m_frame = 0.0f;
    CUITextureFile m_animation[kAnimationPictures];
    CUITextureFile m_logo[kLogoPictures];
    std::int32_t m_shownAnimation = -1;
    std::int32_t m_shownLogo = -1;
    CPrimSprt m_fullScreen;
    CPrimSprt m_logoSprite;
};
