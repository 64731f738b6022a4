#pragma once
// The screen-size work textures: the main target every frame is drawn into, a second
// target, a fixed 1920 x 1080 target and eight work slots. Slots 5 and 6 are made only
// when a menu asks for them.
#include <cstdint>

namespace fzgl {
class CDX11Texture;
class CDX11Surface;
}

class WorkTexManager {
public:
    static constexpr std::uint32_t kSlots = 8;

    static void Create();
    static void Destroy();
    static WorkTexManager* Get();

    void Init();
    // Screen-size targets and slots again at the current resolution; the fixed target stays.
    void Recreate();
    void CreateRegularSlots();
    void CreateOnDemandSlots();
    void ReleaseOnDemandSlots();
    bool AreOnDemandSlotsReady() const;

    // Index 0-4 reads slots 3, 4, 5, 6 and 0; null past them or for an empty slot.
    fzgl::CDX11Texture* GetTexture(std::uint32_t index) const;
    fzgl::CDX11Surface* GetTextureView(std::uint32_t index) const;
    // A slot by its own number (1: the views' scene colour target); null for an empty one.
    fzgl::CDX11Texture* Slot(std::uint32_t slot) const { return slot < kSlots ? m_slots[slot] : nullptr; }
    fzgl::CDX11Texture* MainTarget() const { return m_main; }
    fzgl::CDX11Texture* SecondTarget() const { return m_second; }
    fzgl::CDX11Texture* FixedTarget() const { return m_fixed; }

private:
    void ReleaseSlot(std::uint32_t slot);
    bool CreateSlotTexture(std::uint32_t slot, std::uint32_t width, std::uint32_t height);

    fzgl::CDX11Texture* m_slots[kSlots] = {};
    fzgl::CDX11Texture* m_main = nullptr;
    fzgl::CDX11Texture* m_second = nullptr;
    fzgl::CDX11Texture* m_fixed = nullptr;
};

// The first back-buffer row of the letterboxed copy of the 16:9 main target: the
// window's own shape when windowed, else the desktop's, scaled to the back buffer
// the full-screen window stretches.
std::int32_t LetterboxTop(bool windowed, std::uint32_t width, std::uint32_t height, std::uint32_t displayWidth,
                          std::uint32_t displayHeight);
