#pragma once
// The staff roll drawn over the ending movie: three slides, sixteen pages scrolling
// up and two closing pages, all cells of the staff-roll sheet (archive texture 5594),
// placed by the movie's time in seconds.
#include "game/ui/MovieSprite.h"
#include "game/ui/UITextureFile.h"
#include "game/ui/prim/Prim.h"

#include <cstdint>

class CUIStaffrollCtrl {
public:
    static constexpr std::uint32_t kSlides = 3;
    static constexpr std::uint32_t kScrollPages = 16;
    static constexpr std::uint32_t kClosingPages = 2;
    // At most one slide, two scrolling and two closing pages show at once.
    static constexpr std::uint32_t kMaxPlaced = 5;

    static CUIStaffrollCtrl* Create(); // the existing one when there is one
    static void Destroy();
    static CUIStaffrollCtrl* Get();

    // Time 0; reads the sheet onto the graphics device when the staff-roll slot is
    // empty. False without it.
    bool Load();
    // The sheet from a texture file in memory in place of the archive's (pictures
    // compared across runs); false for bytes the texture reader refuses.
    bool UseSheet(const void* bytes, std::uint64_t size) { return m_sheet.LoadBytes(bytes, size); }
    void Unload();
    void SetTime(std::uint32_t movieFrames) { m_time = static_cast<float>(movieFrames) / 60.0f; }
    // Places the sprites for the time, each at its cell's size, and queues them on the
    // draw list as one block, which the movie's scene draws over the picture.
    void Draw();

    float GetTime() const { return m_time; }
    bool IsSheetLoaded() const { return m_sheet.IsLoaded(); }
    std::uint32_t GetPlacedCount() const { return m_placedCount; }
    const CMovieSprite& GetPlaced(std::uint32_t i) const { return m_placed[i]; }
    const CPrimSprt& GetSprite(std::uint32_t i) const { return m_sprites[i]; }

    // The sprites shown at time t, in drawing order (slides, scrolling, closing pages);
    // latin picks the cells of the Latin-script sheet. Answers how many were placed.
    static std::uint32_t Place(float t, bool latin, CMovieSprite* out);

private:
    CUIStaffrollCtrl() = default;
    template <class T, class... Args>
    friend T* CreateHeapInstance(T*& slot, Args&&... args);

    float m_time = 0.0f;
    CUITextureFile m_sheet;
    std::uint32_t m_placedCount = 0;
    CMovieSprite m_placed[kMaxPlaced];
    CPrimSprt m_sprites[kMaxPlaced];
};
